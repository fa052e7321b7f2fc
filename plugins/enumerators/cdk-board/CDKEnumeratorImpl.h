// The CDK board enumerator: whole USB devices whose node descriptor asks for this enumerator, present at
// start and hot-plugged later.
#pragma once

#include "plugin-framework/GUID.h"
#include "plugins/common/udev/UdevEnumeratorBase.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Kestravion::Plugin {

inline constexpr GUID cdkEnumeratorGUID = parseGUID("9817672c-bc1f-4998-a037-0f6919ff2a61");

// The bit of a descriptor's node flags (depth flags of a depth node, colour flags of a colour node) by which
// a USB device is taken as a board.
inline constexpr uint64_t cdkBoardNodeFlag = 0x10000;

// A board is a USB device (subsystem "usb") known by its sysfs path. Its node event carries that path as
// device path and as parent path (the parent path is emptied when the descriptor's maxParentLevel is 2), the
// ids, revision (bcdDevice's digits read as decimal), serial, bus and device number of the device itself,
// and interface 0. The descriptor is the one of interface 0 with profile 0; a device whose descriptor lacks
// cdkBoardNodeFlag is no board, and USB interfaces, which carry no ids, find none. A removal takes the known
// events whose parent path or own device path is the removed device's, so a board whose parent path was
// emptied still goes when it is unplugged. No power events.
//
// Threads: as UdevEnumeratorBase.
class CDKEnumeratorImpl : public UdevEnumeratorBase
{
public:
    CDKEnumeratorImpl();

    // Sets up udev: scan and monitor of "usb". Throws InitializationPluginException naming the step that
    // failed.
    void initialize(EventQueue* queue, Core::DescriptorStore* store) override;

protected:
    const char* deviceKey(udev_device* device) const override;
    bool acceptsAdd(udev_device* device) const override;
    std::unique_ptr<Core::NodeEvent> buildEvent(udev_device* device) override;
    bool removedWith(const Core::NodeEvent& known, const std::string& key) const override;
};

} // namespace Kestravion::Plugin
