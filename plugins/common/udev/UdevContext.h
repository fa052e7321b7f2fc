// The libudev objects of an enumerator: the library context, the scan of the devices present at start and
// the monitor of hot-plug events.
#pragma once

#include "plugins/common/udev/UdevPtr.h"

#include <initializer_list>

namespace Kestravion::Plugin {

// Made once by the enumerator's initialize. The scan is read by the caller of enumerateDevices and the
// monitor by the "DeviceEnumerator" thread. libudev's objects are not thread-safe (the library context
// included): the core enumerates before it starts monitoring, so the two never use them at once.
class UdevContext
{
public:
    // Creates the library context, an enumeration matching the scanned subsystems and scans it, then a
    // monitor of the "udev" source filtered to the monitored subsystems (no device type) and enables it.
    // Throws InitializationPluginException with the message of the step that failed; what was made until
    // then is released.
    UdevContext(std::initializer_list<const char*> scanned, std::initializer_list<const char*> monitored);
    UdevContext(const UdevContext&) = delete;
    UdevContext& operator=(const UdevContext&) = delete;

    udev* library() const { return m_library.get(); }
    udev_enumerate* enumeration() const { return m_enumeration.get(); }
    udev_monitor* monitor() const { return m_monitor.get(); }

private:
    // Released in the reverse order: monitor, enumeration, library context.
    UdevPtr<udev> m_library;
    UdevPtr<udev_enumerate> m_enumeration;
    UdevPtr<udev_monitor> m_monitor;
};

} // namespace Kestravion::Plugin
