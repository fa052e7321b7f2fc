// The tap and confidence-tap filters, SSE2 twins: eight pixels a step in 16-bit lanes.
#include "ZQFilter/AlignedMemory.h"
#include "ZQFilter/TapFilter.h"

#include "SimdSupport.h"
#include "TapFilterData.h"

#include <cstddef>
#include <cstring>

using namespace Kestravion::Calc::Simd;

namespace {

// blend() for eight pixels in 16-bit lanes. (prev × (32768 − w) + cur × w) >> 15 equals
// prev + (((cur − prev) × w) >> 15), since prev × 32768 is a multiple of 32768. Wherever a pixel blends,
// its change is below a threshold of at most 32767 and w = gain × change is below 32768, so the change, w
// and the result fit 16 bits; the 32-bit product is taken apart as its high half doubled plus bit 15 of
// its low half.
__m128i blend(__m128i current, __m128i previous, __m128i maxDelta, __m128i gain)
{
    // The change as an unsigned 16-bit magnitude; one of 32768 or more never blends.
    const __m128i change = _mm_sub_epi16(_mm_max_epi16(current, previous), _mm_min_epi16(current, previous));
    const __m128i blends = _mm_andnot_si128(_mm_srai_epi16(change, 15), _mm_cmplt_epi16(change, maxDelta));
    const __m128i weight = _mm_mullo_epi16(change, gain);
    const __m128i difference = _mm_sub_epi16(current, previous);
    const __m128i high = _mm_mulhi_epi16(difference, weight);
    const __m128i low = _mm_mullo_epi16(difference, weight);
    const __m128i step = _mm_or_si128(_mm_slli_epi16(high, 1), _mm_srli_epi16(low, 15));
    return select(blends, _mm_add_epi16(previous, step), current);
}

std::int32_t entryBits(const NoiseTableEntry* table, std::int32_t index)
{
    std::int32_t bits;
    std::memcpy(&bits, table + index, sizeof bits);
    return bits;
}

} // namespace

std::uint32_t ZQFilter_TapFilter_SIMD(ZQFilter_TapFilter_Handle handle, std::int16_t maxDeltaDepth,
                                      std::int16_t* output)
{
    const std::size_t count = std::size_t(handle->width) * std::size_t(handle->height);
    if (count % 8 != 0)
        return 1;
    if (maxDeltaDepth <= 0)
        return 0;
    const __m128i maxDelta = _mm_set1_epi16(maxDeltaDepth);
    const __m128i gain = _mm_set1_epi16(std::int16_t(32768 / maxDeltaDepth));
    // The caller's maps are read and written unaligned, which costs nothing when they are aligned; the
    // previous output is stored in the same pass rather than copied afterwards.
    for (std::size_t i = 0; i < count; i += 8) {
        const __m128i out =
                blend(loadUnaligned(handle->input + i), load(handle->previous + i), maxDelta, gain);
        storeUnaligned(output + i, out);
        store(handle->previous + i, out);
    }
    return 0;
}

std::uint32_t ZQFilter_ConfidenceTapFilter_SIMD(ZQFilter_ConfidenceTapFilter_Handle handle,
                                                std::int16_t* output)
{
    const std::size_t count = std::size_t(handle->width) * std::size_t(handle->height);
    if (!ZQFilter_is_aligned(handle->confidence, 16) || !ZQFilter_is_aligned(handle->input, 16) ||
        !ZQFilter_is_aligned(output, 16) || count % 8 != 0)
        return 1;
    const NoiseTableEntry* table = handle->noiseTable.data();
    const __m128i zero = _mm_setzero_si128();
    for (std::size_t i = 0; i < count; i += 8) {
        // Negative confidences read entry 0, as in the scalar twin.
        const __m128i index = _mm_max_epi16(load(handle->confidence + i), zero);
        const __m128i entriesLow = _mm_setr_epi32(
                entryBits(table, _mm_extract_epi16(index, 0)), entryBits(table, _mm_extract_epi16(index, 1)),
                entryBits(table, _mm_extract_epi16(index, 2)), entryBits(table, _mm_extract_epi16(index, 3)));
        const __m128i entriesHigh = _mm_setr_epi32(
                entryBits(table, _mm_extract_epi16(index, 4)), entryBits(table, _mm_extract_epi16(index, 5)),
                entryBits(table, _mm_extract_epi16(index, 6)), entryBits(table, _mm_extract_epi16(index, 7)));
        // Entries are {maxDelta, gain} pairs: gather the thresholds into one vector and the gains into
        // another.
        const __m128i pairedLow = _mm_shuffle_epi32(
                _mm_shufflehi_epi16(_mm_shufflelo_epi16(entriesLow, _MM_SHUFFLE(3, 1, 2, 0)),
                                    _MM_SHUFFLE(3, 1, 2, 0)),
                _MM_SHUFFLE(3, 1, 2, 0));
        const __m128i pairedHigh = _mm_shuffle_epi32(
                _mm_shufflehi_epi16(_mm_shufflelo_epi16(entriesHigh, _MM_SHUFFLE(3, 1, 2, 0)),
                                    _MM_SHUFFLE(3, 1, 2, 0)),
                _MM_SHUFFLE(3, 1, 2, 0));
        const __m128i maxDelta = _mm_unpacklo_epi64(pairedLow, pairedHigh);
        const __m128i gain = _mm_unpackhi_epi64(pairedLow, pairedHigh);
        const __m128i out = blend(load(handle->input + i), load(handle->previous + i), maxDelta, gain);
        store(output + i, out);
        store(handle->previous + i, out);
    }
    return 0;
}
