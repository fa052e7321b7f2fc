// The texture image of a buffer slot and its palette, colour and waveform conversions.
#include "render/Texture.h"

#include "render/DepthPalette.h"
#include "render/YuyvConversion.h"

#include <cmath>
#include <cstring>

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

// ln(q) / ln(12000) for every confidence below the upper bound of the Combined view's curve, made once.
constexpr std::uint32_t ConfidenceUpper = 12000;

const float* confidenceFactors()
{
    static const std::unique_ptr<float[]> factors = [] {
        auto table = std::make_unique<float[]>(ConfidenceUpper);
        const float logSpan = std::log(static_cast<float>(ConfidenceUpper));
        table[0] = 0.0f;
        for (std::uint32_t q = 1; q < ConfidenceUpper; ++q)
            table[q] = std::log(static_cast<float>(q)) / logSpan;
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
    for (int i = 0; i < count; ++i) {
        const std::uint32_t colour = table[values[i]];
        const std::uint32_t q = confidence[i];
        const float factor = q >= ConfidenceUpper ? 1.0f : factors[q];
        const auto scaled = [&](int shift) {
            return static_cast<std::uint32_t>(static_cast<float>(colour >> shift & 0xFF) * factor) << shift;
        };
        out[i] = scaled(0) | scaled(8) | scaled(16);
    }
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
    lookUp(words(), metres, pixelCount(), palette.table(), [scale](float v) {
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
    lookUp(words(), values, pixelCount(), palette.table(),
           [scale](float v) { return floatIndex(v * scale * 4.0f); });
    m_uploaded = false;
}

void Texture::fromFloatDirect(const float* values, const DepthPalette& palette)
{
    lookUp(words(), values, pixelCount(), palette.table(), [](float v) { return floatIndex(v * 64.0f); });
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
