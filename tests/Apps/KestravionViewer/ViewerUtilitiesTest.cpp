// The viewer's small helpers: flag and frequency names, times, aligned memory, text colour, readable files,
// and the YUYV conversion against its worked groups and against ffmpeg over a whole frame.
#include "ViewerTestSupport.h"

#include "render/ViewerUtilities.h"
#include "render/YuyvConversion.h"

#include "support/ScratchDirectory.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace Kestravion::Test {
namespace {

// A row keeps its QString by value, so the names made in the initialiser are still there when the
// loop compares them.
TEST(ViewerUtilitiesTest, NamesOfFlagsAndFrequencies)
{
    struct Row
    {
        QString actual;
        const char* expected;
    };
    // The phase flags go through a signed 16-bit value: 0x8005 is 32773, and 32773 - 65536 gives
    // the -32763 of the unknown name. The micro part of a time is padded to six digits, and
    // 4294967296 is 2^32, which a 32-bit count would turn into 0.
    const Row rows[] = {
            {phaseFlagName(0x8001), "Low confidence"},   {phaseFlagName(0x8004), "Kamikaze"},
            {phaseFlagName(0x8005), "Unknown (-32763)"}, {phaseFlagName(7), "Unknown (7)"},
            {depthFlagName(32002), "Saturated"},         {depthFlagName(32003), "Aliased"},
            {depthFlagName(32005), "Unknown (32005)"},   {floatDepthFlagName(-1.0f), "Low confidence"},
            {floatDepthFlagName(-4.0f), "Kamikaze"},     {floatDepthFlagName(-0.5f), "Unknown (-0.5)"},
            {powerLineFrequencyName(0), "Disabled"},     {powerLineFrequencyName(1), "50Hz"},
            {powerLineFrequencyName(2), "60Hz"},         {powerLineFrequencyName(3), "Bad value"},
            {formatSecondsMicro(5000001), "5.000001"},   {formatSecondsMicro(4294967296ull), "4294.967296"},
            {formatSecondsMicro(0), "0.000000"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.actual.toStdString(), row.expected);
}

TEST(ViewerUtilitiesTest, AlignedMemoryAndReadableFiles)
{
    for (int alignment : {1, 4, 16, 64, 4096}) {
        auto* memory = static_cast<unsigned char*>(alignedMalloc(100, alignment));
        ASSERT_NE(memory, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % static_cast<std::uintptr_t>(alignment), 0u);
        // Writing all 100 bytes shows that the block has its full size behind the aligned address.
        std::memset(memory, 0xA5, 100);
        alignedFree(memory);
    }
    // 12 is no power of two, so the request is refused with null, and freeing null must do
    // nothing.
    EXPECT_EQ(alignedMalloc(100, 12), nullptr);
    alignedFree(nullptr);

    ScratchDirectory scratch;
    const std::string path = scratch.file("readable");
    EXPECT_FALSE(isFileReadable(path.c_str()));
    // The unnamed stream is closed at the end of this statement, so the byte is in the file before
    // the next check.
    std::ofstream(path) << "x";
    EXPECT_TRUE(isFileReadable(path.c_str()));
}

TEST(ViewerUtilitiesTest, TextColourHoldsInEveryGroup)
{
    viewerTestApplication();
    QLabel label("text");
    setWidgetTextColor(&label, QColor(0xff0000));
    // Qt keeps a colour per group, and a style may grey the disabled one, so setting only the
    // current group would pass for one of the three.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        EXPECT_EQ(label.palette().color(group, QPalette::WindowText), QColor(0xff0000));
        EXPECT_EQ(label.palette().color(group, QPalette::Text), QColor(0xff0000));
    }
    EXPECT_EQ(label.palette().color(QPalette::Window), QPalette().color(QPalette::Window));
}

TEST(ViewerUtilitiesTest, YuyvGroupsGiveTheirWorkedPixels)
{
    // The conversion reads these tables, so they are filled before the first call.
    initYuvTables();
    // A group is Y0 U Y1 V for two pixels. With neutral chroma 128, luma 16 is black and 235
    // white; 81 with U 90 and V 240 is pure red, which BGR order stores as 0, 0, 255.
    const unsigned char source[] = {16, 128, 235, 128, 81, 90, 81, 240};
    unsigned char pixels[13];
    std::memset(pixels, 0x77, sizeof pixels);
    yuyvToBgr(pixels, source, 3); // one group: the odd pixel stays unwritten
    const unsigned char blackWhite[] = {0, 0, 0, 255, 255, 255};
    EXPECT_EQ(std::memcmp(pixels, blackWhite, 6), 0);
    EXPECT_EQ(pixels[6], 0x77);
    yuyvToBgr(pixels, source + 4, 2);
    const unsigned char red[] = {0, 0, 255};
    EXPECT_EQ(std::memcmp(pixels, red, 3), 0);
    // One pixel is less than a group and -4 is no count: both must write nothing. Had either
    // converted the first group, the red left by the call before would have turned black.
    yuyvToBgr(pixels, source, 1);
    yuyvToBgr(pixels, source, -4);
    EXPECT_EQ(std::memcmp(pixels, red, 3), 0);
}

TEST(ViewerUtilitiesTest, YuyvFrameMatchesFfmpegWithinTwo)
{
    initYuvTables();
    constexpr int width = 64, height = 48;
    // Random luma; chroma random per row but constant along it, so ffmpeg's chroma siting changes nothing.
    // Studio-range values only: ffmpeg's own integer path wraps for colours far outside the gamut.
    std::mt19937 random(54);
    std::uniform_int_distribution<int> luma(16, 235);
    std::uniform_int_distribution<int> chroma(16, 240);
    std::vector<unsigned char> frame(width * height * 2);
    for (int y = 0; y < height; ++y) {
        const auto u = static_cast<unsigned char>(chroma(random));
        const auto v = static_cast<unsigned char>(chroma(random));
        for (int x = 0; x < width; x += 2) {
            // Two bytes per pixel: x = 2 in row 1 starts at (64 + 2) * 2 = 132.
            unsigned char* p = &frame[(y * width + x) * 2];
            p[0] = static_cast<unsigned char>(luma(random));
            p[1] = u;
            p[2] = static_cast<unsigned char>(luma(random));
            p[3] = v;
        }
    }
    ScratchDirectory scratch;
    const std::string in = scratch.file("frame.yuyv");
    const std::string out = scratch.file("frame.bgr");
    writeFile(in, frame.data(), frame.size());
    const CommandResult ffmpeg = runCommand(
            "ffmpeg -loglevel error -f rawvideo -pix_fmt yuyv422 -s 64x48 -i " + in +
            " -sws_flags neighbor+accurate_rnd+full_chroma_int -f rawvideo -pix_fmt bgr24 -y " + out);
    ASSERT_EQ(ffmpeg.status, 0) << ffmpeg.output;
    std::ifstream file(out, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<unsigned char> expected((std::istreambuf_iterator<char>(file)),
                                              std::istreambuf_iterator<char>());
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(width * height * 3));

    std::vector<unsigned char> actual(expected.size());
    yuyvToBgr(actual.data(), frame.data(), width * height);
    // Both bytes are promoted to int before the subtraction, so 1 - 3 is -2 and not 254.
    for (std::size_t i = 0; i < actual.size(); ++i)
        ASSERT_LE(std::abs(actual[i] - expected[i]), 2) << "byte " << i;
}

} // namespace
} // namespace Kestravion::Test
