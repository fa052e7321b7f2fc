// The confidence filter: invalidates depth pixels that are too far or too weakly lit for their distance.
#pragma once

#include <cstdint>

// libKestravion exports what is declared here, and nothing else of the library.
#pragma GCC visibility push(default)

// Every function here may run on any thread; calls on different maps may run at the same time.
//
// For each pixel, with d its depth and c its confidence (signed comparisons, all strict), writes
// `invalidValue` into `depth` when d > yMax, else when c < sureBadPix, else when d is not already
// `invalidValue`, c < sureGoodPix and c × d × d < cy2Min × 1,000,000. `confidence` is only read.

// Returns 1 without touching the maps unless `depth` and `confidence` are 16-byte aligned and
// width × height is a multiple of 8; else filters and returns 0. The product is evaluated in single
// precision, so a pixel whose product lies within rounding distance of the limit may be judged
// differently from the scalar twin, which computes it exactly.
std::uint32_t ZQFilter_confidenceFiltering_SIMD(std::int16_t* depth, const std::int16_t* confidence,
                                                std::uint32_t width, std::uint32_t height,
                                                std::int32_t cy2Min, std::int16_t yMax,
                                                std::int16_t sureBadPix, std::int16_t sureGoodPix,
                                                std::int16_t invalidValue);

// Any alignment and size; always returns 0.
std::uint32_t ZQFilter_confidenceFiltering_ALU(std::int16_t* depth, const std::int16_t* confidence,
                                               std::uint32_t width, std::uint32_t height, std::int32_t cy2Min,
                                               std::int16_t yMax, std::int16_t sureBadPix,
                                               std::int16_t sureGoodPix, std::int16_t invalidValue);

#pragma GCC visibility pop
