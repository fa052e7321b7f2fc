// The statistics record of one streamed node: sample counts, the frame-rate period and the resolution.
#pragma once

#include <Kestravion/Node.h>

#include <cstdint>
#include <optional>

namespace Benchmark {

// The rate of the period just ended and the average since the run's first sample, in frames per second.
struct FrameRate
{
    std::int64_t rate = 0;
    std::int64_t average = 0;
};

// Owned by BenchmarkDeviceManager and touched on the event-loop thread only.
struct NodeStats
{
    Kestravion::Node node;
    std::int32_t periodFrames = 0;
    std::int32_t frameCount = 0;
    std::int32_t totalDropped = 0;
    // Microseconds of the monotonic clock.
    std::int64_t periodStart = 0;
    // The configured frame format's size; 0 for audio nodes.
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Metres; 0 but for depth nodes.
    float range = 0;

    // Counts a sample handled at now; the run's first sample of any node sets firstEventTime.
    void count(std::int64_t now, std::int64_t& firstEventTime);
    // More than a second after the period's start: the rate and average (truncated), and a new period
    // from now. Otherwise nothing.
    std::optional<FrameRate> measureRate(std::int64_t now, std::int64_t firstEventTime);
};

} // namespace Benchmark
