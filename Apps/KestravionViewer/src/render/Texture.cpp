// The texture image of a buffer slot and its palette, colour and waveform conversions.
#include "render/Texture.h"

#include "render/DepthPalette.h"
#include "render/YuyvConversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr unsigned char MidGrey = 128;

int powerOfTwoAtLeast(int value)
{
    int power = 1;
    while (power < value)
        power <<= 1;
    return power;
}

float usableRange(float range)
{
    return range >= 0.001f ? range : 0.001f;
}

// The table index of a float: the low 16 bits of its truncation. Values beyond the 32-bit integers (never a
// depth) are held at their ends first, so the conversion stays defined; NaN takes the lower end, index 0.
inline std::uint32_t floatIndex(float value)
{
    constexpr float lowest = -2147483648.0f;
    constexpr float highest = 2147483520.0f; // the largest float below 2^31
    value = value > lowest ? value : lowest;
    value = value < highest ? value : highest;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(value)) & 0xFFFF;
}

// ln(q) / ln(12000) for every confidence below the upper bound of the Combined view's curve, and 1 at the
// bound itself, so a confidence held to the bound needs no branch; made once.
constexpr std::uint32_t ConfidenceUpper = 12000;

const float* confidenceFactors()
{
    static const std::unique_ptr<float[]> factors = [] {
        auto table = std::make_unique<float[]>(ConfidenceUpper + 1);
        const float logSpan = std::log(static_cast<float>(ConfidenceUpper));
        table[0] = 0.0f;
        for (std::uint32_t q = 1; q < ConfidenceUpper; ++q)
            table[q] = std::log(static_cast<float>(q)) / logSpan;
        table[ConfidenceUpper] = 1.0f;
        return table;
    }();
    return factors.get();
}

// One palette lookup a pixel, at the index each conversion computes from the value.
template <typename Value, typename IndexOf>
void lookUp(std::uint32_t* out, const Value* values, int count, const std::uint32_t* table, IndexOf indexOf)
{
    for (int i = 0; i < count; ++i)
        out[i] = table[indexOf(values[i])];
}

// Pixels a block: the indices of a block are computed four at a time into a small array that stays in the
// first-level cache, then looked up one by one, as no baseline instruction gathers.
constexpr int BlockSize = 64;

#if defined(__SSE2__)

// floatIndex four at a time. Truncation gives 0x80000000 below the 32-bit integers and for NaN, the same low
// bits as the scalar clamp to the lower end; minps returns its second operand when either is NaN, so NaN
// passes the upper clamp untouched.
inline __m128i floatIndices(__m128 values)
{
    const __m128 clamped = _mm_min_ps(_mm_set1_ps(2147483520.0f), values);
    return _mm_and_si128(_mm_cvttps_epi32(clamped), _mm_set1_epi32(0xFFFF));
}

// Palette lookups at indices that IndicesOf writes Step at a time (from a pointer to Step values into a
// pointer to Step indices); IndexOf, the same function one value at a time, takes the tail.
template <int Step, typename Value, typename IndicesOf, typename IndexOf>
void lookUpBlocks(std::uint32_t* out, const Value* values, int count, const std::uint32_t* table,
                  IndicesOf indicesOf, IndexOf indexOf)
{
    alignas(16) std::uint32_t indices[BlockSize];
    int i = 0;
    for (; i + BlockSize <= count; i += BlockSize) {
        for (int k = 0; k < BlockSize; k += Step)
            indicesOf(values + i + k, indices + k);
        for (int k = 0; k < BlockSize; ++k)
            out[i + k] = table[indices[k]];
    }
    lookUp(out + i, values + i, count - i, table, indexOf);
}

// Four float indices a step from a function of four floats.
template <typename IndicesOf, typename IndexOf>
void lookUpFloats(std::uint32_t* out, const float* values, int count, const std::uint32_t* table,
                  IndicesOf indicesOf, IndexOf indexOf)
{
    lookUpBlocks<4>(
            out, values, count, table,
            [indicesOf](const float* four, std::uint32_t* indices) {
                _mm_store_si128(reinterpret_cast<__m128i*>(indices), indicesOf(_mm_loadu_ps(four)));
            },
            indexOf);
}

#else

template <typename IndicesOf, typename IndexOf>
void lookUpFloats(std::uint32_t* out, const float* values, int count, const std::uint32_t* table, IndicesOf,
                  IndexOf indexOf)
{
    lookUp(out, values, count, table, indexOf);
}

#endif

// The Combined view's colour channels, each scaled by the confidence factor and truncated; alpha stays 0.
inline std::uint32_t darkened(std::uint32_t colour, float factor)
{
    const auto scaled = [&](int shift) {
        return static_cast<std::uint32_t>(static_cast<float>(colour >> shift & 0xFF) * factor) << shift;
    };
    return scaled(0) | scaled(8) | scaled(16);
}

} // namespace

