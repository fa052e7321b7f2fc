// What the two KV290 depth nodes (libKV290Depth and the legacy KV290 node) do alike on top of the FX2 node:
// the range of the configuration set last, the low-latency switch and the check that opens every start.
#pragma once

#include "plugin-framework/configurations/DepthBaseConfiguration.h"
#include "plugins/common/fx2/FX2DepthNode.h"

#include <atomic>
#include <cstdint>

namespace Kestravion::Plugin {

// Threads: every operation here reads or writes only the atomics below, so none takes the node mutex.
class KV290NodeBase : public FX2DepthNode
{
public:
    // InvalidOperationPluginException "Cannot set low latency while streaming" while streaming.
    void setEnableLowLatency(bool enable) override;
    // The range of the modulation frequency that the last depth configuration set kept.
    float getRange() override;
    // One frame a mode on both boards.
    int32_t getModeFrameCount(ConfigurationPtr configuration) override;

protected:
    using FX2DepthNode::FX2DepthNode;

    // Keeps the modulation frequency of a depth configuration for the range (the second frequency with
    // dealiasing, the first without); false, keeping nothing, for any other configuration.
    bool keepModulationFrequency(const DepthBaseConfiguration* configuration);
    // The first step of a start, before anything reaches the board: without low latency the boards stream at
    // most 30 fps, so a faster configuration is StreamingPluginException "Cannot % low latency with
    // framerate %" ("disable", the rate).
    void checkLowLatency(const ConfigurationPtr& configuration) const;

    std::atomic<bool> m_lowLatency{true};
    std::atomic<bool> m_streaming{false};
    std::atomic<float> m_modulationFrequency{0.0F};
};

} // namespace Kestravion::Plugin
