// Tests of the tap and confidence-tap filters: worked blends, the noise table, failure handling, negative
// confidences, and agreement of the twins over sequences of frames.
#include "ZQFilter/TapFilter.h"

#include "FilterTestMaps.h"
#include "TapFilterBinding.h"
#include "TapFilterData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using Kestravion::Test::AlignedMap;
using Kestravion::Test::MapSize;

// Lets a `std::unique_ptr` own a handle made by the C-style API, so it is released on each way out
// of a test, a failed `ASSERT` included.
struct ReleaseTap
{
    // `std::unique_ptr` calls its deleter only for a non-null pointer, so a failed initialization
    // that left a null handle never reaches the release function.
    void operator()(TapFilterData* handle) const { ZQFilter_TapFilter_Release(handle); }
};
struct ReleaseConfidenceTap
{
    void operator()(ConfidenceTapFilterData* handle) const { ZQFilter_ConfidenceTapFilter_Release(handle); }
};
using TapHandle = std::unique_ptr<TapFilterData, ReleaseTap>;
using ConfidenceTapHandle = std::unique_ptr<ConfidenceTapFilterData, ReleaseConfidenceTap>;

// Makes a handle bound to `input`. The handle reads the map through its address at each filter
// call, so `input` must outlive it, and a test feeds a new frame simply by rewriting the map.
// `EXPECT_NE` is used because an `ASSERT` cannot stand in a function that returns a value; after a
// failure the caller gets an empty handle.
TapHandle tapHandle(const AlignedMap<std::int16_t>& input, MapSize size)
{
    // Starts as null so that an initialization that never writes the handle is caught by the check
    // below.
    TapFilterData* handle = nullptr;
    ZQFilter_TapFilter_Initialize(&handle, input.data(), size.width, size.height);
    EXPECT_NE(handle, nullptr);
    return TapHandle(handle);
}

// Settings of the noise table, in the order in which the tests brace-initialize them. All four
// have the same type, so a swapped pair would still compile. With {100, 200, 50, 10}, confidences
// up to 100 get threshold 50, those from 200 on get 10, and those between are interpolated.
struct NoiseSettings
{
    std::int16_t minIR;
    std::int16_t maxIR;
    std::int16_t minIRDeltaDepthNoise;
    std::int16_t maxIRDeltaDepthNoise;
};

// Both maps are read at each filter call, so both must outlive the handle. The table, in contrast,
// is filled here from the settings, and tests can check it without running a filter.
ConfidenceTapHandle confidenceTapHandle(const AlignedMap<std::int16_t>& input,
                                        const AlignedMap<std::int16_t>& confidence, MapSize size,
                                        const NoiseSettings& s)
{
    ConfidenceTapFilterData* handle = nullptr;
    ZQFilter_ConfidenceTapFilter_Initialize(&handle, input.data(), confidence.data(), size.width, size.height,
                                            s.minIR, s.maxIR, s.minIRDeltaDepthNoise, s.maxIRDeltaDepthNoise);
    EXPECT_NE(handle, nullptr);
    return ConfidenceTapHandle(handle);
}

// Runs one frame through the chosen twin, which also advances the handle's history, so calling it
// twice is two frames. The vector twin reports success as 0. A failed `ASSERT` leaves only this
// helper: the calling test goes on and then compares an output that was not written.
void tap(bool vector, TapFilterData* handle, std::int16_t maxDeltaDepth, std::int16_t* output)
{
    if (vector)
        ASSERT_EQ(ZQFilter_TapFilter_SIMD(handle, maxDeltaDepth, output), 0u);
    else
        ZQFilter_TapFilter_ALU(handle, maxDeltaDepth, output);
}

// Takes no threshold, unlike `tap`: each pixel gets its own from the table entry for its
// confidence.
void confidenceTap(bool vector, ConfidenceTapFilterData* handle, std::int16_t* output)
{
    if (vector)
        ASSERT_EQ(ZQFilter_ConfidenceTapFilter_SIMD(handle, output), 0u);
    else
        ZQFilter_ConfidenceTapFilter_ALU(handle, output);
}

