// Image geometry, SSE2 forms: transpose and quarter turn through 8 × 8 blocks held in registers.
#include "ZQFilter/AlignedMemory.h"
#include "ZQFilter/ImageGeometry.h"

#include "EPAR1VectorSteps.h"
#include "ImageGeometryScalar.h"
#include "SimdSupport.h"

#include <xmmintrin.h>

#include <cstddef>

using namespace Kestravion::Calc::Simd;

namespace {

// Loads the 8 × 8 block whose first row starts at `block` and returns its columns, in registers.
void transposeBlock(const std::int16_t* block, std::size_t width, __m128i (&columns)[8])
{
    for (std::size_t k = 0; k < 8; ++k)
        columns[k] = load(block + k * width);
    Kestravion::Calc::EPAR1Vector::transpose8x8(columns);
}

// Walks the map in strips of eight rows, from the top, and blocks of eight columns, from the left, and
// hands each block's columns to `storeColumns(columns, firstColumn, firstRow)`.
template <typename StoreColumns>
void forEachBlock(const std::int16_t* src, std::size_t width, std::size_t height, StoreColumns storeColumns)
{
    for (std::size_t y = 0; y < height; y += 8) {
        const std::int16_t* strip = src + y * width;
        for (std::size_t k = 0; k < 8; ++k)
            _mm_prefetch(reinterpret_cast<const char*>(strip + k * width), _MM_HINT_NTA);
        for (std::size_t x = 0; x < width; x += 8) {
            __m128i columns[8];
            transposeBlock(strip + x, width, columns);
            storeColumns(columns, x, y);
        }
    }
}

bool fitsBlocks(std::uint32_t width, std::uint32_t height)
{
    return width % 8 == 0 && height % 8 == 0;
}

} // namespace

std::uint32_t ZQFilter_FlipImage(const std::int16_t* src, std::uint32_t width, std::uint32_t height,
                                 std::int16_t* dst)
{
    if (!ZQFilter_is_aligned(src, 16) || !ZQFilter_is_aligned(dst, 16))
        return 1;
    if (!fitsBlocks(width, height)) {
        Kestravion::Calc::transposeScalar(src, width, height, dst);
        return 0;
    }
    const std::size_t h = height;
    forEachBlock(src, width, height, [dst, h](const __m128i(&columns)[8], std::size_t x, std::size_t y) {
        for (std::size_t k = 0; k < 8; ++k)
            store(dst + (x + k) * h + y, columns[k]);
    });
    return 0;
}

std::uint32_t ZQFilter_Rotate90CWImage(const std::int16_t* src, std::uint32_t width, std::uint32_t height,
                                       std::int16_t* dst)
{
    if (!ZQFilter_is_aligned(src, 16) || !ZQFilter_is_aligned(dst, 16))
        return 1;
    if (!fitsBlocks(width, height)) {
        Kestravion::Calc::rotateScalar(src, width, height, dst);
        return 0;
    }
    // Input column x becomes output row width − 1 − x.
    const std::size_t w = width;
    const std::size_t h = height;
    forEachBlock(src, width, height, [dst, w, h](const __m128i(&columns)[8], std::size_t x, std::size_t y) {
        for (std::size_t k = 0; k < 8; ++k)
            store(dst + (w - 1 - x - k) * h + y, columns[k]);
    });
    return 0;
}
