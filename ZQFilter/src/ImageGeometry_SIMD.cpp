// Image geometry, SSE2 forms: transpose and quarter turn through 8 × 8 blocks held in registers.
#include "ZQFilter/AlignedMemory.h"
#include "ZQFilter/ImageGeometry.h"

#include "ImageGeometryScalar.h"
#include "SimdSupport.h"

#include <xmmintrin.h>

#include <cstddef>

using namespace Kestravion::Calc::Simd;

namespace {

// Loads the 8 × 8 block whose first row starts at `block` and returns its columns. The rows are combined
// as they are loaded, which keeps the whole block in registers.
void transposeBlock(const std::int16_t* block, std::size_t width, __m128i (&columns)[8])
{
    const __m128i r0 = load(block), r1 = load(block + width);
    const __m128i r2 = load(block + 2 * width), r3 = load(block + 3 * width);
    const __m128i a0 = _mm_unpacklo_epi16(r0, r1);
    const __m128i a1 = _mm_unpackhi_epi16(r0, r1);
    const __m128i a2 = _mm_unpacklo_epi16(r2, r3);
    const __m128i a3 = _mm_unpackhi_epi16(r2, r3);
    const __m128i b0 = _mm_unpacklo_epi32(a0, a2);
    const __m128i b1 = _mm_unpackhi_epi32(a0, a2);
    const __m128i b2 = _mm_unpacklo_epi32(a1, a3);
    const __m128i b3 = _mm_unpackhi_epi32(a1, a3);
    const __m128i r4 = load(block + 4 * width), r5 = load(block + 5 * width);
    const __m128i r6 = load(block + 6 * width), r7 = load(block + 7 * width);
    const __m128i a4 = _mm_unpacklo_epi16(r4, r5);
    const __m128i a5 = _mm_unpackhi_epi16(r4, r5);
    const __m128i a6 = _mm_unpacklo_epi16(r6, r7);
    const __m128i a7 = _mm_unpackhi_epi16(r6, r7);
    const __m128i b4 = _mm_unpacklo_epi32(a4, a6);
    const __m128i b5 = _mm_unpackhi_epi32(a4, a6);
    const __m128i b6 = _mm_unpacklo_epi32(a5, a7);
    const __m128i b7 = _mm_unpackhi_epi32(a5, a7);
    columns[0] = _mm_unpacklo_epi64(b0, b4);
    columns[1] = _mm_unpackhi_epi64(b0, b4);
    columns[2] = _mm_unpacklo_epi64(b1, b5);
    columns[3] = _mm_unpackhi_epi64(b1, b5);
    columns[4] = _mm_unpacklo_epi64(b2, b6);
    columns[5] = _mm_unpackhi_epi64(b2, b6);
    columns[6] = _mm_unpacklo_epi64(b3, b7);
    columns[7] = _mm_unpackhi_epi64(b3, b7);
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