TEST(TapFilterTest, SmallChangesBlendLargeOnesPassThrough)
{
    const MapSize size{8, 1};
    for (bool vector : {false, true}) {
        AlignedMap<std::int16_t> input(std::vector<std::int16_t>{50, 99, 100, 150, -50, 0, 1000, 1000});
        AlignedMap<std::int16_t> output(8);
        TapHandle first = tapHandle(input, size);
        // The first frame blends with zeros.
        tap(vector, first.get(), 100, output.data());
        // The gain for threshold 100 is 32768 / 100 = 327, and a small change moves the pixel by
        // change * |change| * 327 / 32768, rounded down. For 50 that is 24.9, so 24; for -50 it is
        // -24.9, so -25. A change of exactly 100 is no longer small and passes through.
        EXPECT_EQ(output.values(), (std::vector<std::int16_t>{24, 97, 100, 150, -25, 0, 1000, 1000}));

        // A new handle, since its history must start at zero again; the one above already holds
        // the blended frame.
        TapHandle steady = tapHandle(input, size);
        input.fill(1000);
        // Sets the history: a change from 0 to 1000 is far above the threshold, so 1000 passes
        // through and becomes the previous value of each pixel.
        tap(vector, steady.get(), 100, output.data());
        input.assign({1050, 1099, 1100, 990, 1000, 900, 1001, 950});
        tap(vector, steady.get(), 100, output.data());
        // Changes are now measured from 1000. 1050 gives 1000 + 24, 950 gives 1000 - 25, and 990
        // moves by -0.998, rounded down to -1, giving 999. A change of 1 is worth 0.01 and
        // vanishes, so 1001 stays 1000. 900 lies exactly 100 away and passes through.
        EXPECT_EQ(output.values(), (std::vector<std::int16_t>{1024, 1097, 1100, 999, 1000, 900, 1000, 975}))
                << (vector ? "vector" : "scalar");
    }
}

TEST(TapFilterTest, ThresholdOfZeroOrLessChangesNothing)
{
    const MapSize size{8, 1};
    for (bool vector : {false, true}) {
        AlignedMap<std::int16_t> input(std::vector<std::int16_t>(8, 1000));
        // The fill of -1 is a value the filter would not produce from inputs of 1000, so an
        // untouched output can be told from a written one.
        AlignedMap<std::int16_t> output(std::vector<std::int16_t>(8, -1));
        TapHandle handle = tapHandle(input, size);
        for (std::int16_t maxDeltaDepth : {0, -5}) {
            tap(vector, handle.get(), maxDeltaDepth, output.data());
            EXPECT_EQ(output.values(), std::vector<std::int16_t>(8, -1));
        }
        // The history must stay untouched too, or the next frame with a positive threshold would
        // blend against a frame that was never output.
        EXPECT_EQ(std::vector<std::int16_t>(handle->previous, handle->previous + 8),
                  std::vector<std::int16_t>(8, 0));
    }
}

TEST(TapFilterTest, VectorTwinRefusesCountsNotAMultipleOfEight)
{
    AlignedMap<std::int16_t> input(std::vector<std::int16_t>(12, 50));
    AlignedMap<std::int16_t> output(std::vector<std::int16_t>(12, -1));
    // 6 x 2 is 12 pixels: one group of eight and four left over.
    TapHandle handle = tapHandle(input, {6, 2});
    EXPECT_EQ(ZQFilter_TapFilter_SIMD(handle.get(), 100, output.data()), 1u);
    EXPECT_EQ(output.values(), std::vector<std::int16_t>(12, -1));
    // The scalar twin has no such limit. It runs on the same handle, and its result of 24, the
    // blend of 50 with 0, also shows that the refused call left the history at zero.
    ZQFilter_TapFilter_ALU(handle.get(), 100, output.data());
    EXPECT_EQ(output.values(), std::vector<std::int16_t>(12, 24));
}

