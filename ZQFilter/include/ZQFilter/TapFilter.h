// The tap and confidence-tap filters: temporal blending of each new depth map with the previous output.
#pragma once

#include <cstdint>

// The handles' records stay internal to the library.
struct TapFilterData;
struct ConfidenceTapFilterData;

// libKestravion exports what is declared here, and nothing else of the library.
#pragma GCC visibility push(default)

// A change below the threshold moves the output towards the new value in proportion to its size; a change
// at or above it passes through at once. The tap filter has one threshold; the confidence-tap filter takes
// each pixel's threshold from a table indexed by its confidence. A handle keeps the previous output (owned)
// and the input and confidence maps given at creation (borrowed: the caller rewrites them before each call
// and keeps them in place until release). A handle and its maps are used by one thread at a time; the
// filter calls allocate nothing. Initialize stores null through `handleOut` when memory is short.

using ZQFilter_TapFilter_Handle = TapFilterData*;
using ZQFilter_ConfidenceTapFilter_Handle = ConfidenceTapFilterData*;

void ZQFilter_TapFilter_Initialize(ZQFilter_TapFilter_Handle* handleOut, const std::int16_t* input,
                                   std::uint32_t width, std::uint32_t height);
// `output` holds width × height values and may be the input map. A `maxDeltaDepth` of 0 or less changes
// nothing.
void ZQFilter_TapFilter_ALU(ZQFilter_TapFilter_Handle handle, std::int16_t maxDeltaDepth,
                            std::int16_t* output);
// Returns 1 without changing anything unless width × height is a multiple of 8, else 0. Same result as
// the scalar twin.
std::uint32_t ZQFilter_TapFilter_SIMD(ZQFilter_TapFilter_Handle handle, std::int16_t maxDeltaDepth,
                                      std::int16_t* output);
void ZQFilter_TapFilter_Release(ZQFilter_TapFilter_Handle handle);

// Confidences below `minIR` take the threshold `minIRDeltaDepthNoise`, those from `maxIR` on take
// `maxIRDeltaDepthNoise`, and those between interpolate. A negative confidence counts as 0.
void ZQFilter_ConfidenceTapFilter_Initialize(ZQFilter_ConfidenceTapFilter_Handle* handleOut,
                                             const std::int16_t* input, const std::int16_t* confidence,
                                             std::uint32_t width, std::uint32_t height, std::int16_t minIR,
                                             std::int16_t maxIR, std::int16_t minIRDeltaDepthNoise,
                                             std::int16_t maxIRDeltaDepthNoise);
void ZQFilter_ConfidenceTapFilter_ALU(ZQFilter_ConfidenceTapFilter_Handle handle, std::int16_t* output);
// Returns 1 without changing anything unless `confidence`, `input` and `output` are 16-byte aligned and
// width × height is a multiple of 8, else 0. Same result as the scalar twin.
std::uint32_t ZQFilter_ConfidenceTapFilter_SIMD(ZQFilter_ConfidenceTapFilter_Handle handle,
                                                std::int16_t* output);
void ZQFilter_ConfidenceTapFilter_Release(ZQFilter_ConfidenceTapFilter_Handle handle);

#pragma GCC visibility pop
