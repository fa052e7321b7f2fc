// The statistics record of one streamed node.
#include "NodeStats.h"

namespace Benchmark {

void NodeStats::count(std::int64_t now, std::int64_t& firstEventTime)
{
    if (frameCount == 0) {
        if (firstEventTime == -1)
            firstEventTime = now;
        periodStart = now;
        periodFrames = 1;
        frameCount = 1;
        return;
    }
    ++periodFrames;
    ++frameCount;
}

std::optional<FrameRate> NodeStats::measureRate(std::int64_t now, std::int64_t firstEventTime)
{
    const std::int64_t elapsed = now - periodStart;
    if (elapsed <= 1000000)
        return std::nullopt;
    FrameRate result;
    result.rate = static_cast<std::int64_t>(periodFrames) * 1000000 / elapsed;
    const std::int64_t sinceFirst = now - firstEventTime;
    result.average = sinceFirst > 0 ? static_cast<std::int64_t>(frameCount) * 1000000 / sinceFirst : 0;
    periodStart = now;
    periodFrames = 0;
    return result;
}

} // namespace Benchmark
