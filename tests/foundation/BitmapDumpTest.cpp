// Tests of the BMP dump: header fields, pixel conversion, and what ImageMagick reads back.
#include "foundation/serialisation/BitmapDump.h"

#include "foundation/messages/UException.h"
#include "foundation/messages/ZQLogger.h"
#include "support/FileBytes.h"
#include "support/InstalledProgram.h"
#include "support/ScratchDirectory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace Kestravion::Utils {
namespace {

using Kestravion::Test::Bytes;
using Kestravion::Test::le16;
using Kestravion::Test::le32;
using Kestravion::Test::readFileBytes;

using Kestravion::Test::installed;

// Runs command through the shell and returns what it prints to standard output, or an empty string
// if the pipe cannot be opened. The exit status is dropped; the callers add 2>&1, so a failure
// shows up as text that does not match.
std::string output(const std::string& command)
{
    std::string text;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        text += buffer;
    pclose(pipe);
    return text;
}

// The components are ints so that sscanf can fill them with %d; the defaulted == serves EXPECT_EQ
// and ElementsAre.
struct Rgb
{
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

void PrintTo(const Rgb& c, std::ostream* os)
{
    *os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

Rgb grey(int level)
{
    return {level, level, level};
}

// GoogleTest builds a new fixture for each test, so each has its own ScratchDirectory object. The
// checks that no picture was written rely on starting without one.
class BitmapFile : public testing::Test
{
protected:
    std::string path() const { return m_scratch.file("image.bmp"); }

    // The picture as ImageMagick sees it, row by row from the top, from "convert file txt:-".
    std::vector<std::vector<Rgb>> pixelsSeenByImageMagick() const
    {
        std::istringstream lines(output("convert '" + path() + "' txt:- 2>&1"));
        std::vector<std::vector<Rgb>> image;
        std::string line;
        while (std::getline(lines, line)) {
            int x = 0, y = 0;
            Rgb c{};
            // A pixel line starts like "2,0: (62,61,60)". Header and error lines do not fill all
            // five fields and are skipped, so a failed conversion gives an empty image, which the
            // callers' size checks catch.
            if (std::sscanf(line.c_str(), "%d,%d: (%d,%d,%d)", &x, &y, &c.r, &c.g, &c.b) != 5)
                continue;
            if (image.size() <= static_cast<std::size_t>(y))
                image.resize(static_cast<std::size_t>(y) + 1);
            // x is parsed but not used: pixels are appended in the order printed, which runs from
            // left to right within a row.
            image[static_cast<std::size_t>(y)].push_back(c);
        }
        return image;
    }

    std::string identify(const char* format) const
    {
        return output("identify -format '" + std::string(format) + "' '" + path() + "' 2>&1");
    }

private:
    Kestravion::Test::ScratchDirectory m_scratch;
};

// Three columns make 9 bytes per 24-bit row: each row needs 3 bytes of padding.
TEST_F(BitmapFile, ColourHeaderDescribesPaddedRows)
{
    const Bytes pixels(2 * 3 * 3, 0x40);
    // After the format come width, height, number of pixels in the buffer, input channels, data
    // and output channels. The fill value is not zero, so zeros at the end of a row cannot be
    // pixel data.
    writeBitmapFile(path(), BitmapUInt8, 3, 2, 6, 3, pixels.data(), 3);

    const Bytes file = readFileBytes(path());
    // 14 bytes of file header and 40 of info header, then two rows of 9 bytes rounded up to 12,
    // make 78.
    ASSERT_EQ(file.size(), 54u + 2 * 12);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(le32(file, 2), file.size());
    EXPECT_EQ(le32(file, 6), 0u);
    EXPECT_EQ(le32(file, 10), 54u);
    EXPECT_EQ(le32(file, 14), 40u);
    EXPECT_EQ(le32(file, 18), 3u);
    EXPECT_EQ(le32(file, 22), 2u);
    EXPECT_EQ(le16(file, 26), 1);
    EXPECT_EQ(le16(file, 28), 24);
    EXPECT_EQ(le32(file, 30), 0u);
    EXPECT_EQ(le32(file, 34), 24u);
    EXPECT_EQ(le32(file, 38), 2835u);
    EXPECT_EQ(le32(file, 42), 2835u);
    EXPECT_EQ(le32(file, 46), 0u);
    EXPECT_EQ(le32(file, 50), 0u);
    // The pixels of the first stored row end at 54 + 9 = 63, so bytes 63 to 65 are its padding.
    EXPECT_THAT(Bytes(file.begin() + 63, file.begin() + 66), testing::Each(0)) << "row padding";
}

TEST_F(BitmapFile, GreyOutputHasAPaletteAndOneBytePerPixel)
{
    const Bytes pixels = {10, 20, 30, 40, 50};
    writeBitmapFile(path(), BitmapUInt8, 5, 1, 5, 1, pixels.data(), 1);

    const Bytes file = readFileBytes(path());
    // A palette of 256 entries of 4 bytes stands between the headers and the pixels. The row of 5
    // bytes is padded to 8, so the file has 1086.
    const std::uint32_t offset = 54 + 1024;
    ASSERT_EQ(file.size(), offset + 8);
    EXPECT_EQ(le32(file, 2), file.size());
    EXPECT_EQ(le32(file, 10), offset);
    EXPECT_EQ(le16(file, 28), 8);
    EXPECT_EQ(le32(file, 34), 8u);
    // Entry 200 starts at 54 + 800 = 854 and holds its own index as blue, green and red, so a
    // stored byte is directly its grey level.
    EXPECT_THAT(Bytes(file.begin() + 54 + 4 * 200, file.begin() + 54 + 4 * 201),
                testing::ElementsAre(200, 200, 200, 0));
    EXPECT_THAT(Bytes(file.begin() + offset, file.end()), testing::ElementsAre(10, 20, 30, 40, 50, 0, 0, 0));
}

// The three input values of each pixel are stored as they come, so ImageMagick, reading BMP's blue-green-red
// order, shows them reversed; the top row of the buffer is the top row of the picture.
TEST_F(BitmapFile, ImageMagickSeesTheColourPictureUpright)
{
    if (!installed("convert"))
        GTEST_SKIP() << "ImageMagick is not installed (package imagemagick)";
    const int width = 3;
    const int height = 2;
    Bytes pixels;
    // Pixel i holds i * 30 and the next two numbers, so channels and positions can be told apart.
    // Pixel 3 holds 90, 91, 92 and has to appear as (92, 91, 90) at the start of the second row.
    for (int i = 0; i < width * height; ++i) {
        for (int c = 0; c < 3; ++c)
            pixels.push_back(static_cast<unsigned char>(i * 30 + c));
    }
    writeBitmapFile(path(), BitmapUInt8, width, height, width * height, 3, pixels.data(), 3);

    EXPECT_EQ(identify("%w %h"), "3 2");
    const std::vector<std::vector<Rgb>> seen = pixelsSeenByImageMagick();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_THAT(seen[0], testing::ElementsAre(Rgb{2, 1, 0}, Rgb{32, 31, 30}, Rgb{62, 61, 60}));
    EXPECT_THAT(seen[1], testing::ElementsAre(Rgb{92, 91, 90}, Rgb{122, 121, 120}, Rgb{152, 151, 150}));
}

TEST_F(BitmapFile, ImageMagickSeesTheGreyPictureUprightAtEveryWidth)
{
    if (!installed("convert"))
        GTEST_SKIP() << "ImageMagick is not installed (package imagemagick)";
    for (const int outputChannels : {1, 3}) {
        // These widths reach each possible padding: 3, 2, 1, 0 and 3 bytes for one output channel,
        // and 1, 2, 3, 0 and 1 for three.
        for (const int width : {1, 2, 3, 4, 5}) {
            SCOPED_TRACE("width " + std::to_string(width) + ", output channels " +
                         std::to_string(outputChannels));
            const int height = 3;
            Bytes pixels;
            for (int i = 0; i < width * height; ++i)
                pixels.push_back(static_cast<unsigned char>(i * 16));
            writeBitmapFile(path(), BitmapUInt8, width, height, width * height, 1, pixels.data(),
                            outputChannels);

            EXPECT_EQ(identify("%w %h"), std::to_string(width) + " " + std::to_string(height));
            const std::vector<std::vector<Rgb>> seen = pixelsSeenByImageMagick();
            ASSERT_EQ(seen.size(), static_cast<std::size_t>(height));
            for (int y = 0; y < height; ++y) {
                ASSERT_EQ(seen[static_cast<std::size_t>(y)].size(), static_cast<std::size_t>(width));
                for (int x = 0; x < width; ++x)
                    EXPECT_EQ(seen[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)],
                              grey((y * width + x) * 16));
            }
        }
    }
}

// Single-channel conversions, each checked on a one-row picture through ImageMagick.
struct GreyCase
{
    const char* name;
    int format;
    Bytes pixels; // the input buffer, in the format's own representation
    // Expected grey level of each pixel. Its length also serves as width and pixel count, so
    // pixels has to hold as many values.
    std::vector<int> levels;
};

void PrintTo(const GreyCase& c, std::ostream* out)
{
    *out << c.name;
}

// Copies the values' memory in the host's byte order, just as it would lie in a typed array. Calls
// have to name T, because it cannot be deduced from a braced list.
template <typename T>
Bytes asBytes(const std::vector<T>& values)
{
    const auto* first = reinterpret_cast<const unsigned char*>(values.data());
    return Bytes(first, first + values.size() * sizeof(T));
}

// BitmapFile already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class GreyConversion : public BitmapFile, public testing::WithParamInterface<GreyCase>
{};

TEST_P(GreyConversion, GivesTheExpectedLevels)
{
    if (!installed("convert"))
        GTEST_SKIP() << "ImageMagick is not installed (package imagemagick)";
    const GreyCase& c = GetParam();
    const int width = static_cast<int>(c.levels.size());
    const Bytes before = c.pixels;
    writeBitmapFile(path(), c.format, width, 1, width, 1, c.pixels.data(), 3);
    EXPECT_EQ(c.pixels, before) << "the input buffer is left as it was";

    const std::vector<std::vector<Rgb>> seen = pixelsSeenByImageMagick();
    ASSERT_EQ(seen.size(), 1u);
    std::vector<Rgb> expected;
    for (const int level : c.levels)
        expected.push_back(grey(level));
    EXPECT_EQ(seen[0], expected);
}

const float nan = std::numeric_limits<float>::quiet_NaN();

// The wide integers are stretched between their minimum and maximum, and the fraction is dropped:
// for 100, 200, 300 the middle gives 100 x 255 / 200 = 127.5, so 127. Equal values leave a range
// of zero and give 0. In Capped32 the minimum is 65535 and not 70000, so the first level is 4465 x
// 255 / 14465, or 78. Floats are not stretched: they lose their fraction and keep the low byte, so
// 300.7 becomes 300 - 256 = 44 and -1.5 becomes 255, while NaN and 1e20 give 0.
INSTANTIATE_TEST_SUITE_P(
        Formats, GreyConversion,
        testing::Values(
                GreyCase{"Scaled16", BitmapUInt16, asBytes<std::uint16_t>({100, 200, 300}), {0, 127, 255}},
                GreyCase{"Uniform16", BitmapUInt16, asBytes<std::uint16_t>({500, 500}), {0, 0}},
                // Values far beyond 2^24 would overflow a 32-bit (value - minimum) x 255.
                GreyCase{"Scaled32Large",
                         BitmapUInt32,
                         asBytes<std::uint32_t>({0, 0x80000000u, 0xFFFFFFFFu}),
                         {0, 127, 255}},
                GreyCase{"Uniform32", BitmapUInt32, asBytes<std::uint32_t>({1000, 1000}), {0, 0}},
                // The minimum of 32-bit input is capped at 65535.
                GreyCase{"Capped32", BitmapUInt32, asBytes<std::uint32_t>({70000, 80000}), {78, 255}},
                GreyCase{"Float",
                         BitmapFloat,
                         asBytes<float>({0.9f, 127.5f, 300.7f, -1.5f, nan, 1e20f}),
                         {0, 127, 44, 255, 0, 0}}),
        [](const testing::TestParamInfo<GreyCase>& info) { return std::string(info.param.name); });

// Colour floats are not stretched: 258 - 256 leaves 2, and -2 wraps to 254. The 3-byte row gets
// one padding byte. Colour input of 16 bits still produces a file of full size, with zeros for the
// pixel.
TEST_F(BitmapFile, ColourFloatsKeepTheirLowByteAndWideIntegersGiveBlack)
{
    const std::vector<float> floats = {1.0f, 258.0f, -2.0f};
    writeBitmapFile(path(), BitmapFloat, 1, 1, 1, 3, floats.data(), 3);
    Bytes file = readFileBytes(path());
    EXPECT_THAT(Bytes(file.begin() + 54, file.end()), testing::ElementsAre(1, 2, 254, 0));

    const std::vector<std::uint16_t> wide = {1000, 2000, 3000};
    writeBitmapFile(path(), BitmapUInt16, 1, 1, 1, 3, wide.data(), 3);
    file = readFileBytes(path());
    EXPECT_THAT(Bytes(file.begin() + 54, file.end()), testing::ElementsAre(0, 0, 0, 0));
}

// A buffer shorter than the picture is never read past its end (AddressSanitizer checks that); the rest of
// the picture is black.
TEST_F(BitmapFile, PixelsMissingFromTheBufferAreBlack)
{
    // The range comes from the three values present, 100 to 300, so 200 gives 127. Counting the
    // absent pixel as 0 would lower the minimum and turn the top left level from 0 into 85.
    const std::vector<std::uint16_t> pixels = {100, 300, 200};
    writeBitmapFile(path(), BitmapUInt16, 2, 2, 3, 1, pixels.data(), 1);
    const Bytes file = readFileBytes(path());
    const std::size_t offset = 54 + 1024;
    ASSERT_EQ(file.size(), offset + 8);
    // Bottom row first: pixel 2 (200) and the missing pixel 3, then the top row.
    EXPECT_THAT(Bytes(file.begin() + offset, file.end()), testing::ElementsAre(127, 0, 0, 0, 0, 255, 0, 0));
}

TEST_F(BitmapFile, UnknownFormatThrowsBeforeTouchingTheFile)
{
    const Bytes pixels(12, 0);
    // One and three input channels are converted differently, so the format check has to hold for
    // both.
    for (const int inputChannels : {1, 3}) {
        EXPECT_THAT(
                [&] { writeBitmapFile(path(), 7, 2, 2, 4, inputChannels, pixels.data(), 3); },
                testing::ThrowsMessage<UFormatException>(testing::StrEq("unsupported input image format")))
                << inputChannels;
    }
    EXPECT_FALSE(std::ifstream(path()).good());
}

TEST_F(BitmapFile, NegativeSizeIsRefused)
{
    const Bytes pixels(3, 0);
    EXPECT_THAT([&] { writeBitmapFile(path(), BitmapUInt8, -1, 1, 1, 3, pixels.data(), 3); },
                testing::ThrowsMessage<UFormatException>(testing::StrEq("unsupported image size")));
    // 70000 x 70000 is 4.9 billion, which wraps to the positive number 605032704 in 32 bits, so a
    // check made on the wrapped product could let this size pass.
    EXPECT_THAT([&] { writeBitmapFile(path(), BitmapUInt8, 70000, 70000, 1, 3, pixels.data(), 3); },
                testing::ThrowsMessage<UFormatException>(testing::StrEq("unsupported image size")));
}

TEST_F(BitmapFile, UnsupportedChannelsAreLoggedAndNothingIsWritten)
{
    Kestravion::Test::ScratchDirectory logs;
    const std::string logPath = logs.file("log.txt");
    // Unsupported channels do not throw, unlike an unknown format or size, so the log is what
    // reports them. The logger has to exist before the two calls and is released before the log is
    // read.
    ZQLogger::createInstance(ZQ_LOG_INFO, "BitmapDumpTest", logPath.c_str());
    const Bytes pixels(16, 0);
    // Two input channels, and colour input for a grey file.
    writeBitmapFile(path(), BitmapUInt8, 2, 2, 4, 2, pixels.data(), 3);
    writeBitmapFile(path(), BitmapUInt8, 2, 2, 4, 3, pixels.data(), 1);
    ZQLogger::release();

    EXPECT_FALSE(std::ifstream(path()).good());
    std::ifstream log(logPath);
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // [^\n]* cannot cross a line end, so the pattern needs two ERROR lines directly after one
    // another, one for each refused call.
    EXPECT_THAT(text, testing::ContainsRegex("ERROR[^\n]*Unsupported\n[^\n]*ERROR[^\n]*Unsupported\n"))
            << text;
}

} // namespace
} // namespace Kestravion::Utils
