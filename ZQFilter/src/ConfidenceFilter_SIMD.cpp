// The confidence filter, SSE2 twin: eight pixels a step, the product in single precision.
#include "ZQFilter/AlignedMemory.h"
#include "ZQFilter/ConfidenceFilter.h"

#include "SimdSupport.h"

#include <cstddef>

using namespace Kestravion::Calc::Simd;

std::uint32_t ZQFilter_confidenceFiltering_SIMD(std::int16_t* depth, const std::int16_t* confidence,
                                                std::uint32_t width, std::uint32_t height,
                                                std::int32_t cy2Min, std::int16_t yMax,
                                                std::int16_t sureBadPix, std::int16_t sureGoodPix,
                                                std::int16_t invalidValue)
{
    const std::size_t count = std::size_t(width) * height;
    if (!ZQFilter_is_aligned(depth, 16) || !ZQFilter_is_aligned(confidence, 16) || count % 8 != 0)
        return 1;

    const __m128i maxDepth = _mm_set1_epi16(yMax);
    const __m128i sureBad = _mm_set1_epi16(sureBadPix);
    const __m128i sureGood = _mm_set1_epi16(sureGoodPix);
    const __m128i invalid = _mm_set1_epi16(invalidValue);
    const __m128 limit = _mm_set1_ps(float(cy2Min) * 1000000.0f);
    for (std::size_t i = 0; i < count; i += 8) {
        const __m128i c = load(confidence + i);
        const __m128i d = load(depth + i);
        const __m128i rejected = _mm_or_si128(_mm_cmpgt_epi16(d, maxDepth), _mm_cmplt_epi16(c, sureBad));

        // c × d is exact in 32 bits, so converting it rounds exactly as the product of the converted values.
        const __m128i cdLowHalves = _mm_mullo_epi16(c, d);
        const __m128i cdHighHalves = _mm_mulhi_epi16(c, d);
        const __m128 cdLow = _mm_cvtepi32_ps(_mm_unpacklo_epi16(cdLowHalves, cdHighHalves));
        const __m128 cdHigh = _mm_cvtepi32_ps(_mm_unpackhi_epi16(cdLowHalves, cdHighHalves));
        const __m128 productLow = _mm_mul_ps(cdLow, _mm_cvtepi32_ps(widenLow(d)));
        const __m128 productHigh = _mm_mul_ps(cdHigh, _mm_cvtepi32_ps(widenHigh(d)));
        const __m128i tooDim = _mm_packs_epi32(_mm_castps_si128(_mm_cmplt_ps(productLow, limit)),
                                               _mm_castps_si128(_mm_cmplt_ps(productHigh, limit)));
        // A pixel that already holds the invalid value may be written again: that changes nothing.
        const __m128i weak = _mm_and_si128(_mm_cmplt_epi16(c, sureGood), tooDim);
        store(depth + i, select(_mm_or_si128(rejected, weak), invalid, d));
    }
    return 0;
}
