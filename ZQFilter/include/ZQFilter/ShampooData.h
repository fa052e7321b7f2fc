// The state record of the Shampoo filter and of its hole-filling front ends, and their handle types.
#pragma once

#include <cstdint>

// libKestravion exports what is declared here, and nothing else of the library.
#pragma GCC visibility push(default)

// One record per filter handle. It owns only the dual maps; every other map is borrowed from the caller,
// who keeps it alive and in place until the record is released. A record and its maps are used by one
// thread at a time.
class ShampooData
{
public:
    // Allocates both dual maps (16-byte aligned) and zeroes them; either stays null when memory is short.
    ShampooData(std::int32_t width, std::int32_t height);
    virtual ~ShampooData();
    ShampooData(const ShampooData&) = delete;
    ShampooData& operator=(const ShampooData&) = delete;

    // Primal step: multiplies the divergence and the weights.
    float tau = 0.0f;
    // Dual step of the plain filter: multiplies the gradient.
    float sigma = 0.0f;
    // Horizontal and vertical components of the dual variable, width × height values each (owned).
    float* dualX = nullptr;
    float* dualY = nullptr;
    // The data term; a filter call overwrites it with the prepared data.
    float* data = nullptr;
    // The per-pixel data weight; a filter call overwrites it with the prepared factor.
    float* weight = nullptr;
    // Receives the filtered map.
    float* result = nullptr;
    // Per-pixel dual steps towards the right neighbour and towards the neighbour below (fill-holes 2).
    float* sigmaX = nullptr;
    float* sigmaY = nullptr;
    // Depth map in millimetres and class mask (fill-holes front ends).
    std::int16_t* depth = nullptr;
    const std::uint8_t* mask = nullptr;
    std::int32_t width;
    std::int32_t height;
};

using ZQFilter_Shampoo_Handle = ShampooData*;
using ZQFilter_ShampooFillHoles_Handle = ShampooData*;
using ZQFilter_ShampooFillHoles2_Handle = ShampooData*;

#pragma GCC visibility pop
