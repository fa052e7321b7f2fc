// The YUYV to blue-green-red conversion through integer tables.
#include "render/YuyvConversion.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Sums reaching the clamp, shifted by 8, stay within -277..534; the table covers -280..539.
constexpr int ClampOffset = 280;
constexpr int ClampSize = 820;

struct YuvTables
{
    std::int32_t luma[256];
    std::int32_t redFromV[256];
    std::int32_t greenFromU[256];
    std::int32_t greenFromV[256];
    std::int32_t blueFromU[256];
    // One copy per output channel, as the conversion reads them.
    unsigned char clamp[3][ClampSize];
};

YuvTables tables;

#if defined(__SSE2__)

// The tables' sums for eight pixels of one 16-byte load, shifted by 8 and saturated to 16 bits (they stay
// within -277..534, so nothing saturates there): the same 32-bit integer arithmetic, four lanes at a time.
struct EightPixels
{
    __m128i blue, green, red;
};

// Signed 16 x 16 bit products widened to 32 bits: the low four lanes' and the high four lanes'.
inline void widenedProducts(__m128i a, __m128i b, __m128i& low, __m128i& high)
{
    const __m128i lowHalves = _mm_mullo_epi16(a, b);
    const __m128i highHalves = _mm_mulhi_epi16(a, b);
    low = _mm_unpacklo_epi16(lowHalves, highHalves);
    high = _mm_unpackhi_epi16(lowHalves, highHalves);
}

inline EightPixels convertEight(__m128i source)
{
    const __m128i lowBytes = _mm_set1_epi16(0xFF);
    // Y0..Y7 less 16, and U0 V0 .. U3 V3 less 128, as 16-bit lanes.
    const __m128i luma = _mm_sub_epi16(_mm_and_si128(source, lowBytes), _mm_set1_epi16(16));
    const __m128i chroma = _mm_sub_epi16(_mm_srli_epi16(source, 8), _mm_set1_epi16(128));
    __m128i lumaLow, lumaHigh;
    widenedProducts(luma, _mm_set1_epi16(298), lumaLow, lumaHigh);
    const __m128i rounding = _mm_set1_epi32(128);
    lumaLow = _mm_add_epi32(lumaLow, rounding);
    lumaHigh = _mm_add_epi32(lumaHigh, rounding);
    // One term a group (pairs of U and V times their factors), repeated for its two pixels.
    const auto channel = [&](short fromU, short fromV) {
        const __m128i term =
                _mm_madd_epi16(chroma, _mm_set_epi16(fromV, fromU, fromV, fromU, fromV, fromU, fromV, fromU));
        const __m128i low = _mm_srai_epi32(_mm_add_epi32(lumaLow, _mm_unpacklo_epi32(term, term)), 8);
        const __m128i high = _mm_srai_epi32(_mm_add_epi32(lumaHigh, _mm_unpackhi_epi32(term, term)), 8);
        return _mm_packs_epi32(low, high);
    };
    return {channel(516, 0), channel(-100, -208), channel(0, 409)};
}

// Four pixels of blue, green, red and a zero byte each, written as their first three bytes.
inline void storeFourPixels(unsigned char* destination, __m128i words)
{
    // Each 64-bit half: the second pixel moved down a byte next to the first; then the upper half's six
    // bytes moved down next to the lower half's.
    const __m128i firstOfPair = _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF);
    const __m128i pairs = _mm_or_si128(_mm_and_si128(words, firstOfPair),
                                       _mm_srli_epi64(_mm_andnot_si128(firstOfPair, words), 8));
    const __m128i lowHalf = _mm_set_epi32(0, 0, -1, -1);
    const __m128i packed =
            _mm_or_si128(_mm_and_si128(pairs, lowHalf), _mm_srli_si128(_mm_andnot_si128(lowHalf, pairs), 2));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(destination), packed);
    const int last = _mm_cvtsi128_si32(_mm_srli_si128(packed, 8));
    std::memcpy(destination + 8, &last, 4);
}

// Sixteen pixels from 32 source bytes into 48 destination bytes.
inline void convertSixteen(unsigned char* destination, const unsigned char* source)
{
    const EightPixels first = convertEight(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source)));
    const EightPixels second = convertEight(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 16)));
    // Saturating to unsigned bytes is the clamp to 0..255.
    const __m128i blue = _mm_packus_epi16(first.blue, second.blue);
    const __m128i green = _mm_packus_epi16(first.green, second.green);
    const __m128i red = _mm_packus_epi16(first.red, second.red);
    const __m128i zero = _mm_setzero_si128();
    const __m128i blueGreenLow = _mm_unpacklo_epi8(blue, green);
    const __m128i blueGreenHigh = _mm_unpackhi_epi8(blue, green);
    const __m128i redLow = _mm_unpacklo_epi8(red, zero);
    const __m128i redHigh = _mm_unpackhi_epi8(red, zero);
    storeFourPixels(destination, _mm_unpacklo_epi16(blueGreenLow, redLow));
    storeFourPixels(destination + 12, _mm_unpackhi_epi16(blueGreenLow, redLow));
    storeFourPixels(destination + 24, _mm_unpacklo_epi16(blueGreenHigh, redHigh));
    storeFourPixels(destination + 36, _mm_unpackhi_epi16(blueGreenHigh, redHigh));
}

#endif

} // namespace

void initYuvTables()
{
    for (int i = 0; i < 256; ++i) {
        tables.luma[i] = 298 * (i - 16) + 128;
        tables.redFromV[i] = 409 * (i - 128);
        tables.greenFromU[i] = -100 * (i - 128);
        tables.greenFromV[i] = -208 * (i - 128);
        tables.blueFromU[i] = 516 * (i - 128);
    }
    for (int channel = 0; channel < 3; ++channel) {
        for (int i = 0; i < ClampSize; ++i) {
            const int k = i - ClampOffset;
            tables.clamp[channel][i] = static_cast<unsigned char>(k <= 0 ? 0 : k >= 255 ? 255 : k);
        }
    }
}

void yuyvToBgr(unsigned char* destination, const unsigned char* source, int pixelCount)
{
    int groups = pixelCount / 2;
#if defined(__SSE2__)
    for (; groups >= 8; groups -= 8, source += 32, destination += 48)
        convertSixteen(destination, source);
#endif
    const unsigned char* blueClamp = tables.clamp[0] + ClampOffset;
    const unsigned char* greenClamp = tables.clamp[1] + ClampOffset;
    const unsigned char* redClamp = tables.clamp[2] + ClampOffset;
    for (int g = 0; g < groups; ++g, source += 4) {
        const int u = source[1];
        const int v = source[3];
        const std::int32_t blue = tables.blueFromU[u];
        const std::int32_t green = tables.greenFromU[u] + tables.greenFromV[v];
        const std::int32_t red = tables.redFromV[v];
        for (int half = 0; half < 2; ++half) {
            const std::int32_t luma = tables.luma[source[half * 2]];
            *destination++ = blueClamp[(luma + blue) >> 8];
            *destination++ = greenClamp[(luma + green) >> 8];
            *destination++ = redClamp[(luma + red) >> 8];
        }
    }
}

void copyRgbPixels(unsigned char* destination, const unsigned char* source, int pixelCount)
{
    if (pixelCount > 0)
        std::memcpy(destination, source, static_cast<std::size_t>(pixelCount) * 3);
}