TEST(TapFilterTest, OversizedMapGivesNoHandle)
{
    // A non-null start value, never dereferenced, so that the null seen afterwards must have been
    // written by the initialization. The raw pointer stays out of `TapHandle`, whose deleter would
    // otherwise be called on 1.
    TapFilterData* handle = reinterpret_cast<TapFilterData*>(1);
    // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits; a count computed that way would look
    // like an empty map.
    ZQFilter_TapFilter_Initialize(&handle, nullptr, 65536, 65536);
    EXPECT_EQ(handle, nullptr);
}

TEST(ConfidenceTapTableTest, InterpolatesBetweenTheTwoThresholds)
{
    AlignedMap<std::int16_t> input(8);
    AlignedMap<std::int16_t> confidence(8);
    ConfidenceTapHandle handle = confidenceTapHandle(input, confidence, {8, 1}, {100, 200, 50, 10});
    // Worked entries for thresholds falling from 50 to 10 over confidences 100 to 200. At 101 the
    // value is 50 - 0.4 = 49.6, cut to 49; at 199 it is 10.4, cut to 10. The gain comes from the
    // cut threshold: 32768 / 49 gives 668, where 49.6 would give 660.
    const struct
    {
        std::int32_t confidence;
        std::int16_t maxDelta;
        std::int16_t gain;
    } entries[] = {{0, 50, 655},    {99, 50, 655},   {100, 50, 655},  {101, 49, 668},
                   {150, 30, 1092}, {199, 10, 3276}, {200, 10, 3276}, {32767, 10, 3276}};
    for (const auto& e : entries) {
        EXPECT_EQ(handle->noiseTable[e.confidence].maxDelta, e.maxDelta) << e.confidence;
        EXPECT_EQ(handle->noiseTable[e.confidence].gain, e.gain) << e.confidence;
    }
}

TEST(ConfidenceTapTableTest, OddSettingsStayInsideTheTable)
{
    AlignedMap<std::int16_t> input(8);
    AlignedMap<std::int16_t> confidence(8);
    {
        // minIR above maxIR: the high-confidence pair wins from maxIR on.
        ConfidenceTapHandle handle = confidenceTapHandle(input, confidence, {8, 1}, {300, 100, 50, 10});
        EXPECT_EQ(handle->noiseTable[99].maxDelta, 50);
        EXPECT_EQ(handle->noiseTable[100].maxDelta, 10);
        EXPECT_EQ(handle->noiseTable[299].maxDelta, 10);
    }
    {
        // A negative minIR interpolates from where the table starts; thresholds 0 and 1 give gains 0 and
        // −32768.
        ConfidenceTapHandle handle = confidenceTapHandle(input, confidence, {8, 1}, {-10, 10, 1, 0});
        // Entry 0 lies halfway between -10 and 10, so its threshold is 0.5, cut to 0. The gain
        // must then be 0 and not the result of a division by zero.
        EXPECT_EQ(handle->noiseTable[0].maxDelta, 0);
        EXPECT_EQ(handle->noiseTable[0].gain, 0);
        EXPECT_EQ(handle->noiseTable[32767].gain, 0);
    }
    ConfidenceTapHandle one = confidenceTapHandle(input, confidence, {8, 1}, {0, 0, 1, 1});
    // 32768 / 1 is one more than a 16-bit signed value can hold, so it is stored as -32768.
    EXPECT_EQ(one->noiseTable[5].gain, -32768);
}

