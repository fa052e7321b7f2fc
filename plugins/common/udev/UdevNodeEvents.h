// How the udev enumerators make the node event of a device udev reports: the camera functions of the udev
// enumerator and the boards of the CDK board enumerator.
#pragma once

#include "plugin-framework/interfaces/NodeEvent.h"
#include "plugins/common/udev/UdevDeviceView.h"

#include <functional>
#include <memory>

namespace Kestravion::IO {
class EnumeratorInterface;
} // namespace Kestravion::IO

namespace Kestravion::Plugin {

// Asks the descriptor store for the event's hardware ids and, when a descriptor matches (and the
// enumerator takes it), copies the descriptor's fields into the event (EnumeratorInterface::fillEvent):
// true then. The enumerator's own selection; the functions below decide everything else.
using DescriptorSelection = std::function<bool(Core::NodeEvent& event)>;

// Reads the USB device's "idVendor" and "idProduct" ("%x"), "bcdDevice" ("%u"), "serial", "busnum" and
// "devnum" ("%hhu") into the event; a missing or refused text leaves its field as it was, except that the
// bus and device numbers are 0 then.
void readUsbDevice(const UdevDeviceView& usb, Core::NodeEvent& event);

// The added event of a Video4Linux2 or ALSA PCM node, or null: no device node, no USB device above, no
// subsystem or sysfs path, a sound node that is no PCM, a sysfs path that is not absolute (its
// interface-number file would be looked for elsewhere), an interface-number file without a number (logged),
// no descriptor, or a USB device on the way up without a device node. The parent path is the nearest USB
// device's node, or the one above it when the descriptor's maxParentLevel is 2 (empty when there is none).
// IOPluginException when the interface-number file cannot be opened.
std::unique_ptr<Core::NodeEvent> functionNodeEvent(const UdevDeviceView& device,
                                                   IO::EnumeratorInterface* owner,
                                                   const DescriptorSelection& select);

// The added event of a USB device that the selection takes as a board, or null: no sysfs path, no subsystem,
// no descriptor taken. Device and parent paths are the sysfs path; the parent path is empty when the
// descriptor's maxParentLevel is 2. The interface number is 0.
std::unique_ptr<Core::NodeEvent> boardNodeEvent(const UdevDeviceView& device, IO::EnumeratorInterface* owner,
                                                const DescriptorSelection& select);

} // namespace Kestravion::Plugin
