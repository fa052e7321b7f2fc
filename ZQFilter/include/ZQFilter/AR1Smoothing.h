// Forward-backward first-order recursive (AR1) smoothing of lines and maps, and its coefficients.
#pragma once

#include <cstdint>

// libKestravion exports what is declared here, and nothing else of the library.
#pragma GCC visibility push(default)

// Every function here may run on any thread; calls on different maps may run at the same time.
//
// The recursion is y[k] = (numNew × x[k] + numPrev × y[k−1]) >> shift, run forwards and then backwards;
// the two estimates are averaged. The coefficient table always gives numNew + numPrev = 2^shift.

// Coefficients of a smoothing level 0 (weight of the new sample 7/8) to 6 (1/8); levels outside are
// clamped.
void ZQFilter_AR1_ComputeNumAndShift(std::int32_t level, std::int16_t* numNew, std::int16_t* numPrev,
                                     std::int16_t* shift);

// Coefficients of a smoothing strength in [0, 1] (clamped; not a number counts as 0); more smooths more.
void ZQFilter_AR1_ComputeNumAndShiftFloat(float strength, std::int16_t* numNew, std::int16_t* numPrev,
                                          std::int16_t* shift);

// Smooths one line of `length` samples lying `stride` values apart, from `src` into `dst`, which may be
// the same line. `scratch` holds `length` contiguous values.
void ZQFilter_AR1_Smoothing1D(const std::int16_t* src, std::int32_t length, std::int32_t stride,
                              std::int16_t numNew, std::int16_t numPrev, std::int16_t shift,
                              std::int16_t* scratch, std::int16_t* dst);

// Smooths every row of `src` into `dst`, then every column of `dst` in place, with the coefficients of
// `level`. `scratch` holds the larger of `width` and `height` values.
void ZQFilter_AR1_Smoothing2D(const std::int16_t* src, std::uint32_t width, std::uint32_t height,
                              std::int32_t level, std::int16_t* scratch, std::int16_t* dst);

// Smooths down and up every column of `src` into `dst` (which may be `src`), with inputs capped at
// `maxValue` (compared as unsigned, so negative values are capped too) and 16-bit wrap-around arithmetic
// with logical shifts: exact for values below 2^(16 − shift). `scratch` holds width × height values.
// Both twins give the same map. The vector twin returns 1 without touching anything unless `src`,
// `scratch` and `dst` are 16-byte aligned; both return 0 after filtering.
std::uint32_t ZQFilter_AR1_VerticalSmoothing_SIMD(const std::int16_t* src, std::uint32_t width,
                                                  std::uint32_t height, std::int16_t maxValue,
                                                  std::int16_t numNew, std::int16_t numPrev,
                                                  std::int16_t shift, std::int16_t* scratch,
                                                  std::int16_t* dst);
std::uint32_t ZQFilter_AR1_VerticalSmoothing_ALU(const std::int16_t* src, std::uint32_t width,
                                                 std::uint32_t height, std::int16_t maxValue,
                                                 std::int16_t numNew, std::int16_t numPrev,
                                                 std::int16_t shift, std::int16_t* scratch,
                                                 std::int16_t* dst);

#pragma GCC visibility pop
