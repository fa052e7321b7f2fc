// Tests of EPAR1 smoothing: worked columns, invalid pixels, aliasing, kernel choice and agreement of the
// scalar twin with both vector kernels.
#include "ZQFilter/EPAR1Smoothing.h"

#include "FilterTestMaps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Kestravion::Test::AlignedMap;
using Kestravion::Test::holeValue;
using Kestravion::Test::MapSize;

// The weights of one recursion: the new sample, the state carried over from the previous row, and
// the right shift that scales their sum back. In the four level sets below, numNew + numPrev
// equals 1 << shift, as in 5 + 3 = 8 = 1 << 3, so a constant input keeps its value. The extreme
// sets in the trap test break this rule on purpose.
struct Coefficients
{
    std::int16_t numNew;
    std::int16_t numPrev;
    std::int16_t shift;
};

constexpr Coefficients level3{1, 1, 1};
constexpr Coefficients level2{5, 3, 3};
constexpr Coefficients level5{1, 3, 2};
constexpr Coefficients level6{1, 7, 3};

// One call's parameters. The filter runs two recursions, one on the values and one on their
// row-to-row changes, each with its own weights. All seven numbers are 16-bit integers, so the
// compiler would not notice two swapped groups.
struct Settings
{
    std::int16_t rangeThreshold;
    Coefficients values;
    Coefficients deltas;
};

// The dispatcher is the entry that checks the maps and picks a kernel; naming a kernel directly
// bypasses that choice, which is how the tests find out which one it took.
enum class Variant
{
    Scalar,
    Dispatcher,
    Fast,
    FullRange,
};

const char* nameOf(Variant variant)
{
    switch (variant) {
    case Variant::Scalar:
        return "scalar";
    case Variant::Dispatcher:
        return "dispatcher";
    case Variant::Fast:
        return "fast kernel";
    case Variant::FullRange:
        return "full-range kernel";
    }
    return "?";
}

// Which buffer shares memory with the source. DstIsSrc must not change the result, while
// ValueStateIsSrc does change it, but in the same way for the scalar and the vector code.
enum class Aliasing
{
    None,
    DstIsSrc,
    ValueStateIsSrc,
};

struct Smoothed
{
    std::vector<std::int16_t> dst;
    std::uint32_t status;
};

// Runs one variant on fresh aligned copies, so the caller's vector stays intact even when the
// filter works in place, and no state passes from one call to the next.
Smoothed smooth(Variant variant, const std::vector<std::int16_t>& src, std::uint32_t width,
                std::uint32_t height, const Settings& s, Aliasing aliasing = Aliasing::None)
{
    AlignedMap<std::int16_t> input(src);
    AlignedMap<std::int16_t> valueState(src.size());
    AlignedMap<std::int16_t> deltaState(src.size());
    AlignedMap<std::int16_t> output(src.size());
    // The zeros show whether a call wrote its destination: after a refusal the returned map is
    // still all 0, which the refusal test relies on.
    output.fill(0);
    // When aliased, the filter writes into the input copy and the output buffer stays unused, so
    // the return statement has to read the result from the input.
    std::int16_t* dst = aliasing == Aliasing::DstIsSrc ? input.data() : output.data();
    std::int16_t* values = aliasing == Aliasing::ValueStateIsSrc ? input.data() : valueState.data();
    // All four functions have the same signature, so one pointer and one argument list serve every
    // variant.
    const auto function = variant == Variant::Scalar       ? ZQFilter_EPAR1_VerticalSmoothing_ALU
                          : variant == Variant::Dispatcher ? ZQFilter_EPAR1_VerticalSmoothing_SIMD
                          : variant == Variant::Fast       ? ZQFilter_EPAR1_VerticalSmoothing_SIMD_fast
                                                           : ZQFilter_EPAR1_VerticalSmoothing_SIMD_full_range;
    // The value weights come before the delta weights, and the state maps before the destination.
    const std::uint32_t status = function(input.data(), width, height, s.rangeThreshold, s.values.numNew,
                                          s.values.numPrev, s.values.shift, s.deltas.numNew, s.deltas.numPrev,
                                          s.deltas.shift, values, deltaState.data(), dst);
    return {aliasing == Aliasing::DstIsSrc ? input.values() : output.values(), status};
}

// A column repeated across eight columns, so that the vector variants can take it.
std::vector<std::int16_t> eightColumns(const std::vector<std::int16_t>& column)
{
    std::vector<std::int16_t> map;
    // Each column value becomes one full row of a row-major map of width 8: {a, b} gives eight
    // times a, then eight times b. Every column then holds the same data, so a vector lane that
    // goes wrong shows up as a difference inside a row.
    for (std::int16_t value : column)
        map.insert(map.end(), 8, value);
    return map;
}

