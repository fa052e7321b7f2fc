// What the KV170v2 and generic audio nodes share: stop, default configuration and the mixer, forwarded to
// the node's audio device proxy.
#pragma once

#include "plugin-framework/nodes/AudioNodeInterface.h"

namespace Kestravion::Plugin {

// The nodes differ only in startStreaming, which each implements. Threads as for Core::AudioNodeInterface:
// no lock of its own; the proxy runs every request but readBuffer and the per-thread set-up on the
// "AVDeviceProxyThread".
class ForwardingAudioNode : public Core::AudioNodeInterface
{
public:
    ~ForwardingAudioNode() override;

    // disableStreaming(false): stop and close in one request; the proxy logs a failure and never throws it.
    void stopStreaming() override;
    // The descriptor store's default audio configuration; empty when it has none.
    ConfigurationPtr getDefaultConfiguration() override;
    // Forwarded; any plug-in exception becomes a ConfigurationPluginException with its message.
    void setInputMixerLevel(float level) override;
    void setMute(bool mute) override;

protected:
    explicit ForwardingAudioNode(GUID guid);
};

} // namespace Kestravion::Plugin
