// The steps of dual-frequency frames on small frames: word normalisation, accumulation with its outlier test,
// run results, the thresholds, and the combination of the two frequencies' phases.
#include "processing/DualFrequencyFrames.h"
#include "processing/DepthProcessingTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using Calc::DualFrequencyFrames;

// A frame of pixels pixels in groups of four: (a, c) the first frequency's I/Q pair, (b, d) the second's.
struct Frame
{
    // The size is rounded up to whole groups of 16 words: 6 pixels need two groups, 32 words.
    explicit Frame(int pixels)
        : words(static_cast<std::size_t>((pixels + 3) / 4 * 16), 0)
    {}
    std::int16_t& a(int p) { return at(p, 0); }
    std::int16_t& b(int p) { return at(p, 1); }
    std::int16_t& c(int p) { return at(p, 8); }
    std::int16_t& d(int p) { return at(p, 9); }
    void set(int p, std::int16_t i1, std::int16_t q1, std::int16_t i2, std::int16_t q2)
    {
        a(p) = i1;
        c(p) = q1;
        b(p) = i2;
        d(p) = q2;
    }
    std::int16_t* data() { return words.data(); }

    std::vector<std::int16_t> words;

private:
    // A group's first eight words alternate a and b of its four pixels, its last eight c and d.
    // Pixel 5 is the second of group 1, so its a is word 16 + 0 + 2 = 18, b 19, c 26 and d 27.
    std::int16_t& at(int p, int offset)
    {
        return words[static_cast<std::size_t>(p / 4 * 16 + offset + 2 * (p % 4))];
    }
};

class DualFrequency : public ::testing::Test
{
protected:
    void prepare(int pixels) { ASSERT_TRUE(frames.prepare(pixels)); }

    SharedMemoryScope sharedMemory;
    ScratchOwner owner;
    DualFrequencyFrames frames{owner};
    const DualFrequencyFrames::Thresholds defaults = DualFrequencyFrames::thresholds({});
};

struct ThresholdCase
{
    const char* name;
    float minConfidence;
    float maxConfidence;
    float t2;
    float t3;
};

class AccumulationThresholds : public ::testing::TestWithParam<ThresholdCase>
{};

TEST_P(AccumulationThresholds, AreDerivedFromTheFilterSettings)
{
    AccumulationUFrameFilterArgs_p args;
    args.minConfidence = GetParam().minConfidence;
    args.maxConfidence = GetParam().maxConfidence;
    const auto t = DualFrequencyFrames::thresholds(args);
    // The first two are the squared sines of fixed angles in radians, about 0.0019 and 0.0146, and
    // must come out the same for each setting.
    EXPECT_FLOAT_EQ(t[0], static_cast<float>(std::pow(std::sin(0.0438), 2)));
    EXPECT_FLOAT_EQ(t[1], static_cast<float>(std::pow(std::sin(0.1212), 2)));
    EXPECT_FLOAT_EQ(t[2], GetParam().t2);
    EXPECT_FLOAT_EQ(t[3], GetParam().t3);
}

INSTANTIATE_TEST_SUITE_P(Settings, AccumulationThresholds,
                         ::testing::Values(ThresholdCase{"defaults", 500.0F, 4000.0F, 500.0F, 4000.0F},
                                           ThresholdCase{"zeros", 0.0F, 0.0F, 0.001F, 0.002F},
                                           ThresholdCase{"equal", 500.0F, 500.0F, 500.0F, 500.001F}),
                         [](const auto& info) { return std::string(info.param.name); });

struct NormaliseCase
{
    const char* name;
    std::uint16_t x;
    std::uint16_t y;
    std::uint16_t expectedX;
    std::uint16_t expectedY;
};

class Normalisation : public DualFrequency, public ::testing::WithParamInterface<NormaliseCase>
{};

TEST_P(Normalisation, MarksStatusCodesAndSignExtendsQ)
{
    const NormaliseCase& c = GetParam();
    prepare(4);
    Frame frame(4);
    frame.set(2, static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y),
              static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y));
    frames.normalise(frame.data());
    EXPECT_EQ(static_cast<std::uint16_t>(frame.a(2)), c.expectedX);
    EXPECT_EQ(static_cast<std::uint16_t>(frame.c(2)), c.expectedY);
    EXPECT_EQ(static_cast<std::uint16_t>(frame.b(2)), c.expectedX);
    EXPECT_EQ(static_cast<std::uint16_t>(frame.d(2)), c.expectedY);
}