Texture::Texture()
{
    allocate();
}

void Texture::allocate()
{
    m_pixels = std::make_unique<std::uint32_t[]>(static_cast<std::size_t>(m_byteSize) / 4);
    std::memset(m_pixels.get(), MidGrey, static_cast<std::size_t>(m_byteSize));
}

void Texture::clear()
{
    std::memset(m_pixels.get(), MidGrey, static_cast<std::size_t>(m_byteSize));
    m_writeColumn = 0;
    m_uploaded = false;
}

void Texture::setSize(int width, int height)
{
    if (width != m_imageWidth) {
        m_imageWidth = width;
        m_textureWidth = powerOfTwoAtLeast(width);
    }
    if (height != m_imageHeight) {
        m_imageHeight = height;
        m_textureHeight = powerOfTwoAtLeast(height);
    }
    const int byteSize = m_textureWidth * m_textureHeight * 4;
    if (byteSize != m_byteSize) {
        m_byteSize = byteSize;
        allocate();
        m_writeColumn = 0;
        m_uploaded = false;
    }
    m_allocated = false;
    m_colorAllocated = false;
}

void Texture::copyRgb(const unsigned char* source)
{
    copyRgbPixels(reinterpret_cast<unsigned char*>(words()), source, pixelCount());
    m_uploaded = false;
}

void Texture::convertYuyv(const unsigned char* source)
{
    yuyvToBgr(reinterpret_cast<unsigned char*>(words()), source, pixelCount());
    m_uploaded = false;
}

void Texture::fromDepthLinear(const std::uint16_t* values, const DepthPalette& palette)
{
    lookUp(words(), values, pixelCount(), palette.table(), [](std::uint16_t v) { return std::uint32_t{v}; });
    m_uploaded = false;
}

void Texture::fromDepthWithConfidence(const std::uint16_t* values, const std::uint16_t* confidence,
                                      const DepthPalette& palette)
{
    if (!confidence)
        return;
    // Lower bound 0, upper bound 12000, logarithmic curve.
    const float* factors = confidenceFactors();
    const std::uint32_t* table = palette.table();
    std::uint32_t* out = words();
    const int count = pixelCount();
    const auto factorOf = [factors](std::uint16_t q) {
        return factors[std::min<std::uint32_t>(q, ConfidenceUpper)];
    };
    int i = 0;
#if defined(__SSE2__)
    alignas(16) std::uint32_t colours[BlockSize];
    alignas(16) float blockFactors[BlockSize];
    const __m128i channel = _mm_set1_epi32(0xFF);
    const auto scaled = [&](__m128i colour, __m128 factor, int shift) {
        const __m128 value = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(colour, shift), channel));
        return _mm_slli_epi32(_mm_cvttps_epi32(_mm_mul_ps(value, factor)), shift);
    };
    for (; i + BlockSize <= count; i += BlockSize) {
        for (int k = 0; k < BlockSize; ++k) {
            colours[k] = table[values[i + k]];
            blockFactors[k] = factorOf(confidence[i + k]);
        }
        for (int k = 0; k < BlockSize; k += 4) {
            const __m128i colour = _mm_load_si128(reinterpret_cast<const __m128i*>(colours + k));
            const __m128 factor = _mm_load_ps(blockFactors + k);
            const __m128i word =
                    _mm_or_si128(_mm_or_si128(scaled(colour, factor, 0), scaled(colour, factor, 8)),
                                 scaled(colour, factor, 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + k), word);
        }
    }
#endif
    for (; i < count; ++i)
        out[i] = darkened(table[values[i]], factorOf(confidence[i]));
    m_uploaded = false;
}

void Texture::fromDepthScaled(const std::int16_t* millimetres, const DepthPalette& palette, float range)
{
    // The single-precision value nearest 32767 x 256 / 1000.
    const auto k = static_cast<std::uint32_t>(8388.3515625f / usableRange(range));
    lookUp(words(), millimetres, pixelCount(), palette.table(), [k](std::int16_t millimetre) {
        const int v = millimetre;
        if (v <= 32000)
            return (k * static_cast<std::uint32_t>(v)) >> 8 & 0xFFFF;
        return v >= 32004 ? 32772u : static_cast<std::uint32_t>(32768 + (v - 32000));
    });
    m_uploaded = false;
}

