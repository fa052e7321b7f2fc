// Colour test frames: a known picture of eight colour bars, as YUY2 and as an MJPEG frame.
#pragma once

#include <cstdint>
#include <vector>

namespace Kestravion::Test {

// Eight vertical bars of equal width (the last takes the remainder), full-strength colours from the left:
// white, yellow, cyan, green, magenta, red, blue, black; 8-bit RGB, row by row.
struct ColorBars
{
    ColorBars(int width, int height);

    // The colour of bar index (0 ... 7) as 0xRRGGBB, and the bar a column lies in.
    static uint32_t barColor(int index);
    int barOf(int column) const;

    int width;
    int height;
    std::vector<uint8_t> rgb;
};

// YUY2 (Y0 U Y1 V for every two pixels) in the studio range of BT.601, U and V the mean of the pair. Throws
// std::invalid_argument for an odd width.
std::vector<uint8_t> yuy2Frame(const ColorBars& picture);

// A baseline JPEG of the picture, 4:2:2, as a camera's MJPEG stream carries each frame. Throws
// std::runtime_error with the encoder's message when it fails.
std::vector<uint8_t> mjpegFrame(const ColorBars& picture, int quality = 90);

// The JPEG without its Huffman table segments, as UVC cameras send MJPEG: a decoder uses the standard tables,
// which are the encoder's. Throws std::invalid_argument for bytes that are not a JPEG.
std::vector<uint8_t> withoutHuffmanTables(const std::vector<uint8_t>& jpeg);

} // namespace Kestravion::Test