TEST(ConfidenceTapTableTest, EveryEntryOfAnAllFillTableTakesItsPair)
{
    // Settings with no ramp: the low pair below `highFrom`, the high pair from it on, to the last entry. A
    // record's table is not zeroed before it is filled, so the pairs change from case to case: an entry
    // left unwritten would keep the previous record's pair.
    AlignedMap<std::int16_t> input(8);
    AlignedMap<std::int16_t> confidence(8);
    // Each pair is a threshold and its gain, 32768 divided by the threshold and cut: 32768 / 20 =
    // 1638.4 gives 1638.
    const NoiseTableEntry fifty{50, 655}, ten{10, 3276}, twenty{20, 1638}, forty{40, 819};
    const struct
    {
        NoiseSettings settings;
        std::int32_t highFrom;
        NoiseTableEntry low;
        // The cases cover a split inside the table, at its first entries and at 32767. With
        // `highFrom` 0 the low pair appears nowhere; with 32767 it fills all entries below that
        // one. In {500, 2, 20, 40} the minimum lies above the maximum, and the split follows the
        // maximum.
        NoiseTableEntry high;
    } cases[] = {{{300, 300, 50, 10}, 300, fifty, ten},       {{0, 0, 20, 40}, 0, twenty, forty},
                 {{-7, -7, 50, 10}, 0, fifty, ten},           {{1, 1, 20, 40}, 1, twenty, forty},
                 {{32767, 32767, 50, 10}, 32767, fifty, ten}, {{500, 2, 20, 40}, 2, twenty, forty},
                 {{32767, 32767, 10, 50}, 32767, ten, fifty}};
    for (const auto& c : cases) {
        // Released at the end of each pass, which lets the next record land in the same memory,
        // with the old table still in it.
        ConfidenceTapHandle handle = confidenceTapHandle(input, confidence, {8, 1}, c.settings);
        for (std::int32_t i = 0; i < ConfidenceTapFilterData::tableSize; ++i) {
            const NoiseTableEntry& expected = i >= c.highFrom ? c.high : c.low;
            const NoiseTableEntry& entry = handle->noiseTable[i];
            // `ASSERT` stops at the first wrong entry; an `EXPECT` could report tens of thousands
            // of them.
            ASSERT_EQ(entry.maxDelta, expected.maxDelta) << c.settings.minIR << " entry " << i;
            ASSERT_EQ(entry.gain, expected.gain) << c.settings.minIR << " entry " << i;
        }
    }
}

TEST(ConfidenceTapFilterTest, ThresholdOfZeroPassesPixelsThrough)
{
    for (bool vector : {false, true}) {
        AlignedMap<std::int16_t> input(std::vector<std::int16_t>{1, 5, 100, 0, 1, 5, 100, 0});
        AlignedMap<std::int16_t> confidence(std::vector<std::int16_t>{0, 0, 0, 0, 900, 900, 900, 900});
        AlignedMap<std::int16_t> output(8);
        // Confidence 0 gets threshold 0 and confidence 900 gets threshold 1. No change is smaller
        // than 0, so the first four pixels pass. With threshold 1 only an unchanged pixel is below
        // it, and 0 blended with 0 stays 0, so the output equals the input in both halves.
        ConfidenceTapHandle handle = confidenceTapHandle(input, confidence, {8, 1}, {500, 500, 0, 1});
        confidenceTap(vector, handle.get(), output.data());
        EXPECT_EQ(output.values(), input.values());
    }
}

// Confidence comes from the camera; a negative value (a wrapped-around sum, say) must read the table's
// first entry, never memory before the table.
TEST(ConfidenceTapFilterTest, NegativeConfidenceCountsAsLowest)
{
    for (bool vector : {false, true}) {
        AlignedMap<std::int16_t> input(std::vector<std::int16_t>(8, 40));
        AlignedMap<std::int16_t> confidence(std::vector<std::int16_t>{-1, -32768, -200, 0, 300, 300, -7, 0});
        AlignedMap<std::int16_t> output(8);
        ConfidenceTapHandle handle = confidenceTapHandle(input, confidence, {8, 1}, {100, 200, 50, 10});
        confidenceTap(vector, handle.get(), output.data());
        // Threshold 50 (gain 655) blends 40 with 0 into 31; threshold 10 lets it through.
        EXPECT_EQ(output.values(), (std::vector<std::int16_t>{31, 31, 31, 31, 40, 40, 31, 31}));
    }
}

