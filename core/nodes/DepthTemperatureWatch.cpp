// The temperature watch of a depth camera: median of the last readings, soft limit and cool-down
// hysteresis, hard limit.
#include "core/nodes/DepthTemperatureWatch.h"

#include <algorithm>
#include <utility>

namespace Kestravion::Core {

DepthTemperatureWatch::DepthTemperatureWatch(std::vector<OverheatingThreshold> thresholds)
    : m_thresholds(std::move(thresholds))
{}

void DepthTemperatureWatch::setThresholds(std::vector<OverheatingThreshold> thresholds)
{
    m_thresholds = std::move(thresholds);
}

bool DepthTemperatureWatch::isHot(std::int32_t sensor) const
{
    const auto found = m_history.find(sensor);
    return found != m_history.end() && found->second.hot;
}

DepthTemperatureWatch::Verdict DepthTemperatureWatch::addReading(std::int32_t sensor, float value)
{
    History& history = m_history[sensor];
    if (history.window.size() >= windowSize)
        history.window.pop_front();
    history.window.push_back(value);
    const bool judged = history.window.size() >= windowSize;
    std::vector<float> sorted(history.window.begin(), history.window.end());
    std::sort(sorted.begin(), sorted.end());
    const float median = sorted[sorted.size() / 2];

    Verdict verdict;
    verdict.overheatingBefore = m_overheating;
    bool overheating = false;
    for (const OverheatingThreshold& threshold : m_thresholds) {
        if (threshold.sensor == sensor && judged) {
            if (history.hot) {
                if (median <= threshold.coolDownTemperature) {
                    verdict.cooledDown.push_back({sensor, threshold.coolDownTemperature});
                    history.hot = false;
                }
            } else if (median >= threshold.warningTemperature) {
                verdict.heatedUp.push_back(
                        {{sensor, threshold.warningTemperature}, threshold.shutdownTemperature});
                history.hot = true;
            }
            if (median >= threshold.shutdownTemperature)
                verdict.hardLimit.push_back({sensor, threshold.shutdownTemperature});
        }
        overheating = overheating || m_history[threshold.sensor].hot;
    }
    m_overheating = overheating;
    verdict.overheating = overheating;
    return verdict;
}

} // namespace Kestravion::Core
