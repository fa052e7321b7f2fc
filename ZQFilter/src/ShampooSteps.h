// The per-pixel arithmetic of the Shampoo filter and its front ends, shared by the scalar sweep and the
// scalar pixels of the vector sweep so that both give the same bits.
#pragma once

#include "ZQFilter/ShampooData.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace Kestravion::Calc::Shampoo {

// Mask classes of the fill-holes front ends.
constexpr std::uint8_t measuredClass = 1;
constexpr std::uint8_t backgroundClass = 2;
constexpr std::uint8_t fillClass = 3;
constexpr float backgroundMetres = 2.5f;
constexpr float metresPerMillimetre = 0.001f;
constexpr float millimetresPerMetre = 1000.0f;

// result = data; data = data × (weight × tau); weight = 1 / (weight × tau + 1).
inline void preparePixel(ShampooData& state, std::size_t i)
{
    const float scaled = state.weight[i] * state.tau;
    state.result[i] = state.data[i];
    state.data[i] = state.data[i] * scaled;
    state.weight[i] = 1.0f / (scaled + 1.0f);
}

// Position of a pixel on the border of the map: a gradient or divergence term that would leave the map is
// 0 (and the same +0 as the vector sweep uses, so both round alike).
struct Border
{
    bool firstColumn;
    bool lastColumn;
    bool firstRow;
    bool lastRow;
};

// One iteration at pixel i: the dual update, then the primal update. The dual update reads only values of
// u that this iteration has not yet updated, so a raster sweep equals updating all duals first.
inline void updatePixel(ShampooData& state, std::size_t i, std::size_t width, float stepX, float stepY,
                        const Border& border)
{
    float* u = state.result;
    const float gx = border.lastColumn ? 0.0f : u[i + 1] - u[i];
    const float gy = border.lastRow ? 0.0f : u[i + width] - u[i];
    const float px = state.dualX[i] + stepX * gx;
    const float py = state.dualY[i] + stepY * gy;
    const float norm = std::max(std::fabs(px) + std::fabs(py), 1.0f);
    const float dx = px / norm;
    const float dy = py / norm;
    state.dualX[i] = dx;
    state.dualY[i] = dy;
    const float left = border.firstColumn ? 0.0f : state.dualX[i - 1];
    const float up = border.firstRow ? 0.0f : state.dualY[i - width];
    const float divergence = ((dx - left) + dy) - up;
    u[i] = ((divergence * state.tau + u[i]) + state.data[i]) * state.weight[i];
}

// Data and weight of one pixel of the first fill-holes front end, by class.
inline void fillHolesInputs(ShampooData& state, std::size_t i, float weightMeasured, float weightBackground,
                            float weightOther)
{
    const std::uint8_t pixelClass = state.mask[i];
    const float metres = float(state.depth[i]) * metresPerMillimetre;
    state.data[i] = pixelClass == backgroundClass ? backgroundMetres : metres;
    state.weight[i] = pixelClass == measuredClass     ? weightMeasured
                      : pixelClass == backgroundClass ? weightBackground
                                                      : weightOther;
}

inline bool writtenBackByFillHoles(std::uint8_t pixelClass)
{
    return pixelClass == measuredClass || pixelClass == fillClass;
}

// Metres to millimetres truncated towards zero and kept to 16 bits, as the vector conversion does: a value
// outside the 32-bit range, or not a number, becomes INT32_MIN, whose low 16 bits are 0.
inline std::int16_t toMillimetres(float metres)
{
    const float millimetres = metres * millimetresPerMetre;
    if (!(millimetres > -2147483904.0f && millimetres < 2147483648.0f))
        return 0;
    return std::int16_t(std::int32_t(millimetres));
}

} // namespace Kestravion::Calc::Shampoo
