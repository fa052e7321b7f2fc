// The device proxy of audio nodes: their way to an audio back end.
#pragma once

#include "device-io/AVDeviceProxy.h"
#include "foundation/counting/SmartPtr.h"
#include "plugin-framework/GUID.h"
#include "plugin-framework/configurations/AudioConfiguration.h"

#include <memory>

namespace Kestravion::Core {
class DescriptorStore;
class NodeEvent;
} // namespace Kestravion::Core

namespace Kestravion::IO {

// Creates the audio back end (kind 4) of a GUID and turns each operation into a request (see AVDeviceProxy
// for where it runs and how its failures reach the caller). The default configuration the back end fills is
// the request's copy, copied into the caller's configuration only when the request completed within its
// time-out.
//
// Frame reads and initialize go straight to the back end on the caller's thread, without the mutex; the
// direct per-thread set-up and tear-down take it.
//
// Threads: any thread. The mutex serialises the direct calls of a proxy that is not proxified; readBuffer
// runs beside every other operation.
class AudioDeviceProxy : public AVDeviceProxy
{
public:
    // Creates the back end and runs its per-thread set-up (a request when proxified). Throws
    // Plugin::InitializationPluginException "Couldn't instantiate object <GUID>" when no back end of that
    // GUID can be made, and the set-up's failure with its kind and message; whatever it took is released
    // then.
    AudioDeviceProxy(GUID guid, bool proxified);
    // dispose().
    ~AudioDeviceProxy() override;

    void threadInitialize() override;
    void threadUninitialize() override;
    int readBuffer(void* buffer, int size, long long* timestamp, int* bytes) override;
    // A time-out or I/O failure becomes a Plugin::StreamingPluginException.
    void open() override;
    void close() override;
    void disableStreaming(bool keepOpen) override;
    // As the video proxy's dispose, logging "threadUninitialize operation failed" when the per-thread
    // tear-down fails.
    void dispose() override;

    // Hands the back end the node event (copied) and the descriptor store, directly.
    void initialize(Core::NodeEvent* event, Core::DescriptorStore* store);

    // A time-out or I/O failure becomes a Plugin::ConfigurationPluginException. The back end fills a copy of
    // configuration, whose values are then copied into configuration (nothing for null).
    void getDefaultConfiguration(Utils::SmartPtr<AudioConfiguration> configuration);
    // A time-out or I/O failure becomes a Plugin::StreamingPluginException.
    void enableStreaming(Utils::SmartPtr<AudioConfiguration> configuration, float level, bool mute);
    // A time-out or I/O failure becomes a Plugin::ConfigurationPluginException.
    void setInputMixerLevel(float level);
    void setMute(bool mute);

private:
    struct AudioDeviceProxyPrivate;
    std::unique_ptr<AudioDeviceProxyPrivate> d;
};

} // namespace Kestravion::IO
