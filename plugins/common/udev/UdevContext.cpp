// The enumerators' udev set-up, with one message per step that can fail.
#include "plugins/common/udev/UdevContext.h"

#include "plugin-framework/PluginException.h"

namespace Kestravion::Plugin {

// Builds the three libudev objects in the order they depend on each other: the library context
// first, then the enumeration and the monitor made from it. Each pointer goes into its owning
// member before it is checked, so a throw at a later step still releases the earlier objects.
UdevContext::UdevContext(std::initializer_list<const char*> scanned,
                         std::initializer_list<const char*> monitored)
{
    m_library.reset(udev_new());
    if (!m_library)
        throw InitializationPluginException("unable to create udev object");
    m_enumeration.reset(udev_enumerate_new(library()));
    if (!m_enumeration)
        throw InitializationPluginException("unable to create udev enumerator");
    // The matches must be added before the scan, which collects devices by the filters set at that
    // moment. Several subsystems widen the match: a device in one of them is enough.
    for (const char* subsystem : scanned)
        if (udev_enumerate_add_match_subsystem(enumeration(), subsystem) < 0)
            throw InitializationPluginException("unable to add subsystem devtype");
    if (udev_enumerate_scan_devices(enumeration()) < 0)
        throw InitializationPluginException("unable to scan udev devices");
    m_monitor.reset(udev_monitor_new_from_netlink(library(), "udev"));
    if (!m_monitor)
        throw InitializationPluginException("unable to create udev monitor");
    // Filters go in before receiving is enabled, so events of other subsystems are not queued in
    // between.
    for (const char* subsystem : monitored)
        if (udev_monitor_filter_add_match_subsystem_devtype(monitor(), subsystem, nullptr) < 0)
            throw InitializationPluginException("unable to add subsystem devtype");
    if (udev_monitor_enable_receiving(monitor()) < 0)
        throw InitializationPluginException("unable to bind the udev_monitor socket to the event source");
}

} // namespace Kestravion::Plugin
