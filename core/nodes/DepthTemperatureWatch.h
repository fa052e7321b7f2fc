// Core::DepthTemperatureWatch: a depth camera's temperature readings against the descriptor's limits, with
// the median window and hysteresis that decide when a sensor is hot and when the camera must be dropped.
#pragma once

#include "plugin-framework/descriptors/DescriptorValueRecords.h"

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

namespace Kestravion::Core {

// Pure bookkeeping: the depth node feeds it readings and acts on the verdict (logs, diagnostic counts, the
// device's flags, the removal). No lock of its own; the node serialises the calls.
class DepthTemperatureWatch
{
public:
    // Decisions start once a sensor's window is full, so one spike at start-up cannot drop the camera.
    static constexpr std::size_t windowSize = 5;

    // What one reading changed. Each crossing is reported with the limit it crossed.
    struct Verdict
    {
        struct Crossing
        {
            std::int32_t sensor = 0;
            float limit = 0.0F;
        };
        std::vector<Crossing> cooledDown;
        // With the hard limit of the same record, for the warning that follows.
        std::vector<std::pair<Crossing, float>> heatedUp;
        std::vector<Crossing> hardLimit;
        bool overheatingBefore = false;
        bool overheating = false;

        bool overheatingChanged() const { return overheating != overheatingBefore; }
    };

    explicit DepthTemperatureWatch(std::vector<OverheatingThreshold> thresholds = {});

    void setThresholds(std::vector<OverheatingThreshold> thresholds);
    // Adds the reading of sensor and judges it against every threshold record of that sensor.
    Verdict addReading(std::int32_t sensor, float value);
    bool overheating() const { return m_overheating; }
    bool isHot(std::int32_t sensor) const;

private:
    struct History
    {
        bool hot = false;
        std::deque<float> window;
    };

    std::vector<OverheatingThreshold> m_thresholds;
    std::map<std::int32_t, History> m_history;
    bool m_overheating = false;
};

} // namespace Kestravion::Core
