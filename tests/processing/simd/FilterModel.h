// The scalar reference model of the depth pass after decoding: the three filter-stage helpers, the filter
// chain, the output codes with the vertex rule, and the mirroring, written pixel by pixel from their
// formulas. It calls the filter library only for the confidence filter, the edge-preserving smoother and
// the Shampoo iterations, which have their own tests.
#pragma once

#include "plugin-framework/configurations/DepthProcessorData.h"
#include "processing/simd/Processor.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kestravion::Test::Model {

// Neighbours outside the map take no part in the tests, so every size has a defined result.
void removeFlyingPixels(const std::int16_t* source, std::int16_t* destination, int width, int height,
                        std::int32_t delta, std::int16_t invalidValue);
void removeFlyingPixelBlocks(const std::int16_t* source, std::int16_t* destination, int width, int height,
                             std::int32_t delta, std::int16_t invalidValue, unsigned blockSize);
void filterPixelDensity(const std::int16_t* source, std::int16_t* destination, int width, int height,
                        std::uint32_t maxBadNeighbors, std::int16_t invalidFrom, std::int16_t replacement);

// The Shampoo smoother's input maps from a phase map of n values, width a row (the step before the library's
// iterations), and the phase map from its result (the step after them).
void fillShampooMaps(const std::int16_t* phase, std::size_t n, int width, float scale, float lambda,
                     float sigma, float* data, float* weight, float* sigmaX, float* sigmaY);
void shampooResultToPhase(const float* result, std::int16_t* phase, std::size_t n, float toPhase);

// The decoded frame that the stages start from: confidence, phase with interim codes, and the four masks
// (-1 or 0), each of width x height values.
struct DecodedFrame
{
    std::vector<std::int16_t> confidence;
    std::vector<std::int16_t> phase;
    std::vector<std::int16_t> lowConfidence;
    std::vector<std::int16_t> saturated;
    std::vector<std::int16_t> markers;    // the marker mask
    std::vector<std::int16_t> phaseWords; // the invalid-phase-word mask
};

// The model's processor: the settings, and the history of the temporal filters, kept and lost as the
// pipeline keeps and loses it (lost on reconfiguration, size change and confidence-tap value change).
class FilterPipeline
{
public:
    explicit FilterPipeline(const DepthProcessorData& settings);
    // As a configure of the processor: new settings, every filter history lost.
    void configure(const DepthProcessorData& settings);
    // As settings changed under the processor between frames: the histories go only where the filters
    // themselves drop them.
    void updateSettings(const DepthProcessorData& settings) { _settings = settings; }

    // The filter stage (when filtersEnabled) and the output stage on the frame, in place; vertices (three
    // planes) when rays is not null.
    void filterAndOutput(DecodedFrame& frame, bool filtersEnabled, bool phaseWordCodes, const float* rays,
                         std::vector<float>* vertices);

private:
    void runFilters(DecodedFrame& frame);

    DepthProcessorData _settings;
    std::vector<std::int16_t> _tapPrevious;
    std::vector<std::int16_t> _confidenceTapPrevious;
    std::int16_t _confidenceTapValues[4] = {};
};

// Rows of both maps reversed; X reversed and negated, Y and Z reversed; an odd width keeps its centre.
void mirror(std::vector<std::int16_t>& confidence, std::vector<std::int16_t>& phase,
            std::vector<float>* vertices, int width, int height);

} // namespace Kestravion::Test::Model