INSTANTIATE_TEST_SUITE_P(Words, Normalisation,
                         ::testing::Values(NormaliseCase{"positive", 100, 200, 100, 200},
                                           NormaliseCase{"negativeQ", 100, 0x7F00, 100, 0xFF00},
                                           // Every bit of the 15-bit sample: -1.
                                           NormaliseCase{"negativeQEveryBit", 100, 0x7FFF, 100, 0xFFFF},
                                           NormaliseCase{"negativeQFlagged", 100, 0xFFFF, 100, 0xFFFF},
                                           // Bit 13 is a bit of the sample, not its sign.
                                           NormaliseCase{"positiveQBit13", 100, 0x3F00, 100, 0x3F00},
                                           NormaliseCase{"flagCleared", 100, 0x8000 | 200, 100, 200},
                                           NormaliseCase{"statusQ", 100, 0x3FFF, 100, 0x7FFF},
                                           NormaliseCase{"statusQFlagged", 100, 0x8000 | 0x3FFC, 100, 0x7FFC},
                                           NormaliseCase{"statusQ3FFD", 100, 0x3FFD, 100, 0x7FFD},
                                           NormaliseCase{"statusX", 0x3FFD, 5, 0x7FFD, 5},
                                           NormaliseCase{"statusX3FFF", 0x3FFF, 5, 0x7FFF, 5},
                                           NormaliseCase{"statusX3FFC", 0x3FFC, 5, 0x7FFC, 5},
                                           // The codes are 14-bit values: the same low bits of 13 bits are
                                           // samples, in either word.
                                           NormaliseCase{"thirteenBitsX", 0x1FFF, 0x1FFC, 0x1FFF, 0x1FFC},
                                           NormaliseCase{"thirteenBitsQ", 0x1FFC, 0x1FFD, 0x1FFC, 0x1FFD},
                                           NormaliseCase{"negativeX", 0xFF00, 5, 0xFF00, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DualFrequency, ARunResultScalesTheSumsByOneOverRootN)
{
    prepare(4);
    Frame frame(4);
    // The last word is −20 as a 15-bit sample, 0x7FEC, with bit 15 clear because a set one would
    // flag the pair.
    frame.set(1, 100, 50, -30, 0x7FFF & -20);
    for (int k = 0; k < 3; ++k)
        frames.accumulate(frame.data(), defaults, true);
    // finishRun writes its results over the buffer it is given, so it gets a copy and frame keeps
    // the raw pairs for the run that follows.
    Frame last = frame;
    frames.finishRun(last.data(), 3);
    EXPECT_EQ(last.a(1), 173); // 300 / √3
    // 150 / √3 is 86.6 and −90 / √3 is −51.96: the results are cut toward zero, not rounded.
    EXPECT_EQ(last.c(1), 86);
    EXPECT_EQ(last.b(1), -51);
    EXPECT_EQ(last.d(1), -34);
    // Pixels with no pairs (all zeros are added like any sample) and the next run start from nothing.
    frames.accumulate(frame.data(), defaults, true);
    Frame single = frame;
    frames.finishRun(single.data(), 1);
    EXPECT_EQ(single.a(1), 100);
}

// The filter is off throughout, so the flag alone does this. It sits in the first frequency's Q
// word only, yet both frequencies fall back, and the good frame that comes after it does not bring
// the pixel back into the run.
TEST_F(DualFrequency, AFlaggedPairThrowsThePixelOutOfTheRun)
{
    prepare(4);
    Frame good(4);
    good.set(0, 100, 50, 100, 50);
    Frame flagged = good;
    flagged.c(0) = static_cast<std::int16_t>(0x8000 | 50);
    frames.accumulate(good.data(), defaults, false);
    frames.accumulate(flagged.data(), defaults, false);
    frames.accumulate(good.data(), defaults, false);
    Frame last(4);
    last.set(0, 7, 0x7F00, 9, 3);
    frames.finishRun(last.data(), 3);
    // The last frame's own pairs, normalised.
    EXPECT_EQ(last.a(0), 7);
    EXPECT_EQ(static_cast<std::uint16_t>(last.c(0)), 0xFF00);
    EXPECT_EQ(last.b(0), 9);
    EXPECT_EQ(last.d(0), 3);
}

// A pair of a run of two frames, the second (1000, 0): added, the run's result is the two pairs' sums over
// √2 (the Q word a 15-bit sample, sign-extended); not added, it is the second pair alone.
struct RunPairCase
{
    const char* name;
    std::uint16_t x;
    std::uint16_t y;
    bool added;
};

class RunPairs : public DualFrequency, public ::testing::WithParamInterface<RunPairCase>
{};

// A pair left out does not count toward the divisor: with one pair skipped the result is 1000, not
// 1000 / √2 = 707, although finishRun is told of two frames.
TEST_P(RunPairs, AreAddedUnlessAStatusCode)
{
    const RunPairCase& c = GetParam();
    prepare(4);
    Frame first(4);
    first.set(3, static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y),
              static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y));
    Frame second(4);
    second.set(3, 1000, 0, 1000, 0);
    frames.accumulate(first.data(), defaults, false);
    frames.accumulate(second.data(), defaults, false);
    Frame last = second;
    frames.finishRun(last.data(), 2);
    // Bit 15 is dropped and bit 14 is worth −0x8000: 0x4000 gives 16384 − 32768 = −16384, expected
    // as −11585 after scaling.
    const int q =
            (c.y & 0x4000) != 0 ? static_cast<int>(c.y & 0x7FFF) - 0x8000 : static_cast<int>(c.y & 0x7FFF);
    const float root = static_cast<float>(1.0 / std::sqrt(2.0));
    const auto i =
            static_cast<std::int16_t>(static_cast<int>((static_cast<std::int16_t>(c.x) + 1000) * root));
    const auto expectedQ = static_cast<std::int16_t>(static_cast<int>(q * root));
    EXPECT_EQ(last.a(3), c.added ? i : 1000);
    EXPECT_EQ(last.c(3), c.added ? expectedQ : 0);
    EXPECT_EQ(last.b(3), c.added ? i : 1000);
    EXPECT_EQ(last.d(3), c.added ? expectedQ : 0);
}

