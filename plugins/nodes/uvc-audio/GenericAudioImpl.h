// The generic audio node: every operation forwarded to the audio device proxy, with no start procedure.
#pragma once

#include "plugins/common/steps/ForwardingAudioNode.h"

namespace Kestravion::Plugin {

// No lock and no state of its own: the audio node server calls one operation at a time.
class GenericAudioImpl : public ForwardingAudioNode
{
public:
    GenericAudioImpl();
    ~GenericAudioImpl() override;

    // One enable request; its failure reaches the caller unchanged. Reads nothing.
    void startStreaming(ConfigurationPtr configuration, float level, bool mute) override;
};

} // namespace Kestravion::Plugin
