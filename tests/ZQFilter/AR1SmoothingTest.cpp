// Tests of AR1 smoothing: coefficients, line and map smoothing, and the vertical twins.
#include "ZQFilter/AR1Smoothing.h"

#include "FilterTestMaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using Kestravion::Test::AlignedMap;
using Kestravion::Test::MapSize;

// Pins the smoothing coefficients to fixed tables, the line and map smoothing to values traced by
// hand, and the two vertical twins to each other. ofLevel and ofStrength fetch a weight triple as
// Coefficients, which the vertical tests hand to runVertical. That helper copies the source into
// aligned maps, runs one twin and returns its output with its status, so a test can compare two
// runs directly. The tests share only the constant step edge and otherwise build their own maps.
struct Coefficients
{
    // Weights are fractions of 1 << shift: {7, 1, 3} takes 7/8 of the new sample and 1/8 of the
    // previous result.
    std::int16_t numNew;
    std::int16_t numPrev;
    std::int16_t shift;

    bool operator==(const Coefficients&) const = default;
};

Coefficients ofLevel(std::int32_t level)
{
    Coefficients c;
    ZQFilter_AR1_ComputeNumAndShift(level, &c.numNew, &c.numPrev, &c.shift);
    return c;
}

Coefficients ofStrength(float strength)
{
    Coefficients c;
    ZQFilter_AR1_ComputeNumAndShiftFloat(strength, &c.numNew, &c.numPrev, &c.shift);
    return c;
}

// Levels below 0 must give the weakest smoothing and levels above 6 the strongest.
TEST(AR1CoefficientsTest, LevelsAreClampedAndKeepValuesInRange)
{
    EXPECT_EQ(ofLevel(-3), (Coefficients{7, 1, 3}));
    EXPECT_EQ(ofLevel(3), (Coefficients{1, 1, 1}));
    EXPECT_EQ(ofLevel(9), (Coefficients{1, 7, 3}));
    // Starting at 1.0 makes the first comparison demand that even level 0 smooths a little: 7/8 is
    // less than 1.
    double previousWeight = 1.0;
    for (std::int32_t level = 0; level <= 6; ++level) {
        const Coefficients c = ofLevel(level);
        // Weights that add up to 1 << shift leave a constant signal unchanged, which the constant
        // map tests rely on.
        EXPECT_EQ(c.numNew + c.numPrev, 1 << c.shift) << "level " << level;
        const double newWeight = double(c.numNew) / (1 << c.shift);
        EXPECT_LT(newWeight, previousWeight) << "level " << level << " must smooth more than the one before";
        previousWeight = newWeight;
    }
}