// Includes the fast kernel, so it suits only inputs whose results fit its 16-bit arithmetic, or
// checks that look at the status alone. Other tests name their variants one by one.
const Variant allVariants[] = {Variant::Scalar, Variant::Dispatcher, Variant::Fast, Variant::FullRange};

struct ColumnCase
{
    const char* what;
    std::vector<std::int16_t> column;
    std::vector<std::int16_t> expected;
};

// Pins exact results. In the first column the hole at row 4 separates two runs: the row after it
// restarts at 1000 and nothing from above the hole leaks in. In the step edge the two sides move
// at most to 1031 and 1968, so the jump is kept. A single row has no vertical neighbour and comes
// back as it is.
TEST(EPAR1Test, WorkedColumnsInEveryVariant)
{
    const Settings s{4000, level3, level3};
    const ColumnCase cases[] = {
            {"invalid pixel splits the column",
             {1000, 1010, 990, 1000, holeValue, 1000, 1005, 995},
             {1000, 1003, 996, 998, holeValue, 1000, 1001, 997}},
            {"step edge",
             {1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000},
             {1002, 1006, 1013, 1023, 1030, 1031, 1027, 1029, 1970, 1972, 1968, 1968, 1975, 1985, 1992,
              1996}},
            {"single row is copied", {1234}, {1234}},
            {"single invalid row is copied", {holeValue}, {holeValue}},
    };
    for (const ColumnCase& c : cases) {
        for (Variant variant : allVariants) {
            // The column length is the height of the map, and the width is fixed at 8.
            const Smoothed run =
                    smooth(variant, eightColumns(c.column), 8, std::uint32_t(c.column.size()), s);
            EXPECT_EQ(run.status, 0u);
            EXPECT_EQ(run.dst, eightColumns(c.expected)) << c.what << ", " << nameOf(variant);
        }
    }
}

TEST(EPAR1Test, ANegativeThresholdLeavesTheMapUnchangedInEveryVariant)
{
    // At -1 the divisor of the combination is 0: the scalar twin trapped, the vector twins wrote -32768.
    const std::vector<std::int16_t> map = eightColumns({1000, -5, -5, holeValue, 0, -32768, -2, 7});
    // -1 is the threshold that makes the divisor 0, -2 is its neighbour, and -32768 is the lowest
    // value the type holds.
    for (std::int16_t threshold : {std::int16_t(-1), std::int16_t(-2), std::int16_t(-32768)}) {
        const Settings s{threshold, level3, level3};
        for (Variant variant : allVariants) {
            // Both layouts are needed. With a separate destination, which starts as zeros, the map
            // really has to be copied; in place, it must not be altered.
            for (Aliasing aliasing : {Aliasing::None, Aliasing::DstIsSrc}) {
                const Smoothed run = smooth(variant, map, 8, 8, s, aliasing);
                EXPECT_EQ(run.status, 0u);
                EXPECT_EQ(run.dst, map) << nameOf(variant) << ", threshold " << threshold;
            }
        }
    }
}

// The first half compares results on wrapping input; the second half only asks that each call
// returns with status 0, since no meaningful result is defined for such coefficients.
TEST(EPAR1Test, MapsAndCoefficientsOutsideTheUsualRangesNeverTrap)
{
    // Valid values more than 32767 apart wrap their change negative, which here makes the divisor of a
    // combination 0: the vector twins write -32768 there, and so does the scalar one.
    const std::vector<std::int16_t> wrapping = eightColumns({-16384, 16384, -16384});
    // The threshold 32767 keeps both values valid. Their change is 16384 - (-16384) = 32768, one
    // more than 16 bits can hold, and wraps to -32768.
    const Settings settings{32767, level2, level3};
    const Smoothed scalar = smooth(Variant::Scalar, wrapping, 8, 3, settings);
    EXPECT_EQ(scalar.status, 0u);
    EXPECT_EQ(scalar.dst, smooth(Variant::FullRange, wrapping, 8, 3, settings).dst);

    // Coefficients no smoothing level gives: products at the ends of 32 bits and shifts beyond them.
    const Coefficients extreme[] = {{-32768, -32768, 0}, {32767, 32767, 40}, {1, 1, -1}};
    // The column jumps between the ends of the range: 32766 - (-32768) = 65534 wraps to -2 in 16
    // bits. With both weights at -32768, a sample and a state of -32768 give 2^30 + 2^30 = 2^31,
    // one above the largest signed 32-bit number.
    const std::vector<std::int16_t> ends = eightColumns({-32768, -32768, 32766, -32768, 32766, 0, -1, 1});
    for (const Coefficients& coefficients : extreme) {
        for (Variant variant : allVariants) {
            EXPECT_EQ(smooth(variant, ends, 8, 8, {32767, coefficients, coefficients}).status, 0u)
                    << nameOf(variant) << ", shift " << coefficients.shift;
        }
    }
}

