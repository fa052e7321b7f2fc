// Pixel binning on small frames: the fixed 2 x 2 blocks, the adaptive blocks of weak samples, and the
// conversions of amplitude-and-phase and range-coded frames to I/Q planes.
#include "processing/PixelBinning.h"
#include "processing/DepthProcessingTesting.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using Calc::PixelBinning;

// The samples a camera marks saturated, which binning keeps and makes.
constexpr std::int16_t sat = 0x7FFF;

// Two plain planes of width x rows samples.
struct Planes
{
    int width;
    int rows;
    std::vector<std::int16_t> words; // I plane, then Q plane

    Planes(int w, int r)
        : width(w)
        , rows(r)
        , words(static_cast<std::size_t>(2 * w * r), 0)
    {}
    std::int16_t& i(int x, int y) { return words[static_cast<std::size_t>(y * width + x)]; }
    std::int16_t& q(int x, int y) { return words[static_cast<std::size_t>(width * rows + y * width + x)]; }
    std::uint16_t* first() { return reinterpret_cast<std::uint16_t*>(words.data()); }
    std::uint16_t* second() { return reinterpret_cast<std::uint16_t*>(words.data() + width * rows); }
};

class Binning : public ::testing::Test
{
protected:
    // Bins plain PIQ planes; returns what binFrame answers, the streams left in first and second.
    bool bin(const BinningArgs& args, Planes& planes, FourCC format = Core::createFourCC(Core::FOURCC_PIQ))
    {
        EXPECT_TRUE(binning.prepare(planes.width * planes.rows));
        first = planes.first();
        second = planes.second();
        return binning.binFrame(args, format, planes.width, first, second);
    }
    std::int16_t out(const std::uint16_t* stream, int index) const
    {
        return static_cast<std::int16_t>(stream[index]);
    }

    SharedMemoryScope sharedMemory;
    ScratchOwner owner;
    PixelBinning binning{owner};
    std::uint16_t* first = nullptr;
    std::uint16_t* second = nullptr;
};

struct FixedCase
{
    const char* name;
    std::array<std::int16_t, 4> block; // top left, top right, bottom left, bottom right
    std::int16_t expected;
};

class FixedBinning : public Binning, public ::testing::WithParamInterface<FixedCase>
{};

TEST_P(FixedBinning, GivesEverySampleOfTheBlockItsHalvedSum)
{
    const FixedCase& c = GetParam();
    Planes planes(8, 2);
    planes.i(2, 0) = c.block[0];
    planes.i(3, 0) = c.block[1];
    planes.i(2, 1) = c.block[2];
    planes.i(3, 1) = c.block[3];
    planes.q(6, 0) = 7;
    planes.q(6, 1) = 9;
    EXPECT_FALSE(bin({PixelBinning::fixedMode, 0, 4}, planes));
    EXPECT_EQ(first, planes.first()); // in place
    for (const auto& [x, y] : {std::pair{2, 0}, {3, 0}, {2, 1}, {3, 1}})
        EXPECT_EQ(planes.i(x, y), c.expected) << x << "," << y;
    EXPECT_EQ(planes.i(0, 0), 0);
    EXPECT_EQ(planes.q(7, 1), 8);
}

