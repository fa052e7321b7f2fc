// One device as the udev enumerators read it: its names, its attributes, the files of its sysfs folder and
// the USB devices above it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace Kestravion::Plugin {

// The enumerators build their node events from this view alone (UdevNodeEvents.h): LibudevDeviceView gives
// what libudev reports, and a test or fuzz target can give any answer of its own. Every text is null when
// udev has none.
//
// Threads: a view is read on the thread that made it.
class UdevDeviceView
{
public:
    virtual ~UdevDeviceView() = default;

    virtual const char* devnode() const = 0;
    virtual const char* syspath() const = 0;
    virtual const char* subsystem() const = 0;
    virtual const char* attribute(const char* name) const = 0;
    // The nearest device above this one with subsystem "usb" and devtype "usb_device", or null. It lives as
    // long as this view.
    virtual const UdevDeviceView* usbDeviceAbove() const = 0;
    // At most maxBytes of the file at path; none when it holds nothing. IOPluginException "unable to open
    // device (<reason>)" when it cannot be opened (the device went meanwhile).
    virtual std::optional<std::string> readFile(const std::string& path, std::size_t maxBytes) const = 0;
};

} // namespace Kestravion::Plugin
