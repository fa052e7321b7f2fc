// The vector steps of the EPAR1 smoother that the filter library's SSE2 twin and the depth processors' row
// pass share, so that both give the same bits: the two recursions, the combination of the two directions and
// the 8 x 8 word transpose.
#pragma once

#include <emmintrin.h>

#include <cstdint>

// Internal linkage: each file that includes this compiles its own copy with its own instruction set, so the
// linker never hands one level's instructions to another.
namespace Kestravion::Calc::EPAR1Vector {
namespace {

// (numNew × x + numPrev × previous) >> shift with 16-bit products and sums that wrap.
class WrappingRecursion
{
public:
    WrappingRecursion(std::int16_t numNew, std::int16_t numPrev, std::int16_t shift)
        : m_numNew(_mm_set1_epi16(numNew))
        , m_numPrev(_mm_set1_epi16(numPrev))
        , m_shift(_mm_cvtsi32_si128(shift))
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
    FullRangeRecursion(std::int16_t numNew, std::int16_t numPrev, std::int16_t shift)
        : m_coefficients(_mm_set1_epi32(
                  std::int32_t(std::uint32_t(std::uint16_t(numPrev)) << 16 | std::uint16_t(numNew))))
        , m_shift(_mm_cvtsi32_si128(shift))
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

// With values below the threshold no 16-bit recursion can exceed 32767: the wrapping recursion then serves.
// A shift count outside 0 ... 15 guarantees nothing.
inline bool fitsSixteenBits(std::int16_t rangeThreshold, std::int16_t shift, std::int16_t deltaShift)
{
    const auto limit = [](std::int16_t count) { return count < 0 || count > 15 ? 0 : 32767 >> count; };
    return rangeThreshold <= limit(shift) && rangeThreshold <= limit(deltaShift);
}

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

// The rows of an 8 × 8 block of words become its columns, in place.
[[gnu::always_inline]] inline void transpose8x8(__m128i (&r)[8])
{
    const __m128i a0 = _mm_unpacklo_epi16(r[0], r[1]), a1 = _mm_unpackhi_epi16(r[0], r[1]);
    const __m128i a2 = _mm_unpacklo_epi16(r[2], r[3]), a3 = _mm_unpackhi_epi16(r[2], r[3]);
    const __m128i a4 = _mm_unpacklo_epi16(r[4], r[5]), a5 = _mm_unpackhi_epi16(r[4], r[5]);
    const __m128i a6 = _mm_unpacklo_epi16(r[6], r[7]), a7 = _mm_unpackhi_epi16(r[6], r[7]);
    const __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
    const __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
    const __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
    const __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
    r[0] = _mm_unpacklo_epi64(b0, b4);
    r[1] = _mm_unpackhi_epi64(b0, b4);
    r[2] = _mm_unpacklo_epi64(b1, b5);
    r[3] = _mm_unpackhi_epi64(b1, b5);
    r[4] = _mm_unpacklo_epi64(b2, b6);
    r[5] = _mm_unpackhi_epi64(b2, b6);
    r[6] = _mm_unpacklo_epi64(b3, b7);
    r[7] = _mm_unpackhi_epi64(b3, b7);
}

} // namespace
} // namespace Kestravion::Calc::EPAR1Vector
