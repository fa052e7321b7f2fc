// BMP headers and the conversion of 8-, 16-, 32-bit and float pixel buffers to grey or colour BMP pixels.
#include "foundation/serialisation/BitmapDump.h"

#include "foundation/messages/UException.h"
#include "foundation/messages/ZQLogger.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <vector>

namespace Kestravion::Utils {

namespace {

constexpr std::uint32_t headersSize = 54;
constexpr std::uint32_t paletteSize = 256 * 4;
constexpr std::uint32_t pixelsPerMetre = 2835; // 72 dots per inch

struct BitmapLayout
{
    std::uint16_t bitsPerPixel;
    std::uint32_t rowStride; // bytes per row, padded to a multiple of 4
    std::uint32_t imageSize;
    std::uint32_t pixelOffset;
    std::uint32_t fileSize;
};

BitmapLayout layoutOf(int width, int height, int channels)
{
    if (width < 0 || height < 0)
        throw UFormatException("unsupported image size");
    const bool grey = channels == 1;
    const std::uint64_t bytesPerPixel = grey ? 1 : 3;
    const std::uint64_t rowStride = (static_cast<std::uint64_t>(width) * bytesPerPixel + 3) / 4 * 4;
    const std::uint64_t imageSize = rowStride * static_cast<std::uint64_t>(height);
    const std::uint64_t pixelOffset = headersSize + (grey ? paletteSize : 0);
    if (pixelOffset + imageSize > std::numeric_limits<std::uint32_t>::max())
        throw UFormatException("unsupported image size");
    return {static_cast<std::uint16_t>(bytesPerPixel * 8), static_cast<std::uint32_t>(rowStride),
            static_cast<std::uint32_t>(imageSize), static_cast<std::uint32_t>(pixelOffset),
            static_cast<std::uint32_t>(pixelOffset + imageSize)};
}

class LittleEndianBytes
{
public:
    void put16(std::uint16_t value)
    {
        m_bytes.push_back(static_cast<unsigned char>(value));
        m_bytes.push_back(static_cast<unsigned char>(value >> 8));
    }
    void put32(std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
    void put(unsigned char value) { m_bytes.push_back(value); }
    const std::vector<unsigned char>& bytes() const { return m_bytes; }

private:
    std::vector<unsigned char> m_bytes;
};

template <typename T>
T valueAt(const void* pixels, std::size_t index)
{
    T value;
    std::memcpy(&value, static_cast<const unsigned char*>(pixels) + index * sizeof(T), sizeof(T));
    return value;
}

// Truncation towards zero, keeping the low 8 bits; values no 32-bit integer can hold (NaN included) give 0
// instead of undefined behaviour.
unsigned char floatToByte(float value)
{
    if (!(value > -2147483649.0f && value < 2147483648.0f))
        return 0;
    return static_cast<unsigned char>(static_cast<std::int64_t>(value) & 0xFF);
}

// Maps [minimum, maximum] onto 0-255 in 64-bit arithmetic, so that no 32-bit value overflows.
class GreyScale
{
public:
    GreyScale(std::uint32_t minimum, std::uint32_t maximum)
        : m_minimum(minimum)
        , m_range(maximum > minimum ? maximum - minimum : 0)
    {}
    unsigned char operator()(std::uint32_t value) const
    {
        if (m_range == 0 || value <= m_minimum)
            return 0;
        return static_cast<unsigned char>((static_cast<std::uint64_t>(value) - m_minimum) * 255 / m_range);
    }

private:
    std::uint32_t m_minimum;
    std::uint32_t m_range;
};

template <typename T>
GreyScale scaleOf(const void* pixels, std::size_t count, std::uint32_t minimumCap)
{
    std::uint32_t minimum = minimumCap;
    std::uint32_t maximum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t value = valueAt<T>(pixels, i);
        minimum = std::min(minimum, value);
        maximum = std::max(maximum, value);
    }
    return GreyScale(minimum, maximum);
}

// The grey level of each pixel of a single-channel image.
class GreyPixels
{
public:
    GreyPixels(int format, const void* pixels, std::size_t count)
        : m_format(format)
        , m_pixels(pixels)
        , m_scale(format == BitmapUInt16
                          ? scaleOf<std::uint16_t>(pixels, count, std::numeric_limits<std::uint32_t>::max())
                  : format == BitmapUInt32 ? scaleOf<std::uint32_t>(pixels, count, 65535)
                                           : GreyScale(0, 0))
    {}
    unsigned char operator()(std::size_t index) const
    {
        switch (m_format) {
        case BitmapUInt8:
            return valueAt<std::uint8_t>(m_pixels, index);
        case BitmapUInt16:
            return m_scale(valueAt<std::uint16_t>(m_pixels, index));
        case BitmapUInt32:
            return m_scale(valueAt<std::uint32_t>(m_pixels, index));
        default:
            return floatToByte(valueAt<float>(m_pixels, index));
        }
    }

private:
    int m_format;
    const void* m_pixels;
    GreyScale m_scale;
};

// One colour value of a three-channel image.
unsigned char colourValue(int format, const void* pixels, std::size_t index)
{
    switch (format) {
    case BitmapUInt8:
        return valueAt<std::uint8_t>(pixels, index);
    case BitmapFloat:
        return floatToByte(valueAt<float>(pixels, index));
    default:
        return 0;
    }
}

// Writes the rows bottom first, so that the top row of the buffer is the top of the picture; pixels from
// available on are black, and fill(index, out) gives the bytes of every other one.
template <typename Fill>
void writeRows(std::ostream& file, const BitmapLayout& layout, int width, int height, std::size_t available,
               Fill fill)
{
    const std::size_t columns = static_cast<std::size_t>(width);
    const std::size_t bytesPerPixel = layout.bitsPerPixel / 8u;
    std::vector<unsigned char> row(layout.rowStride, 0);
    for (std::size_t y = static_cast<std::size_t>(height); y-- > 0;) {
        for (std::size_t x = 0; x < columns; ++x) {
            const std::size_t index = y * columns + x;
            unsigned char* out = row.data() + x * bytesPerPixel;
            if (index < available)
                fill(index, out);
            else
                std::fill_n(out, bytesPerPixel, 0);
        }
        file.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
    }
}

} // namespace

void writeBitmapHeader(std::ostream& stream, int width, int height, int channels)
{
    const BitmapLayout layout = layoutOf(width, height, channels);
    LittleEndianBytes header;
    header.put('B');
    header.put('M');
    header.put32(layout.fileSize);
    header.put16(0);
    header.put16(0);
    header.put32(layout.pixelOffset);
    header.put32(40);
    header.put32(static_cast<std::uint32_t>(width));
    // Positive: the rows are stored from the bottom up.
    header.put32(static_cast<std::uint32_t>(height));
    header.put16(1);
    header.put16(layout.bitsPerPixel);
    header.put32(0);
    header.put32(layout.imageSize);
    header.put32(pixelsPerMetre);
    header.put32(pixelsPerMetre);
    header.put32(0);
    header.put32(0);
    if (layout.bitsPerPixel == 8) {
        for (int level = 0; level < 256; ++level) {
            for (int component = 0; component < 3; ++component)
                header.put(static_cast<unsigned char>(level));
            header.put(0);
        }
    }
    stream.write(reinterpret_cast<const char*>(header.bytes().data()),
                 static_cast<std::streamsize>(header.bytes().size()));
}

void writeBitmapFile(const std::string& path, int format, int width, int height, int pixelCount,
                     int inputChannels, const void* pixels, int outputChannels)
{
    const bool colour = inputChannels == 3 && outputChannels == 3;
    if (!colour && inputChannels != 1) {
        writeLog(ZQ_LOG_ERROR, "Unsupported");
        return;
    }
    if (format < BitmapUInt8 || format > BitmapFloat)
        throw UFormatException("unsupported input image format");
    const BitmapLayout layout = layoutOf(width, height, outputChannels);

    const std::size_t imagePixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const std::size_t available = std::min(imagePixels, static_cast<std::size_t>(std::max(pixelCount, 0)));

    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    writeBitmapHeader(file, width, height, outputChannels);
    if (colour) {
        writeRows(file, layout, width, height, available, [&](std::size_t index, unsigned char* out) {
            for (std::size_t c = 0; c < 3; ++c)
                out[c] = colourValue(format, pixels, index * 3 + c);
        });
    } else {
        const GreyPixels grey(format, pixels, available);
        const std::size_t bytesPerPixel = layout.bitsPerPixel / 8u;
        writeRows(file, layout, width, height, available, [&](std::size_t index, unsigned char* out) {
            std::fill_n(out, bytesPerPixel, grey(index));
        });
    }
}

} // namespace Kestravion::Utils
