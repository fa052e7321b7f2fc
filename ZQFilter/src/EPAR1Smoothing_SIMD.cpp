// EPAR1 smoothing, SSE2 twin: eight columns a step; the fast kernel recurses in 16-bit lanes, the
// full-range kernel in 32-bit lanes.
#include "ZQFilter/AlignedMemory.h"
#include "ZQFilter/EPAR1Smoothing.h"

#include "SimdSupport.h"

#include <cstddef>
#include <cstring>

using namespace Kestravion::Calc::Simd;

namespace {

struct Recursion
{
    std::int16_t numNew;
    std::int16_t numPrev;
    std::int16_t shift;
};

// (numNew × x + numPrev × previous) >> shift with 16-bit products and sums that wrap.
class WrappingRecursion
{
public:
    explicit WrappingRecursion(const Recursion& coefficients)
        : m_numNew(_mm_set1_epi16(coefficients.numNew))
        , m_numPrev(_mm_set1_epi16(coefficients.numPrev))
        , m_shift(_mm_cvtsi32_si128(coefficients.shift))
    {}

    __m128i operator()(__m128i x, __m128i previous) const
    {
        return _mm_sra_epi16(
                _mm_add_epi16(_mm_mullo_epi16(m_numNew, x), _mm_mullo_epi16(m_numPrev, previous)), m_shift);
    }

private:
    __m128i m_numNew;
    __m128i m_numPrev;
    __m128i m_shift;
};

// (numNew × x + numPrev × previous) >> shift in 32-bit lanes, saturated to 16 bits.
class FullRangeRecursion
{
public:
    explicit FullRangeRecursion(const Recursion& coefficients)
        : m_coefficients(
                  _mm_set1_epi32(std::int32_t(std::uint32_t(std::uint16_t(coefficients.numPrev)) << 16 |
                                              std::uint16_t(coefficients.numNew))))
        , m_shift(_mm_cvtsi32_si128(coefficients.shift))
    {}

    __m128i operator()(__m128i x, __m128i previous) const
    {
        const __m128i low = _mm_madd_epi16(_mm_unpacklo_epi16(x, previous), m_coefficients);
        const __m128i high = _mm_madd_epi16(_mm_unpackhi_epi16(x, previous), m_coefficients);
        return _mm_packs_epi32(_mm_sra_epi32(low, m_shift), _mm_sra_epi32(high, m_shift));
    }

private:
    __m128i m_coefficients;
    __m128i m_shift;
};

// Quotients of four 32-bit lanes truncated towards zero. In double precision the quotient of two 32-bit
// integers never crosses an integer by rounding, so this equals integer division; single precision
// does not (it turned the invalid value 32001 into 32000 for some thresholds).
[[gnu::always_inline]] inline __m128i divideTruncating(__m128i numerator, __m128i denominator)
{
    const __m128d low = _mm_div_pd(_mm_cvtepi32_pd(numerator), _mm_cvtepi32_pd(denominator));
    const __m128d high = _mm_div_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(numerator, 0x0E)),
                                    _mm_cvtepi32_pd(_mm_shuffle_epi32(denominator, 0x0E)));
    return _mm_unpacklo_epi64(_mm_cvttpd_epi32(low), _mm_cvttpd_epi32(high));
}

// ((backwardDelta + 1) × forward + (forwardDelta + 1) × backward) / (forwardDelta + backwardDelta + 2)
// in 32-bit lanes, saturated to 16 bits. Inlined, so that its constants stay in registers across the loop.
[[gnu::always_inline]] inline __m128i combine(__m128i forward, __m128i forwardDelta, __m128i backward,
                                              __m128i backwardDelta)
{
    const __m128i ones = _mm_set1_epi16(1);
    const __m128i two = _mm_set1_epi32(2);
    const __m128i deltasLow = _mm_unpacklo_epi16(backwardDelta, forwardDelta);
    const __m128i deltasHigh = _mm_unpackhi_epi16(backwardDelta, forwardDelta);
    const __m128i valuesLow = _mm_unpacklo_epi16(forward, backward);
    const __m128i valuesHigh = _mm_unpackhi_epi16(forward, backward);
    const __m128i numeratorLow =
            _mm_add_epi32(_mm_madd_epi16(deltasLow, valuesLow), _mm_madd_epi16(valuesLow, ones));
    const __m128i numeratorHigh =
            _mm_add_epi32(_mm_madd_epi16(deltasHigh, valuesHigh), _mm_madd_epi16(valuesHigh, ones));
    const __m128i denominatorLow = _mm_add_epi32(_mm_madd_epi16(deltasLow, ones), two);
    const __m128i denominatorHigh = _mm_add_epi32(_mm_madd_epi16(deltasHigh, ones), two);
    return _mm_packs_epi32(divideTruncating(numeratorLow, denominatorLow),
                           divideTruncating(numeratorHigh, denominatorHigh));
}

// One recursion step of eight pixels of a column from their neighbours' state (above going down, below
// going up); a pixel whose neighbour's input or its own is invalid restarts from itself with change g.
template <typename RecursionKind>
[[gnu::always_inline]] inline void recurseStep(__m128i v, __m128i neighbour, __m128i neighbourValue,
                                               __m128i neighbourDelta, __m128i g, const RecursionKind& values,
                                               const RecursionKind& deltas, __m128i& value, __m128i& delta)
{
    const __m128i valid = _mm_and_si128(_mm_cmplt_epi16(v, g), _mm_cmplt_epi16(neighbour, g));
    const __m128i change = absolute16(_mm_sub_epi16(v, neighbourValue));
    value = select(valid, values(v, neighbourValue), v);
    delta = select(valid, deltas(change, neighbourDelta), g);
}

