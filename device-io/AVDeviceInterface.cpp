// The common part of every device back end: its copy of the node event and its descriptor store.
#include "device-io/AVDeviceInterface.h"

#include "plugin-framework/interfaces/NodeEvent.h"

namespace Kestravion::IO {

struct AVDeviceInterface::AVDeviceInterfacePrivate
{
    virtual ~AVDeviceInterfacePrivate() = default;

    // Code, source and enumerator keep the values of a fresh event: initialize copies only the node's data.
    Core::NodeEvent nodeEvent{nullptr};
    Core::DescriptorStore* store = nullptr;
};

AVDeviceInterface::AVDeviceInterface(ImplType implType, GUID guid)
    : Core::Plugin(implType, guid)
    , d(std::make_unique<AVDeviceInterfacePrivate>())
{}

AVDeviceInterface::~AVDeviceInterface() = default;

void AVDeviceInterface::dispose()
{
    d->store = nullptr;
}

void AVDeviceInterface::initialize(Core::NodeEvent* event, Core::DescriptorStore* store)
{
    d->store = store;
    if (!event)
        return;
    Core::NodeEvent& stored = d->nodeEvent;
    stored.nodeType = event->nodeType;
    stored.maxParentLevel = event->maxParentLevel;
    stored.devicePath = event->devicePath;
    stored.parentPath = event->parentPath;
    stored.serialNumber = event->serialNumber;
    stored.hardwareIds = event->hardwareIds;
    stored.model = event->model;
    stored.implementationId = event->implementationId;
    stored.busNumber = event->busNumber;
    stored.deviceNumber = event->deviceNumber;
    stored.completion = event->completion;
}

std::string AVDeviceInterface::getPath() const
{
    return d->nodeEvent.devicePath;
}

const Core::NodeEvent* AVDeviceInterface::getNodeEvent() const
{
    return &d->nodeEvent;
}

Core::DescriptorStore* AVDeviceInterface::getDescriptorStore() const
{
    return d->store;
}

} // namespace Kestravion::IO
