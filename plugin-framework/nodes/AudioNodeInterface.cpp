// The audio node plug-in base: its device proxy and the defaults of its optional operations.
#include "plugin-framework/nodes/AudioNodeInterface.h"

#include "device-io/AudioDeviceProxy.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/descriptors/DescriptorStore.h"

namespace Kestravion::Core {

struct AudioNodeInterface::AudioNodeInterfacePrivate
{
    std::unique_ptr<IO::AudioDeviceProxy> proxy;
    DescriptorStore* store = nullptr;
    AudioProcessorData* data = nullptr;
};

AudioNodeInterface::AudioNodeInterface(GUID guid)
    : Plugin(getImplType(), guid)
    , d(std::make_unique<AudioNodeInterfacePrivate>())
{}

AudioNodeInterface::~AudioNodeInterface() = default;

void AudioNodeInterface::initialize(NodeEvent* event, DescriptorStore* store, AudioProcessorData* data)
{
    d->store = store;
    d->data = data;
    d->proxy = std::make_unique<IO::AudioDeviceProxy>(store->getAVDeviceImplGUID(), true);
    d->proxy->initialize(event, store);
}

void AudioNodeInterface::dispose()
{
    d->proxy.reset();
    d->store = nullptr;
    d->data = nullptr;
}

void AudioNodeInterface::resetDevice()
{
    throw Kestravion::Plugin::NotSupportedPluginException(
            "Reset Device operation is not supported by this audio node implementation");
}

void AudioNodeInterface::setInputMixerLevel(float)
{
    throw Kestravion::Plugin::ConfigurationPluginException(
            "Setting mixer level is not supported by this device");
}

void AudioNodeInterface::setMute(bool)
{
    throw Kestravion::Plugin::ConfigurationPluginException("Setting mute is not supported by this device");
}

IO::AudioDeviceProxy* AudioNodeInterface::getAVDeviceProxy() const
{
    return d->proxy.get();
}

DescriptorStore* AudioNodeInterface::getDescriptorStore() const
{
    return d->store;
}

AudioProcessorData* AudioNodeInterface::getAudioProcessorData() const
{
    return d->data;
}

} // namespace Kestravion::Core