template <typename RecursionKind>
void smoothColumns(const std::int16_t* src, std::size_t width, std::size_t height,
                   std::int16_t rangeThreshold, const Recursion& valueCoefficients,
                   const Recursion& deltaCoefficients, std::int16_t* valueState, std::int16_t* deltaState,
                   std::int16_t* dst)
{
    if (width == 0 || height == 0)
        return;
    // Below 0 the divisor of the combination can be 0, and no depth is valid there anyway: the map passes
    // through unchanged, as the scalar twin does.
    if (rangeThreshold < 0) {
        if (dst != src)
            std::memcpy(dst, src, width * height * sizeof *dst);
        return;
    }
    const RecursionKind values(valueCoefficients);
    const RecursionKind deltas(deltaCoefficients);
    const __m128i g = _mm_set1_epi16(rangeThreshold);
    const std::size_t lastRow = width * (height - 1);

    // Every input is loaded when its pixels are processed, after earlier stores, because `src` may be
    // `valueState` or `dst`.
    for (std::size_t i = 0; i < width; i += 8) {
        store(valueState + i, load(src + i));
        store(deltaState + i, g);
    }
    for (std::size_t i = width; i < lastRow + width; i += 8) {
        __m128i value, delta;
        recurseStep(load(src + i), load(src + i - width), load(valueState + i - width),
                    load(deltaState + i - width), g, values, deltas, value, delta);
        store(valueState + i, value);
        store(deltaState + i, delta);
    }

    for (std::size_t i = lastRow; i < lastRow + width; i += 8) {
        const __m128i forward = load(valueState + i);
        const __m128i forwardDelta = load(deltaState + i);
        const __m128i v = load(src + i);
        store(dst + i, combine(forward, forwardDelta, v, g));
        store(valueState + i, v);
        store(deltaState + i, g);
    }
    for (std::size_t i = lastRow; i > 0;) {
        i -= 8;
        __m128i backward, backwardDelta;
        recurseStep(load(src + i), load(src + i + width), load(valueState + i + width),
                    load(deltaState + i + width), g, values, deltas, backward, backwardDelta);
        store(dst + i, combine(load(valueState + i), load(deltaState + i), backward, backwardDelta));
        store(valueState + i, backward);
        store(deltaState + i, backwardDelta);
    }
}

} // namespace

std::uint32_t ZQFilter_EPAR1_VerticalSmoothing_SIMD_fast(const std::int16_t* src, std::uint32_t width,
                                                         std::uint32_t height, std::int16_t rangeThreshold,
                                                         std::int16_t numNew, std::int16_t numPrev,
                                                         std::int16_t shift, std::int16_t deltaNumNew,
                                                         std::int16_t deltaNumPrev, std::int16_t deltaShift,
                                                         std::int16_t* valueState, std::int16_t* deltaState,
                                                         std::int16_t* dst)
{
    smoothColumns<WrappingRecursion>(src, width, height, rangeThreshold, {numNew, numPrev, shift},
                                     {deltaNumNew, deltaNumPrev, deltaShift}, valueState, deltaState, dst);
    return 0;
}

std::uint32_t ZQFilter_EPAR1_VerticalSmoothing_SIMD_full_range(
        const std::int16_t* src, std::uint32_t width, std::uint32_t height, std::int16_t rangeThreshold,
        std::int16_t numNew, std::int16_t numPrev, std::int16_t shift, std::int16_t deltaNumNew,
        std::int16_t deltaNumPrev, std::int16_t deltaShift, std::int16_t* valueState,
        std::int16_t* deltaState, std::int16_t* dst)
{
    smoothColumns<FullRangeRecursion>(src, width, height, rangeThreshold, {numNew, numPrev, shift},
                                      {deltaNumNew, deltaNumPrev, deltaShift}, valueState, deltaState, dst);
    return 0;
}

std::uint32_t ZQFilter_EPAR1_VerticalSmoothing_SIMD(const std::int16_t* src, std::uint32_t width,
                                                    std::uint32_t height, std::int16_t rangeThreshold,
                                                    std::int16_t numNew, std::int16_t numPrev,
                                                    std::int16_t shift, std::int16_t deltaNumNew,
                                                    std::int16_t deltaNumPrev, std::int16_t deltaShift,
                                                    std::int16_t* valueState, std::int16_t* deltaState,
                                                    std::int16_t* dst)
{
    if (!ZQFilter_is_aligned(src, 16) || !ZQFilter_is_aligned(valueState, 16) ||
        !ZQFilter_is_aligned(deltaState, 16) || !ZQFilter_is_aligned(dst, 16) || width % 8 != 0)
        return 1;
    // With values below the threshold no 16-bit recursion can then exceed 32767. A shift count outside
    // 0 ... 15 guarantees nothing.
    const auto limit = [](std::int16_t count) { return count < 0 || count > 15 ? 0 : 32767 >> count; };
    const bool fits16 = rangeThreshold <= limit(shift) && rangeThreshold <= limit(deltaShift);
    auto kernel = fits16 ? ZQFilter_EPAR1_VerticalSmoothing_SIMD_fast
                         : ZQFilter_EPAR1_VerticalSmoothing_SIMD_full_range;
    return kernel(src, width, height, rangeThreshold, numNew, numPrev, shift, deltaNumNew, deltaNumPrev,
                  deltaShift, valueState, deltaState, dst);
}
