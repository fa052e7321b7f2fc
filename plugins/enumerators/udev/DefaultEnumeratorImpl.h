// The udev enumerator: the camera functions (Video4Linux2 and ALSA PCM nodes of USB cameras) present at
// start and hot-plugged later, and the system's suspends and resumes.
#pragma once

#include "plugin-framework/GUID.h"
#include "plugins/common/udev/UdevEnumeratorBase.h"

#include <memory>

namespace Kestravion::Plugin {

inline constexpr GUID defaultEnumeratorGUID = parseGUID("cbb2f4eb-b3bd-49d8-bfbf-a0b7484a8018");

// A function's node event carries its device node, the USB device above it (the parent path: the device
// node of that USB device, or of the one above it when the descriptor's maxParentLevel is 2), the USB ids,
// the revision (bcdDevice's digits read as decimal) and the interface number (a video node's index, a PCM
// node's USB interface). Each modification of "/sys/power/state" posts a power event, suspend and resume
// by turns, starting with suspend.
//
// Threads: as UdevEnumeratorBase; the power watch is read on "DeviceEnumerator" only.
class DefaultEnumeratorImpl : public UdevEnumeratorBase
{
public:
    DefaultEnumeratorImpl();
    ~DefaultEnumeratorImpl() override;

    // Sets up udev (scan of "video4linux" and "sound", monitor of "usb", "video4linux" and "sound") and the
    // power watch. Throws InitializationPluginException naming the step that failed.
    void initialize(EventQueue* queue, Core::DescriptorStore* store) override;

protected:
    const char* deviceKey(udev_device* device) const override;
    bool acceptsAdd(udev_device* device) const override;
    // May throw IOPluginException "unable to open device (<reason>)" when the interface-number file
    // cannot be opened.
    std::unique_ptr<Core::NodeEvent> buildEvent(udev_device* device) override;
    int extraDescriptor() const override { return m_inotify; }
    void extraDescriptorReadable() override;

private:
    int m_inotify = -1;
    int m_powerWatch = -1;
    // The code of the next power event.
    int32_t m_nextPowerCode;
};

} // namespace Kestravion::Plugin
