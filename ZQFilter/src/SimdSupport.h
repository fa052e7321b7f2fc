// Small SSE2 helpers shared by the vector twins of the filter library.
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace Kestravion::Calc::Simd {

// Lanes of `ifTrue` where `mask` is all ones, lanes of `ifFalse` elsewhere.
inline __m128i select(__m128i mask, __m128i ifTrue, __m128i ifFalse)
{
    return _mm_or_si128(_mm_and_si128(mask, ifTrue), _mm_andnot_si128(mask, ifFalse));
}

// The low and high four 16-bit lanes, sign-extended to 32 bits.
inline __m128i widenLow(__m128i values)
{
    return _mm_srai_epi32(_mm_unpacklo_epi16(values, values), 16);
}
inline __m128i widenHigh(__m128i values)
{
    return _mm_srai_epi32(_mm_unpackhi_epi16(values, values), 16);
}

// Absolute value of 16-bit lanes after wrap-around: −32768 stays −32768.
inline __m128i absolute16(__m128i values)
{
    return _mm_max_epi16(values, _mm_sub_epi16(_mm_setzero_si128(), values));
}

// Absolute value of 32-bit lanes.
inline __m128i absolute32(__m128i values)
{
    const __m128i sign = _mm_srai_epi32(values, 31);
    return _mm_sub_epi32(_mm_xor_si128(values, sign), sign);
}

// The low 16 bits of each 32-bit lane, packed into eight 16-bit lanes (truncation, not saturation).
inline __m128i truncateTo16(__m128i low, __m128i high)
{
    return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(low, 16), 16),
                           _mm_srai_epi32(_mm_slli_epi32(high, 16), 16));
}

inline __m128i load(const std::int16_t* address)
{
    return _mm_load_si128(reinterpret_cast<const __m128i*>(address));
}
inline __m128i loadUnaligned(const std::int16_t* address)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(address));
}
inline void store(std::int16_t* address, __m128i values)
{
    _mm_store_si128(reinterpret_cast<__m128i*>(address), values);
}
inline void storeUnaligned(std::int16_t* address, __m128i values)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(address), values);
}

} // namespace Kestravion::Calc::Simd
