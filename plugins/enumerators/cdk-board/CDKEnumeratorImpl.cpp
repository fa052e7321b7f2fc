// The CDK board enumerator: node events of USB devices whose descriptor carries the board flag, and the
// plug-in's exports.
#include "plugins/enumerators/cdk-board/CDKEnumeratorImpl.h"

#include "plugin-framework/PluginExport.h"

#include <cstring>

namespace Kestravion::Plugin {
CDKEnumeratorImpl::CDKEnumeratorImpl()
    : UdevEnumeratorBase(cdkEnumeratorGUID)
{}

void CDKEnumeratorImpl::initialize(EventQueue* queue, Core::DescriptorStore* store)
{
    EnumeratorInterface::initialize(queue, store);
    setUpUdev({"usb"}, {"usb"});
}

const char* CDKEnumeratorImpl::deviceKey(udev_device* device) const
{
    return udev_device_get_syspath(device);
}

bool CDKEnumeratorImpl::acceptsAdd(udev_device* device) const
{
    const char* subsystem = udev_device_get_subsystem(device);
    return subsystem && std::strcmp(subsystem, "usb") == 0;
}

std::unique_ptr<Core::NodeEvent> CDKEnumeratorImpl::buildEvent(udev_device* device)
{
    const char* sysPath = udev_device_get_syspath(device);
    if (!sysPath)
        return nullptr;
    auto event = std::make_unique<Core::NodeEvent>(this);
    event->devicePath = sysPath;
    event->parentPath = sysPath;
    readUsbDevice(device, *event);
    if (!udev_device_get_subsystem(device))
        return nullptr;
    event->hardwareIds.interface = 0;
    if (!selectNodeDescriptor(event.get(), Core::PROFILE_DISCOVERY) || !(getNodeFlags() & cdkBoardNodeFlag))
        return nullptr;
    fillEvent(event.get());
    if (event->maxParentLevel == 2)
        event->parentPath.clear();
    event->setCode(Core::CORE_EVENT_NODE_ADDED);
    return event;
}

bool CDKEnumeratorImpl::removedWith(const Core::NodeEvent& known, const std::string& key) const
{
    // The parent path alone would keep a board of maxParentLevel 2, whose parent path is empty, for ever.
    return UdevEnumeratorBase::removedWith(known, key) || known.devicePath == key;
}

} // namespace Kestravion::Plugin

KESTRAVION_PLUGIN(Kestravion::Plugin::CDKEnumeratorImpl, Kestravion::Plugin::cdkEnumeratorGUID,
                  Kestravion::IMPL_TYPE_ENUMERATOR)