TEST(ConfidenceTapFilterTest, VectorTwinRefusesUnfitMapsAndChangesNothing)
{
    // Each pass makes one thing unfit and keeps the rest fit, so a refusal can only come from that
    // one: the input, the confidence or the output map in passes 0 to 2, and a count of 12 pixels
    // in pass 3.
    for (int unfit = 0; unfit < 4; ++unfit) {
        const MapSize size = unfit == 3 ? MapSize{6, 2} : MapSize{8, 2};
        AlignedMap<std::int16_t> input(std::vector<std::int16_t>(size.count(), 40), unfit == 0 ? 4 : 0);
        AlignedMap<std::int16_t> confidence(std::vector<std::int16_t>(size.count(), 0), unfit == 1 ? 4 : 0);
        AlignedMap<std::int16_t> output(std::vector<std::int16_t>(size.count(), -1), unfit == 2 ? 4 : 0);
        ConfidenceTapHandle handle = confidenceTapHandle(input, confidence, size, {100, 200, 50, 10});
        EXPECT_EQ(ZQFilter_ConfidenceTapFilter_SIMD(handle.get(), output.data()), 1u) << unfit;
        EXPECT_EQ(output.values(), std::vector<std::int16_t>(size.count(), -1));
        // A refused frame must not enter the history either, so a caller can fall back to the
        // scalar twin with the same handle and frame.
        EXPECT_EQ(std::vector<std::int16_t>(handle->previous, handle->previous + size.count()),
                  std::vector<std::int16_t>(size.count(), 0));
    }
}

TEST(TapFiltersTest, OutputOverTheInputGivesTheSameFrames)
{
    const MapSize size{16, 4};
    for (bool vector : {false, true}) {
        AlignedMap<std::int16_t> separateInput(size.count());
        AlignedMap<std::int16_t> sharedInput(size.count());
        AlignedMap<std::int16_t> output(size.count());
        // Values from 0 to 400 reach both flat ends of the table as well as the ramp between 100
        // and 200.
        AlignedMap<std::int16_t> confidence(
                Kestravion::Test::uniformValues<std::int16_t>(size.count(), 2, 0, 400));
        TapHandle separate = tapHandle(separateInput, size);
        TapHandle shared = tapHandle(sharedInput, size);
        ConfidenceTapHandle separateConfidence =
                confidenceTapHandle(separateInput, confidence, size, {100, 200, 50, 10});
        ConfidenceTapHandle sharedConfidence =
                confidenceTapHandle(sharedInput, confidence, size, {100, 200, 50, 10});
        for (std::uint32_t frame = 0; frame < 4; ++frame) {
            const std::vector<std::int16_t> values =
                    Kestravion::Test::randomDepthMap(size.count(), frame, 1200);
            separateInput.assign(values);
            sharedInput.assign(values);
            tap(vector, separate.get(), 100, output.data());
            // Writes over its own input, so each pixel must be read before it is overwritten. The
            // history must also be a separate copy, as the next frame is assigned over this
            // output.
            tap(vector, shared.get(), 100, sharedInput.data());
            EXPECT_EQ(sharedInput.values(), output.values());

            // The tap filter has just replaced the shared map with its output, so the frame is put
            // back before the second filter. `separateInput` was not written and still holds it.
            sharedInput.assign(values);
            confidenceTap(vector, separateConfidence.get(), output.data());
            confidenceTap(vector, sharedConfidence.get(), sharedInput.data());
            EXPECT_EQ(sharedInput.values(), output.values());
        }
    }
}

// Runs each `TEST_P` below once for every map size in `systemSizes`.
class TapTwinsTest : public testing::TestWithParam<MapSize>
{};

