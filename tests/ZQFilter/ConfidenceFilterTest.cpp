// Tests of the confidence filter: the rule, the vector twin's preconditions, and agreement of the twins.
#include "ZQFilter/ConfidenceFilter.h"

#include "FilterTestMaps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

namespace {

using Kestravion::Test::AlignedMap;
using Kestravion::Test::MapSize;

// Checks which depth pixels the confidence filter replaces with the invalid marker, and that its
// scalar and vector twins decide alike. A table of single pixels fixes the rule at its limits,
// each case spread over a small map and run through both twins. Further tests cover maps the
// vector twin refuses, empty maps, and random maps where the twins may differ only by rounding.
// The filter overwrites the depth map, so every run needs a fresh or refilled one.
constexpr std::int16_t invalid = 32001;

struct Settings
{
    // Given in millions: a pixel needs confidence * depth * depth of at least cy2Min * 1000000.
    std::int32_t cy2Min;
    // Inclusive limit: a depth equal to it stays.
    std::int16_t yMax;
    std::int16_t sureBadPix;
    // Confidence from this value up skips the product test, but not the depth limit.
    std::int16_t sureGoodPix;
};

struct PixelCase
{
    const char* what;
    Settings settings;
    std::int16_t depth;
    std::int16_t confidence;
    // When false, the depth must come out unchanged.
    bool invalidated;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its text instead
// of dumping its bytes.
void PrintTo(const PixelCase& c, std::ostream* out)
{
    *out << c.what;
}

constexpr Settings usual{2, 5000, 1, 1000};

// With cy2Min 2 the limit is 2000000. Depth 1000 with confidence 2 meets it exactly and stays;
// with confidence 1, 1414 squared is 1999396 and goes, while 1415 squared is 2002225 and stays. In
// the sureBadPix case, 9 * 1000 * 1000 would pass the product test, so only the confidence
// threshold can remove the pixel.
const PixelCase pixelCases[] = {
        {"depth at yMax stays", usual, 5000, 2000, false},
        {"depth above yMax goes whatever the confidence", usual, 5001, 32767, true},
        {"confidence below sureBadPix goes", {2, 5000, 10, 1000}, 1000, 9, true},
        {"confidence at sureBadPix is tested further and stays", {2, 5000, 10, 1000}, 1000, 10, false},
        {"negative confidence is below sureBadPix", usual, 1000, -5, true},
        {"product at the limit stays", usual, 1000, 2, false},
        {"product below the limit goes", usual, 1414, 1, true},
        {"product just above the limit stays", usual, 1415, 1, false},
        {"confidence at sureGoodPix stays whatever the product", usual, 4000, 1000, false},
        {"sureGoodPix at or below sureBadPix disables the product test",
         {1000, 5000, 10, 5},
         1000,
         10,
         false},
        {"cy2Min 0 never invalidates non-negative data", {0, 5000, 0, 1000}, 0, 0, false},
};

class ConfidenceRuleTest : public testing::TestWithParam<PixelCase>
{};

TEST_P(ConfidenceRuleTest, BothTwinsApplyTheRule)
{
    const PixelCase& c = GetParam();
    const Settings& s = c.settings;
    const std::int16_t expected = c.invalidated ? invalid : c.depth;
    // Eight equal pixels fill one 16-byte vector, so every lane must reach the same verdict.
    AlignedMap<std::int16_t> depth(std::vector<std::int16_t>(8, c.depth));
    AlignedMap<std::int16_t> confidence(std::vector<std::int16_t>(8, c.confidence));
    ASSERT_EQ(ZQFilter_confidenceFiltering_SIMD(depth.data(), confidence.data(), 4, 2, s.cy2Min, s.yMax,
                                                s.sureBadPix, s.sureGoodPix, invalid),
              0u);
    EXPECT_EQ(depth.values(), std::vector<std::int16_t>(8, expected)) << "vector twin";

    // The vector twin has already overwritten the map, so the scalar twin needs the original depth
    // back.
    depth.fill(c.depth);
    EXPECT_EQ(ZQFilter_confidenceFiltering_ALU(depth.data(), confidence.data(), 4, 2, s.cy2Min, s.yMax,
                                               s.sureBadPix, s.sureGoodPix, invalid),
              0u);
    EXPECT_EQ(depth.values(), std::vector<std::int16_t>(8, expected)) << "scalar twin";
    // Checked after both runs: neither twin may write to the confidence map.
    EXPECT_EQ(confidence.values(), std::vector<std::int16_t>(8, c.confidence));
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfidenceRuleTest, testing::ValuesIn(pixelCases));

// The vector twin needs a pixel count divisible by 8 and both maps on 16-byte boundaries. Offsets
// count samples, so 4 means 8 bytes.
TEST(ConfidenceFilterTest, VectorTwinRefusesUnfitMapsAndChangesNothing)
{
    const std::vector<std::int16_t> original(16, 100);
    struct Unfit
    {
        const char* what;
        std::size_t depthOffset;
        std::size_t confidenceOffset;
        std::uint32_t width;
    };
    for (const Unfit& unfit : {Unfit{"12 pixels", 0, 0, 6}, Unfit{"depth 8 bytes off", 4, 0, 8},
                               Unfit{"confidence 8 bytes off", 0, 4, 8}}) {
        AlignedMap<std::int16_t> depth(original, unfit.depthOffset);
        // Confidence 0 is below sureBadPix 1, so a twin that ran at all would invalidate pixels;
        // depths still at 100 show that nothing was written.
        AlignedMap<std::int16_t> confidence(std::vector<std::int16_t>(16, 0), unfit.confidenceOffset);
        EXPECT_EQ(ZQFilter_confidenceFiltering_SIMD(depth.data(), confidence.data(), unfit.width, 2, 1, 5000,
                                                    1, 1000, invalid),
                  1u)
                << unfit.what;
        EXPECT_EQ(depth.values(), original) << unfit.what;
    }

    AlignedMap<std::int16_t> depth(std::vector<std::int16_t>(12, 100));
    AlignedMap<std::int16_t> confidence(std::vector<std::int16_t>(12, 0));
    // The scalar twin accepts the same 6 by 2 size and invalidates all 12 pixels.
    EXPECT_EQ(ZQFilter_confidenceFiltering_ALU(depth.data(), confidence.data(), 6, 2, 1, 5000, 1, 1000,
                                               invalid),
              0u);
    EXPECT_EQ(depth.values(), std::vector<std::int16_t>(12, invalid));
}

// Zero width or zero height counts as success, not as an unfit map. The zero confidences would
// invalidate any pixel that was touched.
TEST(ConfidenceFilterTest, EmptyMapIsDoneWithoutWriting)
{
    AlignedMap<std::int16_t> depth(std::vector<std::int16_t>(8, 100));
    AlignedMap<std::int16_t> confidence(std::vector<std::int16_t>(8, 0));
    EXPECT_EQ(ZQFilter_confidenceFiltering_SIMD(depth.data(), confidence.data(), 0, 2, 1, 5000, 1, 1000,
                                                invalid),
              0u);
    EXPECT_EQ(ZQFilter_confidenceFiltering_ALU(depth.data(), confidence.data(), 8, 0, 1, 5000, 1, 1000,
                                               invalid),
              0u);
    EXPECT_EQ(depth.values(), std::vector<std::int16_t>(8, 100));
}

class ConfidenceTwinsTest : public testing::TestWithParam<MapSize>
{};

// The vector twin rounds the product to single precision; it may judge a pixel differently only where the
// exact product lies within a few units in the last place (relative 2^-21) of the limit.
TEST_P(ConfidenceTwinsTest, TwinsAgreeExceptWithinRoundingOfTheLimit)
{
    const MapSize size = GetParam();
    const Settings s{3000, 7000, 20, 3000};
    const std::vector<std::int16_t> depthValues = Kestravion::Test::randomDepthMap(size.count(), 7);
    // This range reaches below sureBadPix 20 and above sureGoodPix 3000, so all confidence
    // branches occur.
    const std::vector<std::int16_t> confidenceValues =
            Kestravion::Test::uniformValues<std::int16_t>(size.count(), 8, -100, 4000);
    AlignedMap<std::int16_t> vectorDepth(depthValues);
    AlignedMap<std::int16_t> scalarDepth(depthValues);
    AlignedMap<std::int16_t> confidence(confidenceValues);
    ASSERT_EQ(ZQFilter_confidenceFiltering_SIMD(vectorDepth.data(), confidence.data(), size.width,
                                                size.height, s.cy2Min, s.yMax, s.sureBadPix, s.sureGoodPix,
                                                invalid),
              0u);
    ZQFilter_confidenceFiltering_ALU(scalarDepth.data(), confidence.data(), size.width, size.height, s.cy2Min,
                                     s.yMax, s.sureBadPix, s.sureGoodPix, invalid);

    // The limit is 3000000000, where neighbouring single-precision values lie 256 apart. The
    // tolerance of 2^-21 allows a distance of about 1430, between five and six such steps.
    const double limit = double(s.cy2Min) * 1e6;
    std::size_t invalidated = 0;
    for (std::size_t i = 0; i < size.count(); ++i) {
        invalidated += scalarDepth[i] != depthValues[i];
        if (vectorDepth[i] == scalarDepth[i])
            continue;
        // Computed in double, which holds these integer products exactly; 32-bit integers would
        // overflow.
        const double product = double(confidenceValues[i]) * depthValues[i] * depthValues[i];
        EXPECT_LE(std::abs(product - limit), limit * 0x1p-21) << "pixel " << i;
    }
    // The maps exercise every rule, not just one.
    EXPECT_GT(invalidated, size.count() / 10);
    // Between a tenth and nine tenths of the pixels must change, otherwise the twins could agree
    // on a map that tests almost nothing.
    EXPECT_LT(invalidated, size.count() * 9 / 10);
}

INSTANTIATE_TEST_SUITE_P(SystemSizes, ConfidenceTwinsTest, testing::ValuesIn(Kestravion::Test::systemSizes),
                         Kestravion::Test::sizeName);

} // namespace