// Smoothing a constant must return it exactly, so a division that comes out one too low is visible
// at once.
TEST(EPAR1Test, ConstantMapsStay)
{
    // The largest values make numerators far above 2^24, where a single-precision division would truncate
    // one unit low.
    const struct
    {
        Settings settings;
        std::int16_t value;
    } cases[] = {{{4000, level3, level3}, 3999},
                 {{4095, level6, level2}, 17},
                 {{32767, level3, level3}, 32745},
                 {{32767, level5, level6}, 32766},
                 {{20000, level2, level3}, 19999}};
    // The fast kernel is left out because some of these values exceed its 16-bit range: with the
    // weights 5 and 3, the value 19999 already gives 8 * 19999 = 159992.
    for (const auto& c : cases) {
        const std::vector<std::int16_t> constant(8 * 16, c.value);
        for (Variant variant : {Variant::Scalar, Variant::Dispatcher, Variant::FullRange})
            EXPECT_EQ(smooth(variant, constant, 8, 16, c.settings).dst, constant)
                    << nameOf(variant) << ", value " << c.value << ", threshold "
                    << c.settings.rangeThreshold;
    }
}

TEST(EPAR1Test, InvalidPixelsComeOutUnchangedForEveryThreshold)
{
    // A single-precision division of the combined estimates turned 32001 into 32000 for about one
    // threshold in eight; the invalid value must survive every one of them.
    std::vector<std::int16_t> map = eightColumns({holeValue, holeValue, Kestravion::Test::saturatedValue});
    // Every threshold here is below 32001, so all three rows are invalid each time. ASSERT ends
    // the test at the first bad threshold instead of reporting thousands.
    for (std::int32_t threshold = 0; threshold < 8192; ++threshold) {
        const Settings s{std::int16_t(threshold), level3, level3};
        for (Variant variant : {Variant::Dispatcher, Variant::FullRange})
            ASSERT_EQ(smooth(variant, map, 8, 3, s).dst, map)
                    << nameOf(variant) << ", threshold " << threshold;
    }
}

TEST(EPAR1Test, AliasedMapsAgreeBetweenTwinsAndDstAsSrcChangesNothing)
{
    // The random depths stop at 3999, just below the threshold, so only the holes and saturated
    // pixels are invalid.
    const Settings s{4000, level5, level2};
    const std::vector<std::int16_t> src = Kestravion::Test::randomDepthMap(32 * 24, 5, 3999);
    const std::vector<std::int16_t> separate = smooth(Variant::Scalar, src, 32, 24, s).dst;
    // With the value state on top of the source, the forward pass overwrites the samples that the
    // backward pass reads. The twins can agree on that only if they read and write their rows in
    // the same order.
    for (Aliasing aliasing : {Aliasing::DstIsSrc, Aliasing::ValueStateIsSrc}) {
        const std::vector<std::int16_t> scalar = smooth(Variant::Scalar, src, 32, 24, s, aliasing).dst;
        EXPECT_EQ(smooth(Variant::Dispatcher, src, 32, 24, s, aliasing).dst, scalar);
        if (aliasing == Aliasing::DstIsSrc)
            EXPECT_EQ(scalar, separate);
        else
            EXPECT_NE(scalar, separate) << "the backward recursion then runs on the forward results";
    }
}

