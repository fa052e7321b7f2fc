// Image geometry, scalar forms: the border overwrite and the scalar paths of the transpose and turn.
#include "ZQFilter/ImageGeometry.h"

#include "ImageGeometryScalar.h"

#include <algorithm>
#include <cstddef>

namespace Kestravion::Calc {

// Works on row-major 16-bit maps with plain loops. The transpose and the quarter turn read one
// source column for each output row, so dst fills without gaps and must not overlap src. The
// border overwrite works in place.
void transposeScalar(const std::int16_t* src, std::uint32_t width, std::uint32_t height, std::int16_t* dst)
{
    for (std::size_t x = 0; x < width; ++x) {
        for (std::size_t y = 0; y < height; ++y)
            *dst++ = src[y * width + x];
    }
}

void rotateScalar(const std::int16_t* src, std::uint32_t width, std::uint32_t height, std::int16_t* dst)
{
    for (std::size_t r = 0; r < width; ++r) {
        // For width 3, output row 0 reads source column 2 and output row 2 reads column 0.
        const std::int16_t* column = src + (width - 1 - r);
        for (std::size_t c = 0; c < height; ++c)
            *dst++ = column[c * width];
    }
}

} // namespace Kestravion::Calc

void ZQFilter_RemoveEdgePixels(std::int16_t* image, std::uint32_t width, std::uint32_t height,
                               std::int16_t value)
{
    // At height 0, height - 1 would wrap and the second fill would land far outside the map.
    if (width == 0 || height == 0)
        return;
    const std::size_t w = width;
    std::fill_n(image, w, value);
    std::fill_n(image + (height - 1) * w, w, value);
    for (std::size_t row = 0; row < height * w; row += w) {
        image[row] = value;
        image[row + w - 1] = value;
    }
}
