// The viewer's item for an audio node.
#pragma once

#include "app/ConfiguredNodeData.h"

#include <Kestravion/AudioNode.h>

class AudioNodeData : public ConfiguredNodeData<Kestravion::AudioNode::Configuration>
{
public:
    using ConfiguredNodeData::ConfiguredNodeData;

protected:
    ~AudioNodeData() override = default;
};
