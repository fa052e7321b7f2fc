// The viewer's item for a depth node: its range, last motion readings and the two deviation accumulators.
#pragma once

#include "app/ConfiguredNodeData.h"
#include "render/StandardDeviation.h"

#include <Kestravion/DepthNode.h>

// Threads: as NodeData; the event thread writes the motion readings and feeds the accumulators under the
// session's palette lock.
class DepthNodeData : public ConfiguredNodeData<Kestravion::DepthNode::Configuration>
{
public:
    DepthNodeData(const Kestravion::Node& node, DeviceData* deviceData,
                  std::vector<Kestravion::PropertyBase> properties,
                  std::unique_ptr<std::vector<Kestravion::DepthNode::Configuration>> configurations,
                  std::unique_ptr<Kestravion::DepthNode::Configuration> currentConfiguration, float range)
        : ConfiguredNodeData(node, deviceData, std::move(properties), std::move(configurations),
                             std::move(currentConfiguration))
        , range(range)
        , acceleration(0.0f, 0.0f, 0.0f)
        , depthDeviation(this)
        , confidenceDeviation(this)
    {}

    // Metres; scales the depth textures.
    float range;
    Kestravion::DepthNode::Acceleration acceleration;
    float imuValues[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int imuLastError = 0;
    int imuAccuracy = 0;
    // Of the floating-point depth map (Depth Sigma) and of the confidence map (Confidence Sigma).
    StandardDeviation depthDeviation;
    StandardDeviation confidenceDeviation;
    int coordinateSystem = 0;

protected:
    ~DepthNodeData() override = default;
};
