// Edge-preserving AR1 (EPAR1) smoothing down the columns of a 16-bit map.
#pragma once

#include <cstdint>

// libKestravion exports what is declared here, and nothing else of the library.
#pragma GCC visibility push(default)

// Every function here may run on any thread; calls on different maps may run at the same time.
//
// Each column is smoothed downwards and upwards; each direction also smooths the absolute change between
// neighbours, and the two estimates of a pixel are combined with weights that favour the direction that
// changed less. Pixels at or above `rangeThreshold` are invalid: they come out unchanged and restart the
// recursion of their neighbours. `valueState` and `deltaState` are caller-owned working maps of the full
// size. `dst` may be `src`, and `valueState` may be `src`; `valueState`, `deltaState` and `dst` are
// otherwise distinct. All variants give the same map for values below `rangeThreshold`, any values at or
// above it, and coefficients from ZQFilter_AR1_ComputeNumAndShift.

// Returns 1 without touching anything unless `src`, `valueState`, `deltaState` and `dst` are 16-byte
// aligned and `width` is a multiple of 8. Otherwise runs the full-range kernel when the threshold could
// overflow 16-bit recursions (rangeThreshold > 32767 >> shift or > 32767 >> deltaShift), else the fast
// kernel, and returns 0.
std::uint32_t ZQFilter_EPAR1_VerticalSmoothing_SIMD(const std::int16_t* src, std::uint32_t width,
                                                    std::uint32_t height, std::int16_t rangeThreshold,
                                                    std::int16_t numNew, std::int16_t numPrev,
                                                    std::int16_t shift, std::int16_t deltaNumNew,
                                                    std::int16_t deltaNumPrev, std::int16_t deltaShift,
                                                    std::int16_t* valueState, std::int16_t* deltaState,
                                                    std::int16_t* dst);

// The kernels test nothing: they need what ZQFilter_EPAR1_VerticalSmoothing_SIMD tests. Both return 0.
// The fast kernel runs the recursions in 16-bit wrap-around lanes; the full-range kernel in 32-bit lanes
// saturated to 16 bits.
std::uint32_t ZQFilter_EPAR1_VerticalSmoothing_SIMD_fast(const std::int16_t* src, std::uint32_t width,
                                                         std::uint32_t height, std::int16_t rangeThreshold,
                                                         std::int16_t numNew, std::int16_t numPrev,
                                                         std::int16_t shift, std::int16_t deltaNumNew,
                                                         std::int16_t deltaNumPrev, std::int16_t deltaShift,
                                                         std::int16_t* valueState, std::int16_t* deltaState,
                                                         std::int16_t* dst);
std::uint32_t ZQFilter_EPAR1_VerticalSmoothing_SIMD_full_range(
        const std::int16_t* src, std::uint32_t width, std::uint32_t height, std::int16_t rangeThreshold,
        std::int16_t numNew, std::int16_t numPrev, std::int16_t shift, std::int16_t deltaNumNew,
        std::int16_t deltaNumPrev, std::int16_t deltaShift, std::int16_t* valueState,
        std::int16_t* deltaState, std::int16_t* dst);

// Any alignment and width; always returns 0.
std::uint32_t ZQFilter_EPAR1_VerticalSmoothing_ALU(const std::int16_t* src, std::uint32_t width,
                                                   std::uint32_t height, std::int16_t rangeThreshold,
                                                   std::int16_t numNew, std::int16_t numPrev,
                                                   std::int16_t shift, std::int16_t deltaNumNew,
                                                   std::int16_t deltaNumPrev, std::int16_t deltaShift,
                                                   std::int16_t* valueState, std::int16_t* deltaState,
                                                   std::int16_t* dst);

#pragma GCC visibility pop
