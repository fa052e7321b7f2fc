// The viewer's item for a colour node.
#pragma once

#include "app/ConfiguredNodeData.h"

#include <Kestravion/ColorNode.h>

class ColorNodeData : public ConfiguredNodeData<Kestravion::ColorNode::Configuration>
{
public:
    using ConfiguredNodeData::ConfiguredNodeData;

protected:
    ~ColorNodeData() override = default;
};
