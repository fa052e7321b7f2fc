// Helpers of the filter-stage tests: the filters as a table of switches, every combination the processor's
// conflict rules allow, settings that make each filter change something at small sizes, and decoded frames
// with every interim code.
#pragma once

#include "DepthProcessorTesting.h"
#include "FilterModel.h"

#include <random>
#include <string>
#include <vector>

namespace Kestravion::Test {

struct FilterSwitch
{
    const char* name;
    void (*enable)(DepthProcessorData&);
};

// In the order of the chain.
inline const FilterSwitch s_filterSwitches[] = {
        {"confidence", [](DepthProcessorData& d) { d.confidenceFilterArgs.enabled = true; }},
        {"flying1", [](DepthProcessorData& d) { d.flyingPixelRemovalFilterArgs1.enabled = true; }},
        {"density", [](DepthProcessorData& d) { d.pixelDensityFilterArgs.enabled = true; }},
        {"epar", [](DepthProcessorData& d) { d.eparSmootherFilterArgs.enabled = true; }},
        {"shampoo", [](DepthProcessorData& d) { d.shampooFilterArgs.enabled = true; }},
        {"tap", [](DepthProcessorData& d) { d.tapFilterArgs.enabled = true; }},
        {"confidenceTap", [](DepthProcessorData& d) { d.confidenceTapFilterArgs.enabled = true; }},
        {"flying2", [](DepthProcessorData& d) { d.flyingPixelRemovalFilterArgs2.enabled = true; }},
};
constexpr unsigned s_eparBit = 1U << 3, s_shampooBit = 1U << 4, s_tapBit = 1U << 5,
                   s_confidenceTapBit = 1U << 6;
constexpr unsigned s_allFilters = 0xFFU;

inline bool allowedCombination(unsigned bits)
{
    return (bits & (s_eparBit | s_shampooBit)) != (s_eparBit | s_shampooBit) &&
           (bits & (s_tapBit | s_confidenceTapBit)) != (s_tapBit | s_confidenceTapBit);
}

inline std::string combinationName(unsigned bits)
{
    std::string name;
    for (unsigned i = 0; i < 8; ++i)
        if (bits & (1U << i))
            name += std::string(name.empty() ? "" : "+") + s_filterSwitches[i].name;
    return name.empty() ? "none" : name;
}

// Defaults, except where a default changes nothing on the test frames: a confidence-tap table that spans the
// frames' confidences, and a confidence filter that keeps most pixels.
inline DepthProcessorData filterSettings(int width, int height, unsigned bits, int binningMode = 0)
{
    DepthProcessorData data = depthSettings(width, height, 5.0F);
    data.confidenceFilterArgs.yMax = 30000;
    data.confidenceFilterArgs.cy2Min = 20;
    data.confidenceTapFilterArgs.minIR = 100;
    data.confidenceTapFilterArgs.maxIR = 2000;
    data.confidenceTapFilterArgs.minIRDeltaDepthNoise = 3000;
    data.confidenceTapFilterArgs.maxIRDeltaDepthNoise = 300;
    data.binningArgs.mode = binningMode;
    for (unsigned i = 0; i < 8; ++i)
        if (bits & (1U << i))
            s_filterSwitches[i].enable(data);
    return data;
}

// A decoded frame: smooth surfaces in phase with steps, lone outliers, and every interim code where its mask
// says so; frames of one seed with a later index move a little, so that the temporal filters blend.
inline Model::DecodedFrame decodedFrame(int width, int height, unsigned seed, int index)
{
    const std::size_t n = static_cast<std::size_t>(width) * height;
    std::mt19937 random(seed);
    std::mt19937 motion(seed * 31 + static_cast<unsigned>(index));
    std::uniform_int_distribution<int> kind(0, 29);
    std::uniform_int_distribution<int> jitter(-150, 150);
    std::uniform_int_distribution<int> confidence(0, 3000);
    Model::DecodedFrame frame;
    frame.confidence.resize(n);
    frame.phase.resize(n);
    frame.lowConfidence.assign(n, 0);
    frame.saturated.assign(n, 0);
    frame.markers.assign(n, 0);
    frame.phaseWords.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const int x = static_cast<int>(i % static_cast<std::size_t>(width));
        const int y = static_cast<int>(i / static_cast<std::size_t>(width));
        const int k = kind(random);
        int phase = 5000 + 60 * x + 35 * y + (x > width / 3 ? 4000 : 0) + 50 * index + jitter(motion);
        frame.confidence[i] = static_cast<std::int16_t>(confidence(random));
        if (k == 0) {
            frame.lowConfidence[i] = -1;
            phase = 32002;
        } else if (k == 1) {
            frame.saturated[i] = -1;
            frame.confidence[i] = 0;
            phase = 32003;
        } else if (k == 2) {
            frame.markers[i] = -1;
            frame.phaseWords[i] = -1;
            frame.confidence[i] = 0;
            phase = 32004;
        } else if (k == 3) {
            phase += 9000;
        } else if (k == 4) {
            phase = 32000;
        }
        frame.phase[i] = static_cast<std::int16_t>(phase);
    }
    return frame;
}

} // namespace Kestravion::Test
