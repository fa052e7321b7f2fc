// Internal helpers that dump an image to an uncompressed BMP file, for looking at buffers while debugging.
#pragma once

#include <ostream>
#include <string>

namespace Kestravion::Utils {

// Input pixel formats of writeBitmapFile.
enum BitmapInputFormat : int
{
    BitmapUInt8 = 0,
    BitmapUInt16 = 1,
    BitmapUInt32 = 2,
    BitmapFloat = 3,
};

// Writes the BMP file and information headers for a width x height image: 8 bits per pixel, followed by a
// 256-entry grey palette, when channels is 1; 24 bits per pixel otherwise. Rows are padded to 4 bytes.
// Throws UFormatException "unsupported image size" for a negative size or one a BMP file cannot hold.
__attribute__((visibility("hidden"))) void writeBitmapHeader(std::ostream& stream, int width, int height,
                                                             int channels);

// Writes a whole BMP file from pixelCount pixels of inputChannels values each, row by row from the top, in
// the given BitmapInputFormat. Pixels beyond pixelCount are black; pixels beyond the image are ignored.
// - Three input and output channels: 24-bit pixels; 8-bit values are copied as they are (in the order
//   given), floats are truncated to their low 8 bits, 16- and 32-bit values give black.
// - One input channel: grey; 8-bit values as they are, 16- and 32-bit values scaled from their minimum
//   (for 32 bits capped at 65535) to their maximum onto 0-255 (all 0 when they are all equal), floats
//   truncated to their low 8 bits. An 8-bit file with one output channel, a 24-bit one otherwise.
// - Any other channel combination logs "Unsupported" at error level and writes nothing.
// An unknown format throws UFormatException "unsupported input image format" before the file is touched.
// A file that cannot be created is silently not written.
__attribute__((visibility("hidden"))) void writeBitmapFile(const std::string& path, int format, int width,
                                                           int height, int pixelCount, int inputChannels,
                                                           const void* pixels, int outputChannels);

} // namespace Kestravion::Utils
