// AR1 smoothing, SSE2 twin of the vertical smoother: eight columns a step in 16-bit wrap-around lanes.
#include "ZQFilter/AR1Smoothing.h"
#include "ZQFilter/AlignedMemory.h"

#include "SimdSupport.h"
#include "VerticalAR1Steps.h"

#include <cstddef>

using namespace Kestravion::Calc::Simd;
namespace VerticalAR1 = Kestravion::Calc::VerticalAR1;

namespace {

// x − max(x − maxValue, 0) in unsigned saturating arithmetic: maxValue where x exceeds it read as unsigned.
__m128i capVector(__m128i values, __m128i maxValue)
{
    // With maxValue 100, 130 loses its excess of 30 and 70 loses nothing. A lane of -1 reads as
    // 65535, loses 65435 and also becomes 100.
    return _mm_sub_epi16(values, _mm_subs_epu16(values, maxValue));
}

// The logical shift reads the wrapped sum as unsigned, so sums up to 65535 survive. With weights
// 7, 1 and shift 3, two inputs of 8000 sum to 64000 and give 8000; two of 9000 sum to 72000, wrap
// to 6464 and give 808.
__m128i stepVector(__m128i x, __m128i previous, __m128i numNew, __m128i numPrev, __m128i shift)
{
    return _mm_srl_epi16(_mm_add_epi16(_mm_mullo_epi16(numNew, x), _mm_mullo_epi16(numPrev, previous)),
                         shift);
}

// The sum is again read as unsigned: 20000 and 20000 make 40000, negative as a signed word, yet
// the mean is 20000.
__m128i meanVector(__m128i a, __m128i b)
{
    return _mm_srli_epi16(_mm_add_epi16(a, b), 1);
}

} // namespace

// Columns are independent, so eight can advance together, but rows must go strictly in order
// because each step reads the state of the neighbouring row. Scratch holds the full map, as in the
// scalar twin.
std::uint32_t ZQFilter_AR1_VerticalSmoothing_SIMD(const std::int16_t* src, std::uint32_t width,
                                                  std::uint32_t height, std::int16_t maxValue,
                                                  std::int16_t numNew, std::int16_t numPrev,
                                                  std::int16_t shift, std::int16_t* scratch,
                                                  std::int16_t* dst)
{
    // This precedes the size test, so even an empty map returns 1 when a pointer is misaligned;
    // nothing has been written by then.
    if (!ZQFilter_is_aligned(src, 16) || !ZQFilter_is_aligned(scratch, 16) || !ZQFilter_is_aligned(dst, 16))
        return 1;
    if (width == 0 || height == 0)
        return 0;

    const __m128i maxVector = _mm_set1_epi16(maxValue);
    const __m128i numNewVector = _mm_set1_epi16(numNew);
    const __m128i numPrevVector = _mm_set1_epi16(numPrev);
    // The shift instruction takes one count for all lanes from the low 64 bits; a negative count
    // arrives there as a huge one and clears the lanes.
    const __m128i shiftCount = _mm_cvtsi32_si128(shift);
    const std::size_t w = width;
    // A width that is not a multiple of 8 leaves a few columns to the scalar steps, so no row is overrun.
    const std::size_t vectorWidth = w - w % 8;

    for (std::size_t x = 0; x < vectorWidth; x += 8)
        storeUnaligned(scratch + x, capVector(loadUnaligned(src + x), maxVector));
    for (std::size_t x = vectorWidth; x < w; ++x)
        scratch[x] = VerticalAR1::cap(src[x], maxValue);
    for (std::size_t row = w; row < w * height; row += w) {
        // Only the map's start is known to be aligned: at width 10 the second row begins 20 bytes
        // in, hence the unaligned loads and stores.
        for (std::size_t i = row; i < row + vectorWidth; i += 8) {
            const __m128i x = capVector(loadUnaligned(src + i), maxVector);
            storeUnaligned(scratch + i, stepVector(x, loadUnaligned(scratch + i - w), numNewVector,
                                                   numPrevVector, shiftCount));
        }
        for (std::size_t i = row + vectorWidth; i < row + w; ++i)
            scratch[i] = VerticalAR1::step(VerticalAR1::cap(src[i], maxValue), scratch[i - w], numNew,
                                           numPrev, shift);
    }

    const std::size_t lastRow = w * (height - 1);
    for (std::size_t i = lastRow; i < lastRow + vectorWidth; i += 8) {
        const __m128i x = capVector(loadUnaligned(src + i), maxVector);
        storeUnaligned(dst + i, meanVector(loadUnaligned(scratch + i), x));
        // The bottom row has nothing below it, so its capped input is its backward value, kept
        // here for the row above to read.
        storeUnaligned(scratch + i, x);
    }
    for (std::size_t i = lastRow + vectorWidth; i < lastRow + w; ++i) {
        const std::int16_t x = VerticalAR1::cap(src[i], maxValue);
        dst[i] = VerticalAR1::mean(scratch[i], x);
        scratch[i] = x;
    }
    // Subtracting inside the body keeps the unsigned offset from passing below 0; with one row the
    // loop is skipped.
    for (std::size_t row = lastRow; row > 0;) {
        row -= w;
        for (std::size_t i = row; i < row + vectorWidth; i += 8) {
            const __m128i x = capVector(loadUnaligned(src + i), maxVector);
            const __m128i backward =
                    stepVector(x, loadUnaligned(scratch + i + w), numNewVector, numPrevVector, shiftCount);
            storeUnaligned(dst + i, meanVector(loadUnaligned(scratch + i), backward));
            // Must follow the mean, which still needs the forward value held in this slot.
            storeUnaligned(scratch + i, backward);
        }
        for (std::size_t i = row + vectorWidth; i < row + w; ++i) {
            const std::int16_t backward = VerticalAR1::step(VerticalAR1::cap(src[i], maxValue),
                                                            scratch[i + w], numNew, numPrev, shift);
            dst[i] = VerticalAR1::mean(scratch[i], backward);
            scratch[i] = backward;
        }
    }
    return 0;
}