TEST(AR1CoefficientsTest, StrengthMapsOntoLevels)
{
    // Strengths outside 0 to 1 land on the end levels, and NaN, which no ordinary comparison would
    // clamp, must land on level 0.
    const struct
    {
        float strength;
        std::int32_t level;
    } cases[] = {{-1.0f, 0},  {0.0f, 0}, {0.143f, 1}, {0.5f, 3},
                 {0.999f, 6}, {1.0f, 6}, {2.0f, 6},   {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ofStrength(c.strength), ofLevel(c.level)) << "strength " << c.strength;
}

// The edge lies between indices 7 and 8, so its spread shows on both sides.
const std::vector<std::int16_t> stepEdge{1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000,
                                         2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000};

TEST(AR1Smoothing1DTest, StepEdgeSeparateAndInPlace)
{
    std::vector<std::int16_t> scratch(stepEdge.size());
    std::vector<std::int16_t> dst(stepEdge.size());
    ZQFilter_AR1_Smoothing1D(stepEdge.data(), 16, 1, 1, 1, 1, scratch.data(), dst.data());
    // The values equal the truncated mean of a forward and a backward pass over the source. At
    // index 8 the forward pass gives (2000 + 1000) >> 1 = 1500 and the backward pass 2000, hence
    // 1750; at index 7 they give 1000 and 1500, hence 1250.
    EXPECT_EQ(dst, (std::vector<std::int16_t>{1001, 1003, 1007, 1015, 1031, 1062, 1125, 1250, 1750, 1875,
                                              1937, 1968, 1984, 1992, 1996, 1998}));

    // In place, the backward recursion starts from the value just written at the end of the line.
    std::vector<std::int16_t> line = stepEdge;
    ZQFilter_AR1_Smoothing1D(line.data(), 16, 1, 1, 1, 1, scratch.data(), line.data());
    // The last sample is already 1998 when the backward pass starts, not 2000. At index 14 that
    // pass gives (2000 + 1998) >> 1 = 1999, and its mean with the forward 1992 is 1995 instead of
    // 1996.
    EXPECT_EQ(line, (std::vector<std::int16_t>{1001, 1003, 1007, 1015, 1031, 1062, 1124, 1249, 1749, 1874,
                                               1937, 1968, 1983, 1991, 1995, 1998}));
}

TEST(AR1Smoothing1DTest, SingleSampleIsCopiedAndStrideSkipsOtherSamples)
{
    const std::int16_t sample = 1234;
    std::int16_t scratch = 0;
    std::int16_t dst = 0;
    ZQFilter_AR1_Smoothing1D(&sample, 1, 1, 1, 7, 3, &scratch, &dst);
    EXPECT_EQ(dst, sample);
    EXPECT_EQ(scratch, sample);

    // The step edge interleaved with a second line: stride 2 smooths one line and leaves the other alone.
    std::vector<std::int16_t> interleaved;
    for (std::int16_t value : stepEdge) {
        interleaved.push_back(value);
        interleaved.push_back(-7);
    }
    std::vector<std::int16_t> scratchLine(16);
    std::vector<std::int16_t> contiguous(16);
    ZQFilter_AR1_Smoothing1D(stepEdge.data(), 16, 1, 5, 3, 3, scratchLine.data(), contiguous.data());
    // The destination starts as a copy of the interleaved data, so a write to an odd position
    // would replace its -7 and be noticed.
    std::vector<std::int16_t> strided = interleaved;
    ZQFilter_AR1_Smoothing1D(interleaved.data(), 16, 2, 5, 3, 3, scratchLine.data(), strided.data());
    for (std::size_t k = 0; k < 16; ++k) {
        EXPECT_EQ(strided[2 * k], contiguous[k]) << k;
        EXPECT_EQ(strided[2 * k + 1], -7) << k;
    }
}

// The scratch buffer holds just one row of 16 samples, which also covers a column of 5.
TEST(AR1Smoothing2DTest, ConstantMapStaysAndEqualRowsSmoothLikeTheirLine)
{
    const std::uint32_t width = 16;
    const std::uint32_t height = 5;
    std::vector<std::int16_t> scratch(width);
    std::vector<std::int16_t> constant(width * height, 3210);
    std::vector<std::int16_t> dst(width * height);
    ZQFilter_AR1_Smoothing2D(constant.data(), width, height, 4, scratch.data(), dst.data());
    EXPECT_EQ(dst, constant);

    // Every row the step edge: the rows come out as the smoothed line, and the then constant columns stay.
    std::vector<std::int16_t> rows;
    for (std::uint32_t y = 0; y < height; ++y)
        rows.insert(rows.end(), stepEdge.begin(), stepEdge.end());
    // Level 3 has the weights {1, 1, 1}, so the reference line below is made with those numbers.
    ZQFilter_AR1_Smoothing2D(rows.data(), width, height, 3, scratch.data(), dst.data());
    std::vector<std::int16_t> line(width);
    ZQFilter_AR1_Smoothing1D(stepEdge.data(), 16, 1, 1, 1, 1, scratch.data(), line.data());
    for (std::uint32_t y = 0; y < height; ++y)
        EXPECT_EQ(std::vector<std::int16_t>(dst.begin() + y * width, dst.begin() + (y + 1) * width), line)
                << y;
}

struct VerticalRun
{
    std::vector<std::int16_t> dst;
    std::uint32_t status;
};

// Source and scratch are aligned here because the vector twin refuses maps that are not. The
// output is zeroed first, so a pixel left unwritten has a known value.
VerticalRun runVertical(bool vector, const std::vector<std::int16_t>& src, std::uint32_t width,
                        std::uint32_t height, std::int16_t maxValue, const Coefficients& c)
{
    AlignedMap<std::int16_t> input(src);
    AlignedMap<std::int16_t> scratch(src.size());
    AlignedMap<std::int16_t> output(src.size());
    output.fill(0);
    const auto function = vector ? ZQFilter_AR1_VerticalSmoothing_SIMD : ZQFilter_AR1_VerticalSmoothing_ALU;
    const std::uint32_t status = function(input.data(), width, height, maxValue, c.numNew, c.numPrev, c.shift,
                                          scratch.data(), output.data());
    return {output.values(), status};
}

// With the weights {1, 7, 3} the sum for 4095 is 4095 * 8 = 32760, which still fits a signed
// 16-bit lane; 4096 would give 32768 and wrap. The cap of 8000 plays no part.
TEST(AR1VerticalTest, ConstantMapBelowTheWrapLimitStays)
{
    for (bool vector : {false, true}) {
        const std::vector<std::int16_t> constant(16 * 4, 4095);
        const VerticalRun run = runVertical(vector, constant, 16, 4, 8000, ofLevel(6));
        EXPECT_EQ(run.status, 0u);
        EXPECT_EQ(run.dst, constant) << (vector ? "vector" : "scalar");
    }
}

// Negative input is raised to the cap, not kept: read as unsigned 16 bits, -5 is 65531 and so
// above 1000. All three rows then hold 1000, and smoothing leaves them there.
TEST(AR1VerticalTest, NegativeAndLargeValuesAreCappedToMaxValue)
{
    std::vector<std::int16_t> src(8 * 3, -5);
    std::fill(src.begin() + 8, src.begin() + 16, 30000);
    for (bool vector : {false, true})
        EXPECT_EQ(runVertical(vector, src, 8, 3, 1000, ofLevel(2)).dst, std::vector<std::int16_t>(24, 1000));
}

TEST(AR1VerticalTest, VectorTwinRefusesMisalignedMapsAndChangesNothing)
{
    const Coefficients c = ofLevel(3);
    const std::vector<std::int16_t> values(32, 100);
    // Each round shifts one of the three maps by 4 samples, which is 8 bytes and breaks 16-byte
    // alignment. The fill values 7 and 100 reveal any write made before the refusal.
    for (int misaligned = 0; misaligned < 3; ++misaligned) {
        AlignedMap<std::int16_t> src(values, misaligned == 0 ? 4 : 0);
        AlignedMap<std::int16_t> scratch(values, misaligned == 1 ? 4 : 0);
        AlignedMap<std::int16_t> dst(std::vector<std::int16_t>(32, 7), misaligned == 2 ? 4 : 0);
        EXPECT_EQ(ZQFilter_AR1_VerticalSmoothing_SIMD(src.data(), 8, 4, 8000, c.numNew, c.numPrev, c.shift,
                                                      scratch.data(), dst.data()),
                  1u);
        EXPECT_EQ(dst.values(), std::vector<std::int16_t>(32, 7));
        EXPECT_EQ(scratch.values(), values);
    }
}

// Unlike the line smoothing above, where working in place changes some results by one, the
// vertical twins must give identical maps either way.
TEST(AR1VerticalTest, InPlaceGivesTheSameMap)
{
    const std::vector<std::int16_t> src = Kestravion::Test::uniformValues<std::int16_t>(16 * 6, 3, 0, 4000);
    const Coefficients c = ofLevel(1);
    for (bool vector : {false, true}) {
        AlignedMap<std::int16_t> map(src);
        AlignedMap<std::int16_t> scratch(src.size());
        const auto function =
                vector ? ZQFilter_AR1_VerticalSmoothing_SIMD : ZQFilter_AR1_VerticalSmoothing_ALU;
        function(map.data(), 16, 6, 8000, c.numNew, c.numPrev, c.shift, scratch.data(), map.data());
        EXPECT_EQ(map.values(), runVertical(vector, src, 16, 6, 8000, c).dst);
    }
}

// Coefficients no smoothing level gives, on values at the ends of 16 bits: products that reach 2^31 and
// shift counts beyond the lanes. Nothing traps, and the vertical twins still agree.
TEST(AR1VerticalTest, CoefficientsOutsideTheLevelsKeepTheTwinsEqual)
{
    const std::vector<std::int16_t> ends = {-32768, 32767, -32768, -32768, 0, 32767, -1, 1};
    std::vector<std::int16_t> map;
    // Each value fills a row of 8, so every column runs through the whole sequence of extremes.
    for (std::int16_t value : ends)
        map.insert(map.end(), 8, value);
    // In the first entry -32768 * -32768 is 2^30, and two such products add up to 2^31, one more
    // than a signed 32-bit integer holds.
    const Coefficients extreme[] = {{-32768, -32768, 0}, {32767, 32767, 16}, {1, 1, 40}, {1, 1, -1}};
    for (const Coefficients& c : extreme) {
        EXPECT_EQ(runVertical(true, map, 8, 8, 32767, c).dst, runVertical(false, map, 8, 8, 32767, c).dst)
                << "shift " << c.shift;
        std::vector<std::int16_t> scratch(ends.size());
        std::vector<std::int16_t> line(ends.size());
        // The line smoothing has no twin to compare with, so it only has to finish; its output is
        // not checked.
        ZQFilter_AR1_Smoothing1D(ends.data(), 8, 1, c.numNew, c.numPrev, c.shift, scratch.data(),
                                 line.data());
    }
}

// Random values over the whole 16-bit range, so that capping and wrap-around are exercised as well.
class AR1VerticalTwinsTest : public testing::TestWithParam<MapSize>
{};

TEST_P(AR1VerticalTwinsTest, TwinsGiveTheSameMapEveryRowIncluded)
{
    const MapSize size = GetParam();
    const std::vector<std::int16_t> src =
            Kestravion::Test::uniformValues<std::int16_t>(size.count(), size.width, -32768, 32767);
    // Both end levels and the middle one, so the new sample's weight goes from 7/8 through 1/2 to
    // 1/8.
    for (std::int32_t level : {0, 3, 6}) {
        const Coefficients c = ofLevel(level);
        const VerticalRun vector = runVertical(true, src, size.width, size.height, 20000, c);
        // A refusal must stop the case here, since the output would not be a smoothed map worth
        // comparing.
        ASSERT_EQ(vector.status, 0u);
        EXPECT_EQ(vector.dst, runVertical(false, src, size.width, size.height, 20000, c).dst)
                << "level " << level;
    }
}

// Widths 12 and 3 are not multiples of the eight 16-bit lanes in a 16-byte vector, yet the vector
// twin must accept them and match on the leftover columns too.
INSTANTIATE_TEST_SUITE_P(Sizes, AR1VerticalTwinsTest,
                         testing::Values(MapSize{16, 4}, MapSize{160, 120}, MapSize{320, 120},
                                         MapSize{320, 240}, MapSize{640, 480}, MapSize{12, 5}, MapSize{3, 7}),
                         Kestravion::Test::sizeName);

} // namespace
