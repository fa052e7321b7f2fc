// The Shampoo filter (weighted total-variation smoothing) and its hole-filling front ends.
#pragma once

#include "ZQFilter/ShampooData.h"

#include <cstdint>

// libKestravion exports what is declared here, and nothing else of the library.
#pragma GCC visibility push(default)

// Each call prepares the data and weight maps in place (they must be refilled before the next call),
// restarts the result from the data and runs `iterations` primal-dual iterations. The plain and fill-holes
// filters continue from the dual variables the previous call left; the adaptive filter starts from zero.
// A handle and its maps are used by one thread at a time; nothing here allocates except the Initialize
// functions, which store null through `handleOut` when memory is short.
//
// Mask classes of the fill-holes front ends: 1 measured, 2 background (2.5 m), 3 to fill; any other class
// is treated like 3 but never written back.

void ZQFilter_Shampoo_Initialize(ZQFilter_Shampoo_Handle* handleOut, std::uint32_t width,
                                 std::uint32_t height, float* data, float* weight, float* result);
void ZQFilter_Shampoo_Filter_ALU(ZQFilter_Shampoo_Handle handle, float tau, float sigma,
                                 std::int32_t iterations);
// Stores `tau` and `sigma`; returns 1 without changing a map unless `data`, `result` and `weight` are
// 16-byte aligned. Gives the same bits as the scalar twin.
std::uint32_t ZQFilter_Shampoo_Filter_SIMD(ZQFilter_Shampoo_Handle handle, float tau, float sigma,
                                           std::int32_t iterations);
void ZQFilter_Shampoo_Release(ZQFilter_Shampoo_Handle handle);

// One iteration over the whole map with the record's `tau` and `sigma`.
void Shampoo_iterate(ShampooData& state);

void ZQFilter_ShampooFillHoles_Initialize(ZQFilter_ShampooFillHoles_Handle* handleOut, std::uint32_t width,
                                          std::uint32_t height, std::int16_t* depth, const std::uint8_t* mask,
                                          float* data, float* weight, float* result);
// Fills data and weight from the depth map by class, runs the plain filter and writes the result back, in
// millimetres truncated towards zero, into the pixels of classes 1 and 3.
void ZQFilter_ShampooFillHoles_Filter_ALU(ZQFilter_ShampooFillHoles_Handle handle, float weightMeasured,
                                          float weightBackground, float weightOther, std::int32_t iterations,
                                          float sigma, float tau);
// As the scalar twin, with the same result; returns 1 without changing anything unless `data`, `result`
// and `weight` are 16-byte aligned, else 0.
std::uint32_t ZQFilter_ShampooFillHoles_Filter_SIMD(ZQFilter_ShampooFillHoles_Handle handle,
                                                    float weightMeasured, float weightBackground,
                                                    float weightOther, std::int32_t iterations, float sigma,
                                                    float tau);
void ZQFilter_ShampooFillHoles_Release(ZQFilter_ShampooFillHoles_Handle handle);

// `depth` and `mask` may be null when only ZQFilter_Shampoo_Filter_Adaptive_Sigma_SIMD is used.
void ZQFilter_ShampooFillHoles2_Initialize(ZQFilter_ShampooFillHoles2_Handle* handleOut, std::uint32_t width,
                                           std::uint32_t height, std::int16_t* depth,
                                           const std::uint8_t* mask, float* sigmaX, float* sigmaY,
                                           float* data, float* weight, float* result);
// Fills data, weight and the step maps from the depth map and the mask (background pixels couple only
// with background pixels, the others only with non-background ones), runs the adaptive filter and writes
// every pixel back in millimetres. Returns 1 without changing anything unless `data`, `result` and
// `weight` are 16-byte aligned and the record has a depth map and a mask, else 0.
std::uint32_t ZQFilter_ShampooFillHoles2_Filter_SIMD(ZQFilter_ShampooFillHoles2_Handle handle,
                                                     float dataWeight, std::uint32_t iterations,
                                                     float sigmaValue, float tau);
// `handle` is a fill-holes-2 handle. Stores `tau`; returns 1 without changing a map unless `data`,
// `result` and `weight` are 16-byte aligned. Uses the per-pixel steps `sigmaX` and `sigmaY`.
std::uint32_t ZQFilter_Shampoo_Filter_Adaptive_Sigma_SIMD(void* handle, float tau, std::uint32_t iterations);
void ZQFilter_ShampooFillHoles2_Release(ZQFilter_ShampooFillHoles2_Handle handle);

#pragma GCC visibility pop