INSTANTIATE_TEST_SUITE_P(Words, RunPairs,
                         ::testing::Values(RunPairCase{"statusX3FFF", 0x3FFF, 5, false},
                                           RunPairCase{"statusX3FFC", 0x3FFC, 5, false},
                                           RunPairCase{"statusX3FFD", 0x3FFD, 5, false},
                                           RunPairCase{"statusQ3FFF", 5, 0x3FFF, false},
                                           RunPairCase{"statusQ3FFC", 5, 0x3FFC, false},
                                           RunPairCase{"statusQ3FFD", 5, 0x3FFD, false},
                                           // 13 and 15 bits of the codes' low bits are samples.
                                           RunPairCase{"thirteenBits", 0x1FFF, 0x1FFC, true},
                                           RunPairCase{"thirteenBitsQ", 0x1FFC, 0x1FFD, true},
                                           RunPairCase{"fifteenBitsX3FFF", 0x7FFF, 0x7FFD, true},
                                           RunPairCase{"fifteenBitsX3FFC", 0x7FFC, 0x7FFC, true},
                                           RunPairCase{"fifteenBitsX3FFD", 0x7FFD, 0x7FFF, true},
                                           // Bit 13 of Q is a bit of its sample, bit 14 its sign.
                                           RunPairCase{"positiveQBit13", 0, 0x2000 | 50, true},
                                           RunPairCase{"mostNegativeQ", 0, 0x4000, true},
                                           RunPairCase{"negativeQEveryBit", 0xFFFF, 0x7FFF, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct OutlierCase
{
    const char* name;
    bool filter;
    std::int16_t firstI; // the run's first pair (I, 0)
    std::int16_t nextI;  // then (nextI, nextQ)
    std::int16_t nextQ;
    bool added;
};

class OutlierTest : public DualFrequency, public ::testing::WithParamInterface<OutlierCase>
{};

// A rejected pair throws the pixel out of the run, so the result is neither the sum nor the first
// pair but the last frame's own. In the quarter-turn case that is I = 0, where a joined run would
// give 3000 / √2 = 2121 and the first pair 3000.
TEST_P(OutlierTest, DecidesWhetherAPairJoinsTheRun)
{
    const OutlierCase& c = GetParam();
    prepare(4);
    Frame first(4);
    first.set(0, c.firstI, 0, c.firstI, 0);
    Frame next(4);
    // Q is cut to its 15-bit form so that a negative nextQ would not set bit 15 and flag the pair,
    // which would drop it for another reason than its direction.
    next.set(0, c.nextI, static_cast<std::int16_t>(c.nextQ & 0x7FFF), c.nextI,
             static_cast<std::int16_t>(c.nextQ & 0x7FFF));
    frames.accumulate(first.data(), defaults, c.filter);
    frames.accumulate(next.data(), defaults, c.filter);
    Frame last = next;
    frames.finishRun(last.data(), 2);
    const int joined = static_cast<int>((c.firstI + c.nextI) / std::sqrt(2.0F));
    EXPECT_EQ(last.a(0), c.added ? joined : c.nextI);
}

// Opposite pairs cancel to 0 when joined, so −3000 shows a rejection. The slightly turned pair has
// a squared sine of 100² / (1000² + 100²), about 0.0099, between t[0] and t[1]; the same-direction
// pair, at about 0.00001, is below both.
INSTANTIATE_TEST_SUITE_P(Pairs, OutlierTest,
                         ::testing::Values(OutlierCase{"filterOffOpposite", false, 3000, -3000, 0, true},
                                           OutlierCase{"weakOpposite", true, 20, -20, 0, true},
                                           OutlierCase{"strongOpposite", true, 3000, -3000, 0, false},
                                           OutlierCase{"strongSameDirection", true, 3000, 3000, 10, true},
                                           OutlierCase{"strongTurnedAQuarter", true, 3000, 0, 3000, false},
                                           OutlierCase{"midStrengthSlightlyTurned", true, 1000, 1000, 100,
                                                       true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Phases of a distance at a frequency, as the main pass gives them.
std::int16_t phaseAt(double metres, float mhz)
{
    // The distance after which the phase repeats, half a wavelength: about 1.874 m at 80 MHz and
    // 2.498 m at 60 MHz.
    const double range = 149896224.0 / (mhz * 1e6);
    // A whole range is 32768 steps; the mask turns a value rounded up to 32768 back into 0. 2.2 m
    // is 0.326 m past one range at 80 MHz, giving 5706, and 28856 at 60 MHz.
    return static_cast<std::int16_t>(std::lround(std::fmod(metres, range) / range * 32768.0) & 0x7FFF);
}

TEST_F(DualFrequency, CombinesTheExampleAt2Point2MetresAfterOneUnwrapping)
{
    prepare(16);
    const double range2 = 149896224.0 / 60e6;
    for (int p = 0; p < 16; ++p) {
        frames.phase(0)[p] = phaseAt(2.2, 80.0F);
        frames.phase(1)[p] = phaseAt(2.2, 60.0F);
        frames.confidence(0)[p] = 1000;
        frames.confidence(1)[p] = 2000;
    }
    // 1.7 m against 0.2 m, and 3.57 m after the unwrapping: never within 1 m.
    frames.phase(0)[3] = phaseAt(1.7, 80.0F);
    frames.phase(1)[3] = phaseAt(0.2, 60.0F);
    frames.phase(1)[5] = -32766; // saturated
    // Weighting two equal confidences leaves 9000, or 0x2328, which has bit 13 set, the bit that
    // marks pixel 5 as invalid.
    frames.confidence(0)[6] = frames.confidence(1)[6] = 9000;
    // 1.3 m against 2.45 m, 3.17 m after the unwrapping: their weighted mean, 2.86 m, lies beyond the longer
    // range, where the phase word starts again.
    frames.phase(0)[7] = phaseAt(1.3, 80.0F);
    frames.phase(1)[7] = phaseAt(2.45, 60.0F);
    frames.combine(80.0F, 60.0F);
    const std::int16_t* out = frames.plane(0);
    // The combined frame lies in groups of 16 words, eight confidences and then eight phases:
    // pixel 3 has its confidence at word 3 and its phase at word 11.
    const auto confidence = [out](int p) { return out[p / 8 * 16 + p % 8]; };
    const auto phase = [out](int p) { return static_cast<std::uint16_t>(out[p / 8 * 16 + 8 + p % 8]); };
    // The output counts 16384 steps over the longer, 60 MHz range, half as many as the input
    // phases have over theirs, so 2.2 m is about 14428.
    EXPECT_NEAR(phase(0), 2.2 / range2 * 16384.0, 2.0);
    EXPECT_EQ(confidence(0), 1428); // (1000 × 80 + 2000 × 60) / 140
    EXPECT_EQ(phase(3), 0x8003);
    EXPECT_EQ(confidence(3), 1428);
    EXPECT_EQ(phase(5), 0);
    EXPECT_EQ(confidence(5), 0x2000);
    EXPECT_NE(confidence(6) & 0x2000, 0); // strong enough to read as invalid
    const double range1 = 149896224.0 / 80e6;
    // (3.174 × 80 + 2.45 × 60) / 140 is 2.864 m; less the 2.498 m range that leaves 0.365 m, or
    // about 2395 steps.
    const double beyond = ((1.3 + range1) * 80.0 + 2.45 * 60.0) / 140.0;
    EXPECT_NEAR(phase(7), std::fmod(beyond, range2) / range2 * 16384.0, 2.0);
}

// Six pixels hold one whole group of four. Pixels 4 and 5 belong to a partial group, so their
// status codes stay unmarked; the frame itself has room for eight.
TEST_F(DualFrequency, PixelsBeyondTheLastWholeGroupAreLeftAlone)
{
    prepare(6);
    Frame frame(8);
    for (int p = 0; p < 8; ++p)
        frame.set(p, 1, 0x3FFF, 1, 0x3FFF);
    frames.normalise(frame.data());
    EXPECT_EQ(frame.c(3), 0x7FFF);
    EXPECT_EQ(frame.c(4), 0x3FFF);
    frames.split(frame.data());
    EXPECT_EQ(frames.plane(2)[3], 0x7FFF);
}

} // namespace
} // namespace Kestravion::Test