// Covers the two grounds for refusal: a width that is not a multiple of eight (12 = 8 + 4) and a
// map off its 16-byte boundary.
TEST(EPAR1Test, DispatcherRefusesUnfitMapsAndChangesNothing)
{
    const Settings s{4000, level3, level3};
    const std::vector<std::int16_t> src(12 * 4, 100);
    EXPECT_EQ(smooth(Variant::Dispatcher, src, 12, 4, s).status, 1u);
    EXPECT_EQ(smooth(Variant::Dispatcher, src, 12, 4, s).dst, std::vector<std::int16_t>(src.size(), 0));

    // Each round shifts one of the four maps by 4 values, or 8 bytes, so every pointer has to be
    // checked on its own. The fills 1, 2 and 3 differ from one another, so a stray write or a
    // mix-up of maps would show.
    for (int misaligned = 0; misaligned < 4; ++misaligned) {
        AlignedMap<std::int16_t> input(std::vector<std::int16_t>(32, 100), misaligned == 0 ? 4 : 0);
        AlignedMap<std::int16_t> valueState(std::vector<std::int16_t>(32, 1), misaligned == 1 ? 4 : 0);
        AlignedMap<std::int16_t> deltaState(std::vector<std::int16_t>(32, 2), misaligned == 2 ? 4 : 0);
        AlignedMap<std::int16_t> dst(std::vector<std::int16_t>(32, 3), misaligned == 3 ? 4 : 0);
        EXPECT_EQ(ZQFilter_EPAR1_VerticalSmoothing_SIMD(input.data(), 8, 4, 4000, 1, 1, 1, 1, 1, 1,
                                                        valueState.data(), deltaState.data(), dst.data()),
                  1u)
                << "map " << misaligned;
        EXPECT_EQ(valueState.values(), std::vector<std::int16_t>(32, 1));
        EXPECT_EQ(deltaState.values(), std::vector<std::int16_t>(32, 2));
        EXPECT_EQ(dst.values(), std::vector<std::int16_t>(32, 3));
    }
}

TEST(EPAR1Test, DispatcherTakesTheFullRangeKernelOnlyWhen16BitsMayOverflow)
{
    // Values near 8000 with shift 3 overflow 16-bit recursions, so the fast kernel differs there.
    const std::vector<std::int16_t> high =
            Kestravion::Test::uniformValues<std::int16_t>(16 * 8, 9, 7000, 7999);
    // The weights add up to 8, so a value of 7999 can reach 8 * 7999 = 63992, well above 32767.
    const Settings wide{8000, level2, level2};
    const std::vector<std::int16_t> chosen = smooth(Variant::Dispatcher, high, 16, 8, wide).dst;
    EXPECT_EQ(chosen, smooth(Variant::FullRange, high, 16, 8, wide).dst);
    // Proves that the input really separates the two kernels; without it, the match with the
    // full-range kernel would say nothing about the choice made.
    EXPECT_NE(chosen, smooth(Variant::Fast, high, 16, 8, wide).dst);
    EXPECT_EQ(chosen, smooth(Variant::Scalar, high, 16, 8, wide).dst);

    const std::vector<std::int16_t> low =
            Kestravion::Test::uniformValues<std::int16_t>(16 * 8, 10, 3000, 4094);
    // Here the largest value gives 8 * 4094 = 32752, which still fits in 16 bits, so the fast
    // kernel is exact and must match the scalar code.
    const Settings narrow{4095, level2, level6};
    EXPECT_EQ(smooth(Variant::Dispatcher, low, 16, 8, narrow).dst,
              smooth(Variant::Fast, low, 16, 8, narrow).dst);
    EXPECT_EQ(smooth(Variant::Dispatcher, low, 16, 8, narrow).dst,
              smooth(Variant::Scalar, low, 16, 8, narrow).dst);
}

class EPAR1TwinsTest : public testing::TestWithParam<MapSize>
{};

// Valid values below the threshold, holes and saturated pixels above it: the twins agree bit for bit.
TEST_P(EPAR1TwinsTest, ScalarAndVectorGiveTheSameMap)
{
    const MapSize size = GetParam();
    const Settings fastSettings{4000, level5, level2};
    const Settings fullRangeSettings{8000, level3, level6};
    // One setting for each kind of range: depths up to 3999 with weights adding up to at most 8
    // reach 31992 and fit 16 bits, while 7999 with the delta weights 1 and 7 would not.
    for (const Settings& s : {fastSettings, fullRangeSettings}) {
        const std::vector<std::int16_t> src = Kestravion::Test::randomDepthMap(
                size.count(), size.height, std::int16_t(s.rangeThreshold - 1));
        const Smoothed vector = smooth(Variant::Dispatcher, src, size.width, size.height, s);
        // A refused call would leave a map of zeros, so the comparison below makes sense only
        // after a status of 0.
        ASSERT_EQ(vector.status, 0u);
        EXPECT_EQ(vector.dst, smooth(Variant::Scalar, src, size.width, size.height, s).dst)
                << "threshold " << s.rangeThreshold;
    }
}

// The generated names, such as 320x120, consist of letters and digits only, as googletest
// requires, and differ for each size.
INSTANTIATE_TEST_SUITE_P(SystemSizes, EPAR1TwinsTest, testing::ValuesIn(Kestravion::Test::systemSizes),
                         Kestravion::Test::sizeName);

} // namespace
