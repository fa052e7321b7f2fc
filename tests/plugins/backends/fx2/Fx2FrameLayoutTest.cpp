// The FX2 back end's frame arithmetic: frame time-outs, transfer sizes, and region expansion checked value by
// value against where each pixel of the region belongs in the full frame.
#include "plugins/backends/fx2/Fx2FrameLayout.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Kestravion::Plugin {
namespace {

TEST(Fx2FrameTimeout, FollowsTheRateAndKeepsTheDefaultWithoutOne)
{
    struct Case
    {
        int framesPerSecond;
        int timeoutMs;
    };
    for (const Case c :
         {Case{25, 60}, Case{30, 49}, Case{60, 24}, Case{1, 1500}, Case{0, 100}, Case{-30, 100}})
        EXPECT_EQ(fx2FrameTimeoutMs(c.framesPerSecond), c.timeoutMs) << c.framesPerSecond << " fps";
    EXPECT_EQ(defaultFx2FrameTimeoutMs, 100);
}

TEST(Fx2TransferSize, BytesPerPixelAndMultiplierByFormat)
{
    const FourCC i8iq{Core::FOURCC_I8IQ, false, 2};
    const FourCC piq{Core::FOURCC_PIQ, false, 2};
    EXPECT_EQ(fx2BytesPerPixel(i8iq), 4);
    EXPECT_EQ(fx2BytesPerPixel(piq), 2);

    struct Case
    {
        int32_t format;
        bool flag;
        int multiplier;
    };
    for (const Case c : {Case{1, false, 1}, Case{1, true, 1}, Case{0, true, 3}, Case{2, true, 3},
                         Case{0, false, 2}, Case{2, false, 2}}) {
        EXPECT_EQ(fx2OutputMultiplier(c.format, c.flag), c.multiplier) << c.format << " " << c.flag;
        EXPECT_EQ(fx2TransferBytes(320, 240, i8iq, c.format, c.flag), 320 * 240 * 4 * c.multiplier);
    }
    // Sizes from descriptors and requests: beyond the maximum they stay beyond it, and a negative region or
    // FourCC never makes a size.
    EXPECT_GT(fx2TransferBytes(65536, 65536, i8iq, 0, true), maxFx2TransferBytes);
    EXPECT_GT(fx2TransferBytes(INT32_MAX, INT32_MAX, FourCC{Core::FOURCC_PIQ, false, INT32_MAX}, 0, true),
              maxFx2TransferBytes);
    EXPECT_EQ(fx2TransferBytes(-320, -240, i8iq, 1, false), 0);
    EXPECT_EQ(fx2TransferBytes(320, 240, FourCC{Core::FOURCC_PIQ, false, -2}, 1, false), 0);
    EXPECT_EQ(fx2TransferBytes(320, 0, i8iq, 1, false), 0);
}

struct Expansion
{
    RegionOfInterestInternal region;
    int32_t frameWidth;
    int32_t frameHeight;
};

// Source value i of the board's region data, never 0 so that a zero means untouched.
uint16_t sourceValue(std::size_t i)
{
    return static_cast<uint16_t>(i % 65535 + 1);
}

// Where each pixel lives in a frame whose FourCC third field is 4: column c of row y is in group c / 8 at
// place c % 8, its first-half value 16-bit unit (c / 8) x 16 + c % 8 of the row, its second-half value 8
// units further.
std::vector<uint16_t> expectedFrame(const Expansion& e)
{
    const std::size_t rowUnits = static_cast<std::size_t>(e.frameWidth) * 2;
    std::vector<uint16_t> frame(rowUnits * static_cast<std::size_t>(e.frameHeight), 0);
    const int groups = e.region.width / 8;
    std::size_t i = 0;
    for (int r = 0; r < e.region.height; ++r) {
        for (int g = 0; g < groups; ++g) {
            for (int half = 0; half < 2; ++half) {
                for (int k = 0; k < 8; ++k) {
                    const std::size_t column = static_cast<std::size_t>(e.region.x + 8 * g + k);
                    frame[(e.region.y + r) * rowUnits + column / 8 * 16 + column % 8 + half * 8] =
                            sourceValue(i++);
                }
            }
        }
    }
    return frame;
}

std::vector<uint16_t> expand(const Expansion& e, std::size_t extraBytes = 0)
{
    const Fx2FrameGeometry geometry{e.frameWidth, e.frameHeight, 4};
    const std::size_t sourceValues = static_cast<std::size_t>(e.region.width / 8) * 16 * e.region.height;
    std::vector<uint16_t> source(sourceValues);
    for (std::size_t i = 0; i < sourceValues; ++i)
        source[i] = sourceValue(i);
    const std::size_t frameBytes = static_cast<std::size_t>(e.frameWidth) * e.frameHeight * 4;
    std::vector<uint16_t> destination((frameBytes + extraBytes) / 2, 0xEEEE);
    EXPECT_EQ(fx2RegionRefusal(e.region, geometry, sourceValues * 2, frameBytes + extraBytes), nullptr);
    fx2ExpandRegion(reinterpret_cast<const uint8_t*>(source.data()),
                    reinterpret_cast<uint8_t*>(destination.data()), frameBytes + extraBytes, e.region,
                    geometry);
    destination.resize(frameBytes / 2);
    return destination;
}

TEST(Fx2RegionExpansion, TheExampleRegionSpansTwoGroupsShiftedByFour)
{
    const Expansion example{{4, 2, 16, 2}, 32, 4};
    const std::vector<uint16_t> frame = expand(example);
    // Row 2 starts at unit 128; the first group's first half begins four values into frame group 0 and
    // carries on at the start of frame group 1.
    EXPECT_EQ(frame[128 + 4], sourceValue(0));
    EXPECT_EQ(frame[128 + 7], sourceValue(3));
    EXPECT_EQ(frame[128 + 16], sourceValue(4));
    EXPECT_EQ(frame[128 + 19], sourceValue(7));
    EXPECT_EQ(frame[128 + 12], sourceValue(8));
    EXPECT_EQ(frame[128 + 24], sourceValue(12));
    // The second source group starts at pixel 12, in the middle of frame group 1, and ends at pixel 19.
    EXPECT_EQ(frame[128 + 20], sourceValue(16));
    EXPECT_EQ(frame[128 + 32 + 3], sourceValue(23));
    EXPECT_EQ(frame[128 + 3], 0);
    EXPECT_EQ(frame[128 + 32 + 4], 0);
    EXPECT_EQ(frame, expectedFrame(example));
}

TEST(Fx2RegionExpansion, RegionsPlaceEveryValueWhereItsPixelBelongs)
{
    for (const Expansion e : {
                 Expansion{{0, 0, 8, 1}, 8, 1},
                 Expansion{{8, 1, 16, 3}, 32, 4},
                 Expansion{{1, 0, 8, 2}, 16, 2},
                 Expansion{{7, 3, 24, 1}, 32, 4},
                 Expansion{{3, 0, 13, 2}, 24, 2}, // 13 pixels: one whole group a row, the rest not sent
                 Expansion{{0, 5, 320, 1}, 320, 240},
                 Expansion{{37, 100, 160, 40}, 320, 240},
         }) {
        SCOPED_TRACE(testing::Message() << "x " << e.region.x << " y " << e.region.y << " width "
                                        << e.region.width << " height " << e.region.height);
        EXPECT_EQ(expand(e), expectedFrame(e));
        // The caller's whole buffer is zeroed, however much longer than the frame it is.
        const std::vector<uint16_t> longer = expand(e, 64);
        EXPECT_EQ(longer, expectedFrame(e));
    }
}

TEST(Fx2RegionExpansion, NarrowRegionsLeaveTheFrameZero)
{
    const Expansion narrow{{2, 1, 7, 3}, 16, 4};
    const std::vector<uint16_t> frame = expand(narrow);
    EXPECT_EQ(frame, std::vector<uint16_t>(frame.size(), 0));
}

TEST(Fx2RegionExpansion, RefusesWhatCannotFit)
{
    struct Case
    {
        const char* what;
        RegionOfInterestInternal region;
        Fx2FrameGeometry geometry;
        std::size_t sourceBytes;
        std::size_t destinationBytes;
    };
    const Fx2FrameGeometry vga{32, 4, 4};
    for (const Case c : {
                 Case{"wider than the frame", {20, 0, 16, 1}, vga, 64, 512},
                 Case{"below the frame", {0, 3, 8, 2}, vga, 64, 512},
                 Case{"a negative corner", {-8, 0, 8, 1}, vga, 32, 512},
                 Case{"a negative size", {0, 0, -8, 1}, vga, 32, 512},
                 Case{"a corner that wraps", {0x7FFFFFF8, 0, 16, 1}, vga, 64, 512},
                 Case{"a buffer smaller than the frame", {0, 0, 8, 1}, vga, 32, 511},
                 Case{"a transfer shorter than the groups", {0, 0, 16, 2}, vga, 127, 512},
                 // Rows of one 16-bit value a pixel are shorter than the groups' 16-unit stride.
                 Case{"groups past the end of short rows", {8, 3, 24, 1}, {32, 4, 2}, 96, 256},
         })
        EXPECT_NE(fx2RegionRefusal(c.region, c.geometry, c.sourceBytes, c.destinationBytes), nullptr)
                << c.what;
}

} // namespace
} // namespace Kestravion::Plugin
