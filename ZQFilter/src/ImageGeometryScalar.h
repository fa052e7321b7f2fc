// Scalar paths of the transpose and the quarter turn, taken for sizes the 8 × 8 block paths cannot cover.
#pragma once

#include <cstdint>

namespace Kestravion::Calc {

// dst[x × height + y] = src[y × width + x], writing `dst` sequentially.
void transposeScalar(const std::int16_t* src, std::uint32_t width, std::uint32_t height, std::int16_t* dst);

// dst[r × height + c] = src[c × width + (width − 1 − r)], writing `dst` sequentially.
void rotateScalar(const std::int16_t* src, std::uint32_t width, std::uint32_t height, std::int16_t* dst);

} // namespace Kestravion::Calc