void Texture::fromFloatScaled(const float* metres, const DepthPalette& palette, float range)
{
    const float scale = 32767.0f / usableRange(range);
#if defined(__SSE2__)
    // Each comparison's mask is -1 where it holds; NaN fails them all and takes 32772, as below.
    const auto indicesOf = [scale](__m128 v) {
        const __m128i flag = _mm_add_epi32(
                _mm_set1_epi32(32772),
                _mm_add_epi32(_mm_castps_si128(_mm_cmpge_ps(v, _mm_set1_ps(-3.5f))),
                              _mm_add_epi32(_mm_castps_si128(_mm_cmpge_ps(v, _mm_set1_ps(-2.5f))),
                                            _mm_castps_si128(_mm_cmpge_ps(v, _mm_set1_ps(-1.5f))))));
        const __m128i isValue = _mm_castps_si128(_mm_cmpge_ps(v, _mm_set1_ps(-0.5f)));
        return _mm_or_si128(_mm_and_si128(isValue, floatIndices(_mm_mul_ps(v, _mm_set1_ps(scale)))),
                            _mm_andnot_si128(isValue, flag));
    };
#else
    const auto indicesOf = nullptr;
#endif
    lookUpFloats(words(), metres, pixelCount(), palette.table(), indicesOf, [scale](float v) {
        if (v >= -0.5f)
            return floatIndex(v * scale);
        // -1 to -4 (within half a unit) are the flag entries 32769-32772.
        return v >= -1.5f ? 32769u : v >= -2.5f ? 32770u : v >= -3.5f ? 32771u : 32772u;
    });
    m_uploaded = false;
}

void Texture::fromFloatLinear(const float* values, const DepthPalette& palette, float range)
{
    const float scale = 32767.0f / usableRange(range);
#if defined(__SSE2__)
    const auto indicesOf = [scale](__m128 v) {
        return floatIndices(_mm_mul_ps(_mm_mul_ps(v, _mm_set1_ps(scale)), _mm_set1_ps(4.0f)));
    };
#else
    const auto indicesOf = nullptr;
#endif
    lookUpFloats(words(), values, pixelCount(), palette.table(), indicesOf,
                 [scale](float v) { return floatIndex(v * scale * 4.0f); });
    m_uploaded = false;
}

void Texture::fromFloatDirect(const float* values, const DepthPalette& palette)
{
#if defined(__SSE2__)
    const auto indicesOf = [](__m128 v) { return floatIndices(_mm_mul_ps(v, _mm_set1_ps(64.0f))); };
#else
    const auto indicesOf = nullptr;
#endif
    lookUpFloats(words(), values, pixelCount(), palette.table(), indicesOf,
                 [](float v) { return floatIndex(v * 64.0f); });
    m_uploaded = false;
}

void Texture::scrollFrom(const Texture& other)
{
    const int start = m_writeColumn;
    const int end = other.m_writeColumn;
    const std::uint32_t* from = other.m_pixels.get();
    std::uint32_t* to = words();
    const auto copyColumns = [&](int row, int first, int last) {
        if (last > first) {
            const std::size_t offset = static_cast<std::size_t>(row) * m_imageWidth + first;
            std::memcpy(to + offset, from + offset, static_cast<std::size_t>(last - first) * 4);
        }
    };
    for (int row = 0; row < m_imageHeight; ++row) {
        if (end >= start) {
            copyColumns(row, start, end);
        } else {
            copyColumns(row, start, m_imageWidth);
            copyColumns(row, 0, end);
        }
    }
    m_writeColumn = end;
}

void Texture::drawAudioWaveform(const std::int16_t* samples, int frameCount, int columnCount, bool stereo,
                                bool alternateBackground)
{
    if (columnCount <= 0 || frameCount < 0 || m_imageWidth <= 0)
        return;
    const int framesPerColumn = frameCount / columnCount;
    const std::uint32_t background = alternateBackground ? 0x404040 : 0x444444;
    const int channels = stereo ? 2 : 1;
    std::uint32_t* out = words();
    for (int column = 0; column < columnCount; ++column) {
        int maximum[2] = {0, 0};
        int minimum[2] = {0, 0};
        for (int frame = 0; frame < framesPerColumn; ++frame) {
            for (int channel = 0; channel < channels; ++channel) {
                const int sample = *samples++;
                maximum[channel] = sample > maximum[channel] ? sample : maximum[channel];
                minimum[channel] = sample < minimum[channel] ? sample : minimum[channel];
            }
        }
        for (int channel = 0; channel < 2; ++channel) {
            maximum[channel] >>= 8;
            minimum[channel] >>= 8;
        }
        for (int y = 0; y < m_imageHeight; ++y) {
            const int level = y - 128;
            const bool inFirst = level >= minimum[0] && level <= maximum[0];
            const bool inSecond = level >= minimum[1] && level <= maximum[1];
            std::uint32_t word = 0;
            if ((level < minimum[0] && level < minimum[1]) || (level > maximum[0] && level > maximum[1]))
                word = background;
            else if (inFirst && inSecond)
                word = 0xFFFF00;
            else if (inFirst)
                word = 0xFF0000;
            else if (inSecond)
                word = 0x00FF00;
            out[static_cast<std::size_t>(y) * m_imageWidth + m_writeColumn] = word;
        }
        m_writeColumn = m_writeColumn + 1 == m_imageWidth ? 0 : m_writeColumn + 1;
    }
    m_uploaded = false;
}