// Frames of a slowly moving scene with holes, saturated pixels and negative confidences: both twins give
// the same outputs and keep the same previous map, frame after frame.
TEST_P(TapTwinsTest, TwinsAgreeOverASequenceOfFrames)
{
    const MapSize size = GetParam();
    AlignedMap<std::int16_t> input(size.count());
    AlignedMap<std::int16_t> confidence(size.count());
    AlignedMap<std::int16_t> scalarOutput(size.count());
    AlignedMap<std::int16_t> vectorOutput(size.count());
    TapHandle scalarTap = tapHandle(input, size);
    TapHandle vectorTap = tapHandle(input, size);
    // The threshold falls from 120 at confidence 200 to 15 at 3000, for example 120 - 52.5 = 67.5,
    // cut to 67, at 1600.
    const NoiseSettings noise{200, 3000, 120, 15};
    ConfidenceTapHandle scalarConfidenceTap = confidenceTapHandle(input, confidence, size, noise);
    ConfidenceTapHandle vectorConfidenceTap = confidenceTapHandle(input, confidence, size, noise);

    const std::vector<std::int16_t> scene = Kestravion::Test::randomDepthMap(size.count(), 40);
    for (std::uint32_t frame = 0; frame < 5; ++frame) {
        // Noise of up to 150 either way around a fixed scene lets a pixel change by up to 300
        // between frames, so changes fall on both sides of the tap threshold of 100 and both
        // branches are compared.
        const std::vector<std::int16_t> noiseValues =
                Kestravion::Test::uniformValues<std::int16_t>(size.count(), 50 + frame, -150, 150);
        std::vector<std::int16_t> values(size.count());
        // Pixels from `holeValue` up keep their exact value in each frame; noise could push values
        // near the top of the 16-bit range past it.
        for (std::size_t i = 0; i < size.count(); ++i)
            values[i] = scene[i] >= Kestravion::Test::holeValue ? scene[i]
                                                                : std::int16_t(scene[i] + noiseValues[i]);
        input.assign(values);
        confidence.assign(
                Kestravion::Test::uniformValues<std::int16_t>(size.count(), 60 + frame, -500, 32767));

        ZQFilter_TapFilter_ALU(scalarTap.get(), 100, scalarOutput.data());
        ASSERT_EQ(ZQFilter_TapFilter_SIMD(vectorTap.get(), 100, vectorOutput.data()), 0u);
        ASSERT_EQ(vectorOutput.values(), scalarOutput.values()) << "tap, frame " << frame;
        // The history is the blended output and not the raw input, and it is checked on both
        // handles: a difference there would otherwise show only in a later frame.
        ASSERT_EQ(std::vector<std::int16_t>(vectorTap->previous, vectorTap->previous + size.count()),
                  scalarOutput.values());
        ASSERT_EQ(std::vector<std::int16_t>(scalarTap->previous, scalarTap->previous + size.count()),
                  scalarOutput.values());

        // Reuses both output maps, overwriting the tap results. That is harmless to the tap
        // handles, which keep their history in `previous`.
        ZQFilter_ConfidenceTapFilter_ALU(scalarConfidenceTap.get(), scalarOutput.data());
        ASSERT_EQ(ZQFilter_ConfidenceTapFilter_SIMD(vectorConfidenceTap.get(), vectorOutput.data()), 0u);
        ASSERT_EQ(vectorOutput.values(), scalarOutput.values()) << "confidence tap, frame " << frame;
        ASSERT_EQ(std::vector<std::int16_t>(vectorConfidenceTap->previous,
                                            vectorConfidenceTap->previous + size.count()),
                  scalarOutput.values());
    }
}

