// The colour test frames: colour bars, their YUY2 form and their JPEG encoding.
#include "camera-model/frames/ColorFrames.h"

#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

namespace Kestravion::Test {
namespace {

// Paints a picture of eight bars in RGB and derives the camera formats from it. ColorBars fills
// its pixels on construction; yuy2Frame() converts them with floating-point arithmetic, while
// mjpegFrame() passes them to TurboJPEG. withoutHuffmanTables() works on any JPEG bytes, normally
// those mjpegFrame() returned, and edits the marker segments without decoding the image.
constexpr std::array<uint32_t, 8> bars = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00,
                                          0xFF00FF, 0xFF0000, 0x0000FF, 0x000000};

// Rounds before clamping, so 254.6 becomes 255 and a result outside the byte range saturates
// instead of wrapping.
uint8_t clampByte(double value)
{
    return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

struct YCbCr
{
    double y;
    double cb;
    double cr;
};

// Takes three bytes in R, G, B order and leaves the results unrounded, so that chroma can be
// averaged first. White gives Y = 16 + 219 = 235 with both chroma at 128; red gives about 81, 90
// and 240.
YCbCr studioRange(const uint8_t* rgb)
{
    const double r = rgb[0];
    const double g = rgb[1];
    const double b = rgb[2];
    return {16.0 + (65.481 * r + 128.553 * g + 24.966 * b) / 255.0,
            128.0 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255.0,
            128.0 + (112.0 * r - 93.786 * g - 18.214 * b) / 255.0};
}

struct CompressorDeleter
{
    void operator()(void* handle) const { tjDestroy(handle); }
};

struct BufferDeleter
{
    // TurboJPEG allocated the buffer, so its own tjFree must release it.
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

} // namespace

ColorBars::ColorBars(int pictureWidth, int pictureHeight)
    : width(pictureWidth)
    , height(pictureHeight)
{
    // Must come before the resize: a negative size cast to std::size_t would ask for an enormous
    // buffer.
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("no picture of " + std::to_string(width) + "x" + std::to_string(height));
    rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const uint32_t color = barColor(barOf(column));
            uint8_t* pixel = &rgb[(static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                                   static_cast<std::size_t>(column)) *
                                  3];
            pixel[0] = static_cast<uint8_t>(color >> 16);
            pixel[1] = static_cast<uint8_t>(color >> 8);
            pixel[2] = static_cast<uint8_t>(color);
        }
    }
}

uint32_t ColorBars::barColor(int index)
{
    // at() throws std::out_of_range for an index past 7, and for a negative one, which the cast
    // turns into a huge value.
    return bars.at(static_cast<std::size_t>(index));
}

int ColorBars::barOf(int column) const
{
    // At width 20 a bar is 2 columns wide, and the cap at 7 gives columns 14 to 19 to the last
    // bar. Below 8 columns the bar width is held at 1, which avoids dividing by zero; the bars on
    // the right are then not shown.
    return std::min(column / std::max(width / 8, 1), 7);
}

std::vector<uint8_t> yuy2Frame(const ColorBars& picture)
{
    // With an odd width, a pair would join the last pixel of one row to the first of the next.
    if (picture.width % 2 != 0)
        throw std::invalid_argument("YUY2 needs an even width, not " + std::to_string(picture.width));
    const std::size_t pixels =
            static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    std::vector<uint8_t> frame(pixels * 2);
    for (std::size_t p = 0; p < pixels; p += 2) {
        const YCbCr left = studioRange(&picture.rgb[p * 3]);
        const YCbCr right = studioRange(&picture.rgb[(p + 1) * 3]);
        frame[p * 2] = clampByte(left.y);
        // Where a white pixel is paired with a yellow one, U is the mean of 128 and 16, so 72.
        frame[p * 2 + 1] = clampByte((left.cb + right.cb) / 2.0);
        frame[p * 2 + 2] = clampByte(right.y);
        frame[p * 2 + 3] = clampByte((left.cr + right.cr) / 2.0);
    }
    return frame;
}

std::vector<uint8_t> mjpegFrame(const ColorBars& picture, int quality)
{
    const std::unique_ptr<void, CompressorDeleter> compressor(tjInitCompress());
    if (!compressor)
        throw std::runtime_error(std::string("JPEG encoder: ") + tjGetErrorStr2(nullptr));
    // A null buffer makes tjCompress2 allocate one and report its size.
    unsigned char* encoded = nullptr;
    unsigned long size = 0;
    const int status = tjCompress2(compressor.get(), picture.rgb.data(), picture.width, 0, picture.height,
                                   TJPF_RGB, &encoded, &size, TJSAMP_422, quality, TJFLAG_ACCURATEDCT);
    // Takes ownership before the status is checked, so the throw below frees whatever was
    // allocated.
    const std::unique_ptr<unsigned char, BufferDeleter> owned(encoded);
    if (status != 0)
        throw std::runtime_error(std::string("JPEG encoder: ") + tjGetErrorStr2(compressor.get()));
    return {encoded, encoded + size};
}

std::vector<uint8_t> withoutHuffmanTables(const std::vector<uint8_t>& jpeg)
{
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8)
        throw std::invalid_argument("not a JPEG");
    std::vector<uint8_t> stripped(jpeg.begin(), jpeg.begin() + 2);
    std::size_t at = 2;
    // Marker segments up to the start of scan; the entropy-coded data after it is copied whole.
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA) {
        // The big-endian length counts its own two bytes but not the marker's: a length of 0x01A2
        // (418) moves on by 420 bytes.
        const std::size_t length = static_cast<std::size_t>(jpeg[at + 2] << 8 | jpeg[at + 3]);
        if (length < 2 || at + 2 + length > jpeg.size())
            throw std::invalid_argument("a JPEG segment runs past the end");
        // 0xC4 marks a Huffman table segment (DHT); one segment may hold several tables, and all
        // of them go with it.
        if (jpeg[at + 1] != 0xC4)
            stripped.insert(stripped.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at),
                            jpeg.begin() + static_cast<std::ptrdiff_t>(at + 2 + length));
        at += 2 + length;
    }
    // The loop also ends at truncated data or at a byte that is not 0xFF; only a start of scan
    // passes here.
    if (at + 2 > jpeg.size() || jpeg[at] != 0xFF || jpeg[at + 1] != 0xDA)
        throw std::invalid_argument("a JPEG without a start of scan");
    stripped.insert(stripped.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at), jpeg.end());
    return stripped;
}

} // namespace Kestravion::Test