INSTANTIATE_TEST_SUITE_P(Blocks, FixedBinning,
                         ::testing::Values(FixedCase{"sum", {100, 200, 300, 400}, 500},
                                           FixedCase{"negative", {-100, -200, -300, -401}, -501},
                                           FixedCase{"beyond16Bits", {30000, 30000, 30000, 30000}, sat},
                                           FixedCase{"belowInt16", {-30000, -30000, -30000, -30000}, sat},
                                           FixedCase{"oneSaturated", {1, 2, sat, 4}, sat}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Binning, FixedModeBinsInterleavedStreamsInPlace)
{
    // Width 8, two rows: one block of 8 I words then 8 Q words a row.
    std::vector<std::int16_t> frame(32, 0);
    frame[0] = 100;
    frame[1] = 200;
    frame[16] = 300;
    frame[17] = 400;
    frame[8] = 1;
    frame[24] = 3;
    ASSERT_TRUE(binning.prepare(16));
    first = reinterpret_cast<std::uint16_t*>(frame.data());
    second = first + 16; // what the raw path passes; interleaved streams ignore it
    EXPECT_FALSE(binning.binFrame({PixelBinning::fixedMode, 0, 4}, Core::createFourCC(Core::FOURCC_I8IQ), 8,
                                  first, second));
    EXPECT_EQ(frame[0], 500);
    EXPECT_EQ(frame[17], 500);
    EXPECT_EQ(frame[8], 2);
    EXPECT_EQ(frame[25], 2);
}

TEST_F(Binning, AdaptiveModeWithThresholdZeroChangesNothing)
{
    Planes planes(8, 4);
    for (int k = 0; k < 32; ++k) {
        planes.words[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(k * 37 - 500);
        planes.words[static_cast<std::size_t>(32 + k)] = static_cast<std::int16_t>(k % 5);
    }
    const std::vector<std::int16_t> before = planes.words;
    EXPECT_TRUE(bin({PixelBinning::adaptiveMode, 0, 4}, planes));
    for (int k = 0; k < 32; ++k) {
        EXPECT_EQ(out(first, k), before[static_cast<std::size_t>(k)]);
        EXPECT_EQ(out(second, k), before[static_cast<std::size_t>(32 + k)]);
    }
}

TEST_F(Binning, AdaptiveModeFillsWeakAreasFromTheFirstBlockSizeThatMakesThemStrong)
{
    // Columns 0-3 weak (I = 10): 2 x 2 blocks give 20, below 35; the 4 x 4 block gives 40. Columns 4-7
    // strong.
    Planes planes(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            planes.i(x, y) = x < 4 ? 10 : 1000;
    EXPECT_TRUE(bin({PixelBinning::adaptiveMode, 35, 4}, planes));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(out(first, y * 8 + x), x < 4 ? 40 : 1000) << x << "," << y;
            EXPECT_EQ(out(second, y * 8 + x), 0);
        }
}

TEST_F(Binning, AdaptiveModeUpToTwoFillsEveryBlockWithTwoWeakSamples)
{
    Planes planes(8, 2);
    for (int x = 0; x < 8; ++x) {
        planes.i(x, 0) = 10;
        planes.i(x, 1) = x < 2 ? 2000 : 10;
    }
    planes.i(2, 0) = planes.i(3, 0) = planes.i(3, 1) = 2000; // one weak sample left in that block
    EXPECT_TRUE(bin({PixelBinning::adaptiveMode, 1000, 2}, planes));
    EXPECT_EQ(out(first, 0), 14);     // two weak: 20 / √2
    EXPECT_EQ(out(first, 8), 2000);   // strong samples keep their value
    EXPECT_EQ(out(first, 8 + 2), 10); // alone in its block
    EXPECT_EQ(out(first, 4), 20);     // four weak: 40 / 2
    EXPECT_EQ(out(first, 8 + 7), 20);
}

TEST_F(Binning, AdaptiveModeWritesInterleavedFramesBackInTheirLayout)
{
    std::vector<std::int16_t> frame(32, 10); // I and Q words 10 everywhere, weak against 1000
    ASSERT_TRUE(binning.prepare(16));
    first = reinterpret_cast<std::uint16_t*>(frame.data());
    second = first + 16;
    std::uint16_t* const frameStart = first;
    EXPECT_FALSE(binning.binFrame({PixelBinning::adaptiveMode, 1000, 2},
                                  Core::createFourCC(Core::FOURCC_I8IQ), 8, first, second));
    EXPECT_EQ(first, frameStart);
    for (std::int16_t word : frame)
        EXPECT_EQ(word, 20); // 4 × 10 / √4 in both streams
}

struct ConversionCase
{
    const char* name;
    Core::FourCCs code;
    std::int16_t firstWord;
    std::int16_t secondWord;
    std::int16_t i;
    std::int16_t q;
};

class BinningConversion : public Binning, public ::testing::WithParamInterface<ConversionCase>
{};

// Adaptive binning with threshold 0 leaves the converted planes as they are.
TEST_P(BinningConversion, GivesIQPlanes)
{
    const ConversionCase& c = GetParam();
    std::vector<std::int16_t> frame(32, 0);
    frame[3] = c.firstWord;
    frame[8 + 3] = c.secondWord;
    ASSERT_TRUE(binning.prepare(16));
    first = reinterpret_cast<std::uint16_t*>(frame.data());
    second = first + 16;
    EXPECT_TRUE(binning.binFrame({PixelBinning::adaptiveMode, 0, 2}, Core::createFourCC(c.code), 8, first,
                                 second));
    EXPECT_EQ(out(first, 3), c.i);
    EXPECT_EQ(out(second, 3), c.q);
}

INSTANTIATE_TEST_SUITE_P(
        Words, BinningConversion,
        ::testing::Values(
                ConversionCase{"amplitudeInvalid", Core::FOURCC_I8CP, 0x2000 | 1000, 0, sat, sat},
                ConversionCase{"amplitudeInvalidWithEveryBit", Core::FOURCC_I8CP, -1, 0x3FFF, sat, sat},
                ConversionCase{"amplitudePhase0", Core::FOURCC_I8CP, 1000, 0, 1000, 0},
                ConversionCase{"amplitudeQuarterTurn", Core::FOURCC_I8CP, 1000, 4096, 0, -1000},
                ConversionCase{"amplitudeHalfTurn", Core::FOURCC_I8CP, 1000, 8192, -1000, 0},
                // Every bit of the 13-bit amplitude and the 14-bit phase: 8191 one step short of a whole
                // turn, where cos θ / (|sin θ| + |cos θ|) is 0.999617 and −sin θ / (|sin θ| + |cos θ|)
                // 0.000383.
                ConversionCase{"amplitudePhaseEveryBit", Core::FOURCC_I8CP, 0x1FFF, 0x3FFF, 8187, 3},
                // The bits above both fields are not read.
                ConversionCase{"amplitudePhaseBitsAboveIgnored", Core::FOURCC_I8CP,
                               static_cast<std::int16_t>(0xC000 | 0x1FFF),
                               static_cast<std::int16_t>(0xC000 | 0x1000), 0, -8191},
                ConversionCase{"rangeCodedPlain", Core::FOURCC_M8IQ, 300, -200 & 0x7FFF, 600,
                               static_cast<std::int16_t>((-200 & 0x7FFF) * 2)},
                ConversionCase{"rangeCodedPositive", Core::FOURCC_M8IQ, 300, 200, 600, 400},
                // 15-bit samples of every bit (-1 each), doubled: bit 14 of both words without bit 15 of the
                // second is no second step.
                ConversionCase{"rangeCodedPlainEveryBit", Core::FOURCC_M8IQ, 0x7FFF, 0x7FFF, -2, -2},
                // 14-bit samples of every bit (-1 each) on a second step, times four.
                ConversionCase{"rangeCodedSecondStepEveryBit", Core::FOURCC_M8IQ, 0x7FFF,
                               static_cast<std::int16_t>(0x8000 | 0x3FFF), -4, -4},
                ConversionCase{"rangeCodedSecondStep", Core::FOURCC_M8IQ, 0x4000 | 5,
                               static_cast<std::int16_t>(0x8000 | 7), 20,
                               static_cast<std::int16_t>(4 * static_cast<std::int16_t>(0x8000 | 7))},
                ConversionCase{"rangeCodedStatus", Core::FOURCC_M8IQ, 5,
                               static_cast<std::int16_t>(0x8000 | 0x4000 | 7), sat, sat}),
        [](const auto& info) { return std::string(info.param.name); });

struct FitCase
{
    const char* name;
    BinningArgs args;
    int width;
    int rows;
    bool fits;
};

class BinningFit : public ::testing::TestWithParam<FitCase>
{};

TEST_P(BinningFit, AcceptsOnlySizesTheWalksTile)
{
    const FitCase& c = GetParam();
    EXPECT_EQ(PixelBinning::fits(c.args, c.width, c.rows), c.fits);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BinningFit,
                         ::testing::Values(FitCase{"fixed", {1, 0, 4}, 320, 240, true},
                                           FitCase{"fixedOddRows", {1, 0, 4}, 320, 241, false},
                                           FitCase{"fixedWidthNotMultipleOf4", {1, 0, 4}, 34, 240, false},
                                           FitCase{"fixedOVVGA", {1, 0, 4}, 636, 480, true},
                                           FitCase{"adaptive4OVVGA", {2, 0, 4}, 636, 480, true},
                                           FitCase{"adaptive8OVVGA", {2, 0, 8}, 636, 480, false},
                                           FitCase{"adaptive8", {2, 0, 8}, 320, 240, true},
                                           FitCase{"adaptive8RowsOf12", {2, 0, 8}, 32, 12, false},
                                           FitCase{"adaptive16Width8", {2, 0, 16}, 8, 16, false},
                                           FitCase{"adaptiveHuge", {2, 0, 0x7FFFFFFF}, 320, 240, false},
                                           FitCase{"adaptiveBelowTwo", {2, 0, -3}, 8, 2, true},
                                           FitCase{"empty", {1, 0, 4}, 0, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace Kestravion::Test
