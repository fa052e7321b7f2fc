// The audio device proxy: one request per operation, the default configuration copied out only after a
// timely completion.
#include "device-io/AudioDeviceProxy.h"

#include "device-io/AudioDeviceInterface.h"
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/PluginImplPtr.h"

#include <utility>

namespace Kestravion::IO {
struct AudioDeviceProxy::AudioDeviceProxyPrivate
{
    // Serialises the direct calls when not proxified.
    Utils::Threading::Mutex mutex;
    Core::PluginImplPtr<AudioDeviceInterface> plugin;

    // The back end; InvalidOperationPluginException once the proxy was disposed.
    AudioDeviceInterface* backend() const
    {
        if (!plugin)
            throw Plugin::InvalidOperationPluginException("the audio device proxy has been disposed");
        return plugin.get();
    }
};

AudioDeviceProxy::AudioDeviceProxy(GUID guid, bool proxified)
    : AVDeviceProxy(proxified)
    , d(std::make_unique<AudioDeviceProxyPrivate>())
{
    d->plugin = Core::PluginImplPtr<AudioDeviceInterface>(guid);
    startBackend(d->plugin.get(), guid, d->mutex);
}

AudioDeviceProxy::~AudioDeviceProxy()
{
    AudioDeviceProxy::dispose();
}

void AudioDeviceProxy::dispose()
{
    if (!d->plugin)
        return;
    disposeBackend(*d->plugin, &d->mutex, "threadUninitialize operation failed", "audio");
    d->plugin = Core::PluginImplPtr<AudioDeviceInterface>();
}

void AudioDeviceProxy::threadInitialize()
{
    Utils::Threading::AutoLock lock(d->mutex);
    d->backend()->threadInitialize();
}

void AudioDeviceProxy::threadUninitialize()
{
    Utils::Threading::AutoLock lock(d->mutex);
    d->backend()->threadUninitialize();
}

int AudioDeviceProxy::readBuffer(void* buffer, int size, long long* timestamp, int* bytes)
{
    return d->backend()->readBuffer(buffer, size, timestamp, bytes);
}

void AudioDeviceProxy::initialize(Core::NodeEvent* event, Core::DescriptorStore* store)
{
    d->backend()->initialize(event, store);
}

void AudioDeviceProxy::open()
{
    auto request = Utils::makeCounted<deviceRequest>(d->backend(), RequestType_OPEN);
    execute(*request, d->mutex);
}

void AudioDeviceProxy::close()
{
    auto request = Utils::makeCounted<deviceRequest>(d->backend(), RequestType_CLOSE);
    execute(*request, d->mutex);
}

void AudioDeviceProxy::disableStreaming(bool keepOpen)
{
    auto request = Utils::makeCounted<disableRequest>(d->backend(), keepOpen);
    execute(*request, d->mutex);
}

void AudioDeviceProxy::getDefaultConfiguration(Utils::SmartPtr<AudioConfiguration> configuration)
{
    auto request = Utils::makeCounted<getAudioDefaultConfigurationsRequest>(d->backend(), configuration);
    execute(*request, d->mutex);
    if (configuration)
        request->copyConfigurationTo(*configuration);
}

void AudioDeviceProxy::enableStreaming(Utils::SmartPtr<AudioConfiguration> configuration, float level,
                                       bool mute)
{
    auto request =
            Utils::makeCounted<enableAudioRequest>(d->backend(), std::move(configuration), level, mute);
    execute(*request, d->mutex);
}

void AudioDeviceProxy::setInputMixerLevel(float level)
{
    auto request = Utils::makeCounted<setAudioLevelRequest>(d->backend(), level);
    execute(*request, d->mutex);
}

void AudioDeviceProxy::setMute(bool mute)
{
    auto request = Utils::makeCounted<setAudioMuteRequest>(d->backend(), mute);
    execute(*request, d->mutex);
}

} // namespace Kestravion::IO
