// The KV170v2 audio node: a start that returns only once the device has delivered audio.
#pragma once

#include "plugins/common/steps/ForwardingAudioNode.h"

namespace Kestravion::Plugin {

// Everything but the start forwards to the node's audio device proxy (ForwardingAudioNode). No lock of its
// own: the audio node server calls one operation at a time.
class KV170v2AudioImpl : public ForwardingAudioNode
{
public:
    KV170v2AudioImpl();
    ~KV170v2AudioImpl() override;

    // Up to two attempts of (up to three enables, up to fifteen reads while none returns data); succeeds once
    // more than 4095 bytes have arrived, or after fifteen further reads that all delivered. Throws
    // StreamingPluginException "failed to get audio streaming data after starting device" when no data came
    // (at once after a read error), "failed to get extra audio streaming data after starting device" when
    // a further read fails, and the last failure's kind after three failed enables; streaming is disabled
    // (and the device closed) on every failure. Calling thread: the node server's.
    void startStreaming(ConfigurationPtr configuration, float level, bool mute) override;
};

} // namespace Kestravion::Plugin
