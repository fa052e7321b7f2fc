// The base class of audio node plug-ins: the device-specific half of an audio node, which the core drives.
#pragma once

#include "foundation/counting/SmartPtr.h"
#include "plugin-framework/GUID.h"
#include "plugin-framework/ImplType.h"
#include "plugin-framework/Plugin.h"
#include "plugin-framework/configurations/AudioConfiguration.h"

#include <memory>

namespace Kestravion {
// The audio processing settings of the node server; this class only keeps the pointer.
struct AudioProcessorData;
} // namespace Kestravion

namespace Kestravion::IO {
class AudioDeviceProxy;
} // namespace Kestravion::IO

namespace Kestravion::Core {

class DescriptorStore;
class NodeEvent;

// Kind 3. The order of the virtual operations is fixed: the core calls them by slot. A plug-in implements
// the pure ones; resetDevice throws Plugin::NotSupportedPluginException unless overridden, and
// setInputMixerLevel and setMute have bodies that throw Plugin::ConfigurationPluginException, which a
// plug-in without a mixer calls from its own.
//
// Lifecycle: initialize (the default creates the node's audio device proxy, proxified, for the back end the
// descriptor store names), the streaming and mixer operations, dispose (deletes the proxy), the last
// decref. The core disposes before the last decref; a proxy still there then is deleted by the destructor.
// A plug-in that overrides initialize or dispose calls this class's version from its own.
//
// Threads: the core calls the operations from its node server's threads, one operation at a time; the proxy
// pointer is written only by initialize and dispose.
class AudioNodeInterface : public Plugin
{
public:
    using ConfigurationPtr = Utils::SmartPtr<AudioConfiguration>;

    static ImplType getImplType() { return IMPL_TYPE_AUDIO_NODE; }

    ~AudioNodeInterface() override;

    // Records store and data (neither owned), then creates the proxy for store->getAVDeviceImplGUID() and
    // passes it event and store. When the proxy cannot be created its exception passes on and no proxy is
    // kept.
    virtual void initialize(NodeEvent* event, DescriptorStore* store, AudioProcessorData* data);
    // Deletes the proxy, when there is one, and forgets the three pointers.
    virtual void dispose();

    virtual void startStreaming(ConfigurationPtr configuration, float inputMixerLevel, bool mute) = 0;
    virtual void stopStreaming() = 0;
    virtual void resetDevice();
    virtual ConfigurationPtr getDefaultConfiguration() = 0;
    // Throws Plugin::ConfigurationPluginException "Setting mixer level is not supported by this device".
    virtual void setInputMixerLevel(float level) = 0;
    // Throws Plugin::ConfigurationPluginException "Setting mute is not supported by this device".
    virtual void setMute(bool mute) = 0;

    // Null before initialize and after dispose.
    IO::AudioDeviceProxy* getAVDeviceProxy() const;
    DescriptorStore* getDescriptorStore() const;
    AudioProcessorData* getAudioProcessorData() const;

protected:
    explicit AudioNodeInterface(GUID guid);

private:
    struct AudioNodeInterfacePrivate;
    std::unique_ptr<AudioNodeInterfacePrivate> d;
};

} // namespace Kestravion::Core