// As the depth pipeline uses them: each frame arrives in a map of its own (two, taking turns), the handle is
// bound to it and its confidence and writes in place. The outputs are those of handles created over one
// pair of maps that each frame is copied into, with the history kept across the rebinding.
TEST_P(TapTwinsTest, BoundHandlesReadTheirNewMapsAndKeepTheirHistory)
{
    const MapSize size = GetParam();
    const std::size_t n = size.count();
    const NoiseSettings noise{200, 3000, 120, 15};
    for (bool vector : {false, true}) {
        SCOPED_TRACE(vector ? "vector" : "scalar");
        AlignedMap<std::int16_t> input(n), confidence(n), expected(n);
        TapHandle copiedTap = tapHandle(input, size);
        ConfidenceTapHandle copiedConfidenceTap = confidenceTapHandle(input, confidence, size, noise);
        // The bound handles are created over a map that never receives a frame, so a handle that
        // went on reading its first map would not match the expected output.
        AlignedMap<std::int16_t> unused(n);
        TapHandle boundTap = tapHandle(unused, size);
        ConfidenceTapHandle boundConfidenceTap = confidenceTapHandle(unused, unused, size, noise);
        AlignedMap<std::int16_t> frames[2] = {AlignedMap<std::int16_t>(n), AlignedMap<std::int16_t>(n)};
        AlignedMap<std::int16_t> confidences[2] = {AlignedMap<std::int16_t>(n), AlignedMap<std::int16_t>(n)};
        const std::vector<std::int16_t> scene = Kestravion::Test::randomDepthMap(n, 41);
        for (std::uint32_t frame = 0; frame < 4; ++frame) {
            std::vector<std::int16_t> values =
                    Kestravion::Test::uniformValues<std::int16_t>(n, 70 + frame, -150, 150);
            // The sum is narrowed to 16 bits before either side sees it. Both handles get
            // identical values and are compared only with each other, so the exact numbers do not
            // matter.
            for (std::size_t i = 0; i < n; ++i)
                values[i] = std::int16_t(scene[i] + values[i]);
            const std::vector<std::int16_t> confidenceValues =
                    Kestravion::Test::uniformValues<std::int16_t>(n, 80 + frame, -500, 32767);
            // With two maps taking turns, the map bound now still holds the output of two frames
            // ago until it is assigned. A history tied to a map instead of the handle would show
            // up from the second frame on.
            AlignedMap<std::int16_t>& map = frames[frame % 2];
            AlignedMap<std::int16_t>& confidenceMap = confidences[frame % 2];

            input.assign(values);
            tap(vector, copiedTap.get(), 100, expected.data());
            map.assign(values);
            // Binding comes before the filter call and changes only where the handle reads;
            // `previous` must carry over, or each frame would blend with zeros.
            Kestravion::Calc::Tap::bindMaps(boundTap.get(), map.data());
            tap(vector, boundTap.get(), 100, map.data());
            ASSERT_EQ(map.values(), expected.values()) << "tap, frame " << frame;

            confidence.assign(confidenceValues);
            confidenceTap(vector, copiedConfidenceTap.get(), expected.data());
            // The tap filter wrote its result into this map, so the raw frame is restored to give
            // the confidence filter the same input as the copied handle has.
            map.assign(values);
            confidenceMap.assign(confidenceValues);
            Kestravion::Calc::Tap::bindMaps(boundConfidenceTap.get(), map.data(), confidenceMap.data());
            confidenceTap(vector, boundConfidenceTap.get(), map.data());
            ASSERT_EQ(map.values(), expected.values()) << "confidence tap, frame " << frame;
        }
    }
    // A null handle is left alone.
    Kestravion::Calc::Tap::bindMaps(static_cast<TapFilterData*>(nullptr), nullptr);
    // The casts give the null pointers a handle type, which picks the `bindMaps` to call; a bare
    // `nullptr` carries none.
    Kestravion::Calc::Tap::bindMaps(static_cast<ConfidenceTapFilterData*>(nullptr), nullptr, nullptr);
}

// The twin tests assert that the vector filters return 0, so each listed size needs a pixel count
// that is a multiple of eight. The names from `sizeName` must be unique, as GoogleTest requires of
// parameterized tests.
INSTANTIATE_TEST_SUITE_P(SystemSizes, TapTwinsTest, testing::ValuesIn(Kestravion::Test::systemSizes),
                         Kestravion::Test::sizeName);

} // namespace
