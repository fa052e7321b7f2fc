// The colour node plug-in base: its device proxy and the default of its one optional operation.
#include "plugin-framework/nodes/ColorNodeInterface.h"

#include "device-io/VideoDeviceProxy.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/descriptors/DescriptorStore.h"

namespace Kestravion::Core {

struct ColorNodeInterface::ColorNodeInterfacePrivate
{
    std::unique_ptr<IO::VideoDeviceProxy> proxy;
    DescriptorStore* store = nullptr;
    ColorProcessorData* data = nullptr;
};

ColorNodeInterface::ColorNodeInterface(GUID guid)
    : Plugin(getImplType(), guid)
    , d(std::make_unique<ColorNodeInterfacePrivate>())
{}

ColorNodeInterface::~ColorNodeInterface() = default;

void ColorNodeInterface::initialize(NodeEvent* event, DescriptorStore* store, ColorProcessorData* data)
{
    d->store = store;
    d->data = data;
    d->proxy = std::make_unique<IO::VideoDeviceProxy>(store->getAVDeviceImplGUID(), true);
    d->proxy->initialize(event, store);
}

void ColorNodeInterface::dispose()
{
    d->proxy.reset();
    d->store = nullptr;
    d->data = nullptr;
}

void ColorNodeInterface::resetDevice()
{
    throw Kestravion::Plugin::NotSupportedPluginException(
            "Reset Device operation is not supported by this color node implementation");
}

IO::VideoDeviceProxy* ColorNodeInterface::getAVDeviceProxy() const
{
    return d->proxy.get();
}

DescriptorStore* ColorNodeInterface::getDescriptorStore() const
{
    return d->store;
}

ColorProcessorData* ColorNodeInterface::getColorProcessorData() const
{
    return d->data;
}

} // namespace Kestravion::Core
