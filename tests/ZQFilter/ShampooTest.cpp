// Tests of the Shampoo filter and its hole-filling front ends: worked maps, warm starts, the adaptive steps,
// the class rules, refusals, and bit-for-bit agreement of the scalar and vector sweeps.
#include "ZQFilter/ShampooFilter.h"

#include "FilterTestMaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

namespace {

using Kestravion::Test::AlignedMap;
using Kestravion::Test::MapSize;

// Makes the release function part of the deleter's type, so a handle needs no stored function
// pointer and a record cannot be passed to the release function of another kind by mistake.
template <void (*Release)(ShampooData*)>
struct ReleaseWith
{
    void operator()(ShampooData* handle) const { Release(handle); }
};
using ShampooHandle = std::unique_ptr<ShampooData, ReleaseWith<ZQFilter_Shampoo_Release>>;
using FillHolesHandle = std::unique_ptr<ShampooData, ReleaseWith<ZQFilter_ShampooFillHoles_Release>>;
using FillHoles2Handle = std::unique_ptr<ShampooData, ReleaseWith<ZQFilter_ShampooFillHoles2_Release>>;

// Compares floats by their representation. Unlike ==, this tells 0.0 from -0.0 and treats two NaNs
// with equal bits as the same, which a bit-for-bit check of the two sweeps needs.
std::vector<std::uint32_t> bitsOf(const float* values, std::size_t count)
{
    std::vector<std::uint32_t> bits(count);
    std::memcpy(bits.data(), values, count * sizeof(float));
    return bits;
}

// Covers a whole map; the pointer form above also serves the dual variables of a record and single
// pixels.
template <typename Map>
std::vector<std::uint32_t> bitsOf(const Map& map)
{
    return bitsOf(map.data(), map.size());
}

// The caller's float maps of one record.
struct FloatMaps
{
    // The offset applies to the data map alone, which is enough to test the refusal of misaligned
    // maps. Only the result gets a starting value here; each test fills the other maps it uses
    // before it filters.
    explicit FloatMaps(std::size_t count, std::size_t offset = 0)
        : data(count, offset)
        , weight(count)
        , result(count)
        , sigmaX(count)
        , sigmaY(count)
    {
        result.fill(0.0f);
    }

    // Leaves the result and the steps untouched. A vector of the wrong length throws instead of
    // writing past the map.
    void fill(const std::vector<float>& dataValues, const std::vector<float>& weightValues)
    {
        data.assign(dataValues);
        weight.assign(weightValues);
    }

    AlignedMap<float> data;
    AlignedMap<float> weight;
    AlignedMap<float> result;
    // Steps for the adaptive sweep only: sigmaX[i] couples pixel i with its right neighbour and
    // sigmaY[i] with the pixel below.
    AlignedMap<float> sigmaX;
    AlignedMap<float> sigmaY;
};

// The record works on the caller's maps, so they may be filled before or after this call but must
// outlive every filter call. The tests therefore declare the maps before the handle, which is then
// destroyed first.
ShampooHandle plainHandle(MapSize size, FloatMaps& maps)
{
    ShampooData* handle = nullptr;
    ZQFilter_Shampoo_Initialize(&handle, size.width, size.height, maps.data.data(), maps.weight.data(),
                                maps.result.data());
    EXPECT_NE(handle, nullptr);
    return ShampooHandle(handle);
}

// The adaptive sweep needs only the float maps, so the depth map and the mask are passed as null.
// The integer front end refuses a record made this way.
FillHoles2Handle adaptiveHandle(MapSize size, FloatMaps& maps)
{
    ShampooData* handle = nullptr;
    ZQFilter_ShampooFillHoles2_Initialize(&handle, size.width, size.height, nullptr, nullptr,
                                          maps.sigmaX.data(), maps.sigmaY.data(), maps.data.data(),
                                          maps.weight.data(), maps.result.data());
    EXPECT_NE(handle, nullptr);
    return FillHoles2Handle(handle);
}

struct Inputs
{
    std::vector<float> data;
    std::vector<float> weight;
};

// Depths in metres, weights with about a fifth of holes (weight 0).
Inputs randomInputs(std::size_t count, std::uint32_t seed)
{
    // The weights are drawn from -2.5 to 10 and the negative ones are raised to 0 below: 2.5 /
    // 12.5 gives the fifth of holes. The second seed keeps depth and weight from following the
    // same random sequence.
    Inputs inputs{Kestravion::Test::uniformValues<float>(count, seed, 0.2f, 8.0f),
                  Kestravion::Test::uniformValues<float>(count, seed + 1, -2.5f, 10.0f)};
    for (float& w : inputs.weight)
        w = std::max(w, 0.0f);
    return inputs;
}

// One step by hand with tau = 0.25 and sigma = 0.5. Each difference of 1 between the centre and a
// neighbour gives a flow of 0.5, so the centre falls to 2 - 4 * 0.25 * 0.5 = 1.5 and each
// neighbour rises to 1 + 0.25 * 0.5 = 1.125.
TEST(ShampooTest, OneIterationWithoutDataTermSpreadsTheCentre)
{
    const MapSize size{5, 5};
    std::vector<float> data(25, 1.0f);
    data[12] = 2.0f;
    for (bool vector : {false, true}) {
        FloatMaps maps(size.count());
        // Weights of 0 switch the data term off, so the result depends on the coupling between
        // neighbours alone.
        maps.fill(data, std::vector<float>(25, 0.0f));
        ShampooHandle handle = plainHandle(size, maps);
        if (vector)
            ASSERT_EQ(ZQFilter_Shampoo_Filter_SIMD(handle.get(), 0.25f, 0.5f, 1), 0u);
        else
            ZQFilter_Shampoo_Filter_ALU(handle.get(), 0.25f, 0.5f, 1);
        EXPECT_FLOAT_EQ(maps.result[12], 1.5f);
        // The neighbours of index 12 in a map 5 wide: one row up and down (7 and 17), one column
        // left and right (11 and 13).
        for (std::size_t neighbour : {7u, 11u, 13u, 17u})
            EXPECT_FLOAT_EQ(maps.result[neighbour], 1.125f) << neighbour;
        // The total was 24 * 1 + 2 = 26: what the centre loses, its neighbours gain.
        EXPECT_NEAR(std::accumulate(maps.result.data(), maps.result.data() + 25, 0.0), 26.0, 1e-5);
    }
}

// Without a data term, whatever leaves one pixel enters its neighbour, so the total may change
// only by rounding. A flow across the border, or one counted on one side only, would break this.
TEST(ShampooTest, WithoutDataTermEveryIterationKeepsTheSum)
{
    const MapSize size{24, 10};
    const Inputs inputs = randomInputs(size.count(), 3);
    // The starting value 0.0 makes the sum run in double precision, so its own rounding stays far
    // below the tolerance.
    const double sum = std::accumulate(inputs.data.begin(), inputs.data.end(), 0.0);
    FloatMaps maps(size.count());
    maps.fill(inputs.data, std::vector<float>(size.count(), 0.0f));
    ShampooHandle handle = plainHandle(size, maps);
    ASSERT_EQ(ZQFilter_Shampoo_Filter_SIMD(handle.get(), 0.25f, 0.5f, 20), 0u);
    EXPECT_NEAR(std::accumulate(maps.result.data(), maps.result.data() + size.count(), 0.0), sum, sum * 1e-6);
}

// A constant map has no differences to spread, so what remains is the rounding of the data term.
// EXPECT_FLOAT_EQ allows four units in the last place.
TEST(ShampooTest, ConstantDataComesBackWithinAFewUnitsInTheLastPlace)
{
    const MapSize size{16, 8};
    for (bool vector : {false, true}) {
        FloatMaps maps(size.count());
        maps.fill(std::vector<float>(size.count(), 1.7f), std::vector<float>(size.count(), 3.0f));
        ShampooHandle handle = plainHandle(size, maps);
        if (vector)
            ZQFilter_Shampoo_Filter_SIMD(handle.get(), 0.25f, 0.5f, 10);
        else
            ZQFilter_Shampoo_Filter_ALU(handle.get(), 0.25f, 0.5f, 10);
        for (std::size_t i = 0; i < size.count(); ++i)
            EXPECT_FLOAT_EQ(maps.result[i], 1.7f) << i;
    }
}

TEST(ShampooTest, PlainFilterWarmStartsAdaptiveFilterDoesNot)
{
    const MapSize size{16, 8};
    const Inputs inputs = randomInputs(size.count(), 11);
    FloatMaps maps(size.count());
    ShampooHandle plain = plainHandle(size, maps);
    maps.fill(inputs.data, inputs.weight);
    ZQFilter_Shampoo_Filter_ALU(plain.get(), 0.25f, 0.5f, 3);
    const std::vector<std::uint32_t> first = bitsOf(maps.result);
    // The same input is filled in again, so a different second result can come only from what the
    // record kept between the calls.
    maps.fill(inputs.data, inputs.weight);
    ZQFilter_Shampoo_Filter_ALU(plain.get(), 0.25f, 0.5f, 3);
    EXPECT_NE(bitsOf(maps.result), first);

    FloatMaps adaptiveMaps(size.count());
    // Different steps in x and y keep this run from being just the plain filter under another
    // name.
    adaptiveMaps.sigmaX.fill(0.5f);
    adaptiveMaps.sigmaY.fill(0.3f);
    FillHoles2Handle adaptive = adaptiveHandle(size, adaptiveMaps);
    adaptiveMaps.fill(inputs.data, inputs.weight);
    ASSERT_EQ(ZQFilter_Shampoo_Filter_Adaptive_Sigma_SIMD(adaptive.get(), 0.25f, 3), 0u);
    const std::vector<std::uint32_t> adaptiveFirst = bitsOf(adaptiveMaps.result);
    // The step maps are not refilled, so an equal result also requires that the first call left
    // them as they were.
    adaptiveMaps.fill(inputs.data, inputs.weight);
    ASSERT_EQ(ZQFilter_Shampoo_Filter_Adaptive_Sigma_SIMD(adaptive.get(), 0.25f, 3), 0u);
    EXPECT_EQ(bitsOf(adaptiveMaps.result), adaptiveFirst);
}

TEST(ShampooTest, VectorFormsRefuseMisalignedMapsAndChangeNoMap)
{
    const MapSize size{16, 4};
    const Inputs inputs = randomInputs(size.count(), 5);
    // An offset of one float puts the data map 4 bytes past a 16-byte boundary while the other
    // maps stay aligned: one bad map is enough for a refusal.
    FloatMaps maps(size.count(), 1);
    maps.fill(inputs.data, inputs.weight);
    maps.result.fill(-1.0f);
    ShampooHandle plain = plainHandle(size, maps);
    EXPECT_EQ(ZQFilter_Shampoo_Filter_SIMD(plain.get(), 0.25f, 0.5f, 2), 1u);
    // A refused call still stores its parameters in the record, so only the maps and the dual
    // variables count as unchanged.
    EXPECT_EQ(plain->tau, 0.25f);
    EXPECT_EQ(plain->sigma, 0.5f);

    // A second record on the same maps; the map checks below therefore cover both refusals. Its
    // tau of 0.75 differs from the earlier 0.25, so it must come from this call.
    FillHoles2Handle adaptive = adaptiveHandle(size, maps);
    EXPECT_EQ(ZQFilter_Shampoo_Filter_Adaptive_Sigma_SIMD(adaptive.get(), 0.75f, 2), 1u);
    EXPECT_EQ(adaptive->tau, 0.75f);

    EXPECT_EQ(maps.data.values(), inputs.data);
    EXPECT_EQ(maps.weight.values(), inputs.weight);
    EXPECT_EQ(maps.result.values(), std::vector<float>(size.count(), -1.0f));
    // The dual variables start at 0 and must still be 0, or a later call would start from a
    // half-finished sweep.
    EXPECT_EQ(std::vector<float>(plain->dualX, plain->dualX + size.count()),
              std::vector<float>(size.count(), 0.0f));
}

TEST(ShampooTest, OversizedMapGivesNoHandle)
{
    // A non-null start value proves that the function itself sets the handle to null. The size,
    // 65536 * 32768 = 2^31, is one above the largest signed 32-bit number. The test never follows
    // this pointer.
    ShampooData* handle = reinterpret_cast<ShampooData*>(1);
    ZQFilter_Shampoo_Initialize(&handle, 65536, 32768, nullptr, nullptr, nullptr);
    EXPECT_EQ(handle, nullptr);
}

// The vector sweep must reproduce the scalar sweep's bits, on aligned groups and on the single pixels at
// the start and end of rows, over two calls (the second warm-started).
class ShampooTwinsTest : public testing::TestWithParam<MapSize>
{};

TEST_P(ShampooTwinsTest, ScalarAndVectorSweepsGiveTheSameBits)
{
    const MapSize size = GetParam();
    FloatMaps scalarMaps(size.count());
    FloatMaps vectorMaps(size.count());
    ShampooHandle scalar = plainHandle(size, scalarMaps);
    ShampooHandle vector = plainHandle(size, vectorMaps);
    // Each call gets new input while the records keep their dual variables, as with successive
    // frames.
    for (std::uint32_t call = 0; call < 2; ++call) {
        const Inputs inputs = randomInputs(size.count(), size.width + call);
        scalarMaps.fill(inputs.data, inputs.weight);
        vectorMaps.fill(inputs.data, inputs.weight);
        ZQFilter_Shampoo_Filter_ALU(scalar.get(), 0.25f, 0.5f, 4);
        ASSERT_EQ(ZQFilter_Shampoo_Filter_SIMD(vector.get(), 0.25f, 0.5f, 4), 0u);
        ASSERT_EQ(bitsOf(vectorMaps.result), bitsOf(scalarMaps.result)) << "call " << call;
        // The dual variables are compared too, because they feed the next call: a difference here
        // could stay hidden in the result until then.
        ASSERT_EQ(bitsOf(vector->dualX, size.count()), bitsOf(scalar->dualX, size.count()));
        ASSERT_EQ(bitsOf(vector->dualY, size.count()), bitsOf(scalar->dualY, size.count()));
    }
}

// The adaptive sweep with the same step everywhere is the plain filter from fresh dual variables.
TEST_P(ShampooTwinsTest, AdaptiveSweepWithUniformStepsIsThePlainFilter)
{
    const MapSize size = GetParam();
    const Inputs inputs = randomInputs(size.count(), size.height);
    FloatMaps plainMaps(size.count());
    plainMaps.fill(inputs.data, inputs.weight);
    ShampooHandle plain = plainHandle(size, plainMaps);
    // The record is new, so its dual variables are still 0, which is where the adaptive sweep
    // starts each time. After an earlier call on this handle the results would differ.
    ZQFilter_Shampoo_Filter_ALU(plain.get(), 0.3f, 0.45f, 3);

    FloatMaps adaptiveMaps(size.count());
    adaptiveMaps.fill(inputs.data, inputs.weight);
    // The uniform step has to equal the sigma given to the plain filter, and tau must match as
    // well, or the bits cannot agree.
    adaptiveMaps.sigmaX.fill(0.45f);
    adaptiveMaps.sigmaY.fill(0.45f);
    FillHoles2Handle adaptive = adaptiveHandle(size, adaptiveMaps);
    ASSERT_EQ(ZQFilter_Shampoo_Filter_Adaptive_Sigma_SIMD(adaptive.get(), 0.3f, 3), 0u);
    EXPECT_EQ(bitsOf(adaptiveMaps.result), bitsOf(plainMaps.result));
}

// The widths 13, 21 and 7 are not multiples of four, so rows start off the 16-byte boundary: with
// 13 floats, row 1 begins 52 bytes in, 4 past a boundary. These sizes exercise the single pixels
// at the ends of rows.
INSTANTIATE_TEST_SUITE_P(Sizes, ShampooTwinsTest,
                         testing::Values(MapSize{16, 8}, MapSize{160, 120}, MapSize{320, 120},
                                         MapSize{320, 240}, MapSize{640, 480}, MapSize{13, 7}, MapSize{21, 5},
                                         MapSize{7, 3}),
                         Kestravion::Test::sizeName);

// A step of 0 across a column or a row cuts the map in two: each part then evolves exactly as a map of its
// own, which shows that every pixel uses its own steps in each direction.
TEST(ShampooAdaptiveTest, ZeroStepsCutTheMapIntoIndependentParts)
{
    // One way to split a map: the sizes of the whole and of both parts, and whether the cut
    // separates columns or rows. The parts must add up to the whole along the cut direction.
    struct Cut
    {
        const char* what;
        MapSize whole;
        MapSize first;
        MapSize second;
        bool acrossColumns;
    };
    for (const Cut& cut : {Cut{"between columns 7 and 8", {16, 6}, {8, 6}, {8, 6}, true},
                           Cut{"between rows 2 and 3", {12, 7}, {12, 3}, {12, 4}, false}}) {
        const Inputs inputs = randomInputs(cut.whole.count(), 21);
        FloatMaps wholeMaps(cut.whole.count());
        wholeMaps.fill(inputs.data, inputs.weight);
        wholeMaps.sigmaX.fill(0.5f);
        wholeMaps.sigmaY.fill(0.5f);
        // k runs along the cut: over the rows when columns are separated, over the columns when
        // rows are.
        for (std::uint32_t k = 0; k < (cut.acrossColumns ? cut.whole.height : cut.whole.width); ++k) {
            // The step belongs to the pixel before the cut. Between columns 7 and 8 it is sigmaX
            // at k * 16 + 7; between rows 2 and 3 it is sigmaY at 2 * 12 + k.
            if (cut.acrossColumns)
                wholeMaps.sigmaX[k * cut.whole.width + cut.first.width - 1] = 0.0f;
            else
                wholeMaps.sigmaY[(cut.first.height - 1) * cut.whole.width + k] = 0.0f;
        }
        FillHoles2Handle whole = adaptiveHandle(cut.whole, wholeMaps);
        ASSERT_EQ(ZQFilter_Shampoo_Filter_Adaptive_Sigma_SIMD(whole.get(), 0.25f, 5), 0u);

        for (bool second : {false, true}) {
            const MapSize part = second ? cut.second : cut.first;
            // Only the second part starts away from the origin, and only in the direction of the
            // cut.
            const std::uint32_t left = second && cut.acrossColumns ? cut.first.width : 0;
            const std::uint32_t top = second && !cut.acrossColumns ? cut.first.height : 0;
            Inputs partInputs;
            // Copies the part's rows one after another without gaps, since the filter expects rows
            // exactly as long as the map is wide.
            for (std::uint32_t y = 0; y < part.height; ++y) {
                for (std::uint32_t x = 0; x < part.width; ++x) {
                    partInputs.data.push_back(inputs.data[(top + y) * cut.whole.width + left + x]);
                    partInputs.weight.push_back(inputs.weight[(top + y) * cut.whole.width + left + x]);
                }
            }
            FloatMaps partMaps(part.count());
            partMaps.fill(partInputs.data, partInputs.weight);
            ShampooHandle alone = plainHandle(part, partMaps);
            // Inside a part every step is 0.5, so the plain scalar filter with that sigma and the
            // same tau is the reference. The test thus also compares the vector sweep with the
            // scalar one.
            ZQFilter_Shampoo_Filter_ALU(alone.get(), 0.25f, 0.5f, 5);
            for (std::uint32_t y = 0; y < part.height; ++y) {
                // The whole map and the part have different row lengths, so the bits are compared
                // pixel by pixel.
                for (std::uint32_t x = 0; x < part.width; ++x)
                    ASSERT_EQ(bitsOf(&wholeMaps.result[(top + y) * cut.whole.width + left + x], 1),
                              bitsOf(&partMaps.result[y * part.width + x], 1))
                            << cut.what << ", part " << second << ", pixel " << x << ", " << y;
            }
        }
    }
}

// The depth, mask and float maps of a fill-holes record.
struct FillHolesMaps
{
    // Copies the depth and the classes, so several runs can start from the same vectors although
    // the filter writes its result back into the depth map.
    FillHolesMaps(const std::vector<std::int16_t>& depthValues, const std::vector<std::uint8_t>& classes)
        : depth(depthValues)
        , mask(classes)
        , floats(depthValues.size())
    {}

    // The record points at this object's maps, so the object must live as long as the handle is
    // used.
    FillHolesHandle firstKind(MapSize size)
    {
        ShampooData* handle = nullptr;
        ZQFilter_ShampooFillHoles_Initialize(&handle, size.width, size.height, depth.data(), mask.data(),
                                             floats.data.data(), floats.weight.data(), floats.result.data());
        EXPECT_NE(handle, nullptr);
        return FillHolesHandle(handle);
    }

    // Unlike the first kind, this record also takes the two step maps. It has its own release
    // function, hence the other handle type.
    FillHoles2Handle secondKind(MapSize size)
    {
        ShampooData* handle = nullptr;
        ZQFilter_ShampooFillHoles2_Initialize(&handle, size.width, size.height, depth.data(), mask.data(),
                                              floats.sigmaX.data(), floats.sigmaY.data(), floats.data.data(),
                                              floats.weight.data(), floats.result.data());
        EXPECT_NE(handle, nullptr);
        return FillHoles2Handle(handle);
    }

    // Builds a new record on each call, so no run starts from the dual variables of an earlier
    // one. Mind the order at the end: these front ends take sigma before tau, the plain filter
    // takes tau before sigma, and a swap would compile.
    void fillHoles(bool vector, MapSize size, float weightMeasured, float weightBackground, float weightOther,
                   std::int32_t iterations, float sigma = 0.5f, float tau = 0.25f)
    {
        FillHolesHandle handle = firstKind(size);
        // A failed ASSERT leaves only this helper, not the test that called it, so the test goes
        // on to its own checks.
        if (vector)
            ASSERT_EQ(ZQFilter_ShampooFillHoles_Filter_SIMD(handle.get(), weightMeasured, weightBackground,
                                                            weightOther, iterations, sigma, tau),
                      0u);
        else
            ZQFilter_ShampooFillHoles_Filter_ALU(handle.get(), weightMeasured, weightBackground, weightOther,
                                                 iterations, sigma, tau);
    }

    AlignedMap<std::int16_t> depth;
    AlignedMap<std::uint8_t> mask;
    FloatMaps floats;
};

// The centre is a hole of class 3, and only measured pixels have a weight, so nothing holds the
// hole at its old value and its neighbours pull it towards 1000.
TEST(ShampooFillHolesTest, HoleIsFilledFromItsNeighbours)
{
    const MapSize size{5, 5};
    std::vector<std::int16_t> depth(25, 1000);
    depth[12] = Kestravion::Test::holeValue;
    std::vector<std::uint8_t> classes(25, 1);
    classes[12] = 3;
    for (bool vector : {false, true}) {
        FillHolesMaps filled(depth, classes);
        filled.fillHoles(vector, size, 10.0f, 0.0f, 0.0f, 200);
        // After 200 iterations the hole may still be up to 10 short of its neighbours, but it must
        // not end above them.
        EXPECT_GE(filled.depth[12], 990);
        EXPECT_LE(filled.depth[12], 1000);
        for (std::size_t i = 0; i < 25; ++i) {
            if (i != 12) {
                // The measured pixels give way to the hole by at most one unit, because their
                // weight of 10 ties them to their own depth.
                EXPECT_NEAR(filled.depth[i], 1000, 1) << i;
            }
        }
        FillHolesMaps early(depth, classes);
        // The hole starts from its marker 32001 and comes down step by step: after 10 iterations
        // it is still above 20000. Too few iterations thus leave a value that is neither a depth
        // nor the marker.
        early.fillHoles(vector, size, 10.0f, 0.0f, 0.0f, 10);
        EXPECT_GT(early.depth[12], 20000);
    }
}

// The depth goes from integer to float and back. A float slightly below 1000 must not come back as
// 999.
TEST(ShampooFillHolesTest, ConstantMeasuredDepthComesBackExactly)
{
    for (bool vector : {false, true}) {
        FillHolesMaps maps(std::vector<std::int16_t>(64, 1000), std::vector<std::uint8_t>(64, 1));
        maps.fillHoles(vector, {16, 4}, 10.0f, 0.0f, 0.0f, 20);
        EXPECT_EQ(maps.depth.values(), std::vector<std::int16_t>(64, 1000));
    }
}

class ShampooFillHolesTwinsTest : public testing::TestWithParam<MapSize>
{};

// Random classes 0 to 4: classes 0, 2 and 4 are never written back, and both twins give the same map.
TEST_P(ShampooFillHolesTwinsTest, TwinsAgreeAndOnlyClassesOneAndThreeAreWritten)
{
    const MapSize size = GetParam();
    const std::vector<std::int16_t> depth = Kestravion::Test::randomDepthMap(size.count(), 17);
    const std::vector<std::uint8_t> classes =
            Kestravion::Test::uniformValues<std::uint8_t>(size.count(), 18, 0, 4);
    FillHolesMaps scalar(depth, classes);
    FillHolesMaps vector(depth, classes);
    // Three different weights, so a class that gets the wrong one changes the result.
    scalar.fillHoles(false, size, 10.0f, 2.0f, 0.5f, 3);
    vector.fillHoles(true, size, 10.0f, 2.0f, 0.5f, 3);
    EXPECT_EQ(vector.depth.values(), scalar.depth.values());
    // The float results are compared as well, because the conversion to whole depths could hide a
    // small difference between the twins.
    EXPECT_EQ(bitsOf(vector.floats.result), bitsOf(scalar.floats.result));
    // Checking the scalar map is enough, since the two depth maps were already found equal.
    for (std::size_t i = 0; i < size.count(); ++i) {
        if (classes[i] != 1 && classes[i] != 3) {
            ASSERT_EQ(scalar.depth[i], depth[i]) << i;
        }
    }
}

// 13x7 adds a size with no side divisible by four or eight to the two block-friendly ones.
INSTANTIATE_TEST_SUITE_P(Sizes, ShampooFillHolesTwinsTest,
                         testing::Values(MapSize{160, 120}, MapSize{320, 240}, MapSize{13, 7}),
                         Kestravion::Test::sizeName);

TEST(ShampooFillHolesTest, VectorFrontEndsRefuseMisalignedMapsAndChangeNothing)
{
    const std::vector<std::int16_t> depth(64, 1000);
    const std::vector<std::uint8_t> classes(64, 1);
    FillHolesMaps maps(depth, classes);
    // Starts one float, or 4 bytes, past a 16-byte boundary. The zeros make any write to it
    // visible.
    AlignedMap<float> shifted(64, 1);
    shifted.fill(0.0f);
    {
        // The record is made with aligned maps and then gets the shifted one, so the refusal has
        // to come from the filter call and its current pointers. The braces release this record
        // before the next one is built on the same maps.
        FillHolesHandle handle = maps.firstKind({16, 4});
        handle->data = shifted.data();
        EXPECT_EQ(ZQFilter_ShampooFillHoles_Filter_SIMD(handle.get(), 10.0f, 0.0f, 0.0f, 3, 0.5f, 0.25f), 1u);
    }
    {
        FillHoles2Handle handle = maps.secondKind({16, 4});
        // This time the weight map is the misaligned one, so the two blocks together cover two
        // different pointers.
        handle->weight = shifted.data();
        EXPECT_EQ(ZQFilter_ShampooFillHoles2_Filter_SIMD(handle.get(), 10.0f, 3, 0.5f, 0.25f), 1u);
    }
    EXPECT_EQ(maps.depth.values(), depth);
    EXPECT_EQ(shifted.values(), std::vector<float>(64, 0.0f));

    FloatMaps floats(64);
    ShampooData* handle = nullptr;
    // Without a depth map and a mask the record can still be created, because the adaptive sweep
    // does without them, but the front end that reads them must refuse it.
    ZQFilter_ShampooFillHoles2_Initialize(&handle, 16, 4, nullptr, nullptr, floats.sigmaX.data(),
                                          floats.sigmaY.data(), floats.data.data(), floats.weight.data(),
                                          floats.result.data());
    // Takes ownership of the raw pointer, so the record is released when the test ends.
    FillHoles2Handle withoutDepth(handle);
    EXPECT_EQ(ZQFilter_ShampooFillHoles2_Filter_SIMD(withoutDepth.get(), 10.0f, 3, 0.5f, 0.25f), 1u);
}

// The coupling rule, as the front end must apply it: a background pixel (class 2) couples only to
// background neighbours, any other pixel only to non-background ones; in the last column the step down is
// set unless the pixel below is background, whatever the pixel's own class.
float expectedStep(const std::vector<std::uint8_t>& classes, MapSize size, std::size_t x, std::size_t y,
                   bool down, float step)
{
    const std::size_t i = y * size.width + x;
    auto background = [&classes](std::size_t at) { return classes[at] == 2; };
    // The step to the right. The last column has no right neighbour and gets 0; the width test
    // comes first, so that i + 1 never reads the first pixel of the next row.
    if (!down)
        return x + 1 < size.width && background(i) == background(i + 1) ? step : 0.0f;
    // Nothing lies below the last row, and testing this first keeps i + width inside the map for
    // the cases that follow.
    if (y + 1 == size.height)
        return 0.0f;
    // The last column looks only at the pixel below. In the 4x3 map of the test, its top pixel is
    // background above a class 3 pixel and still gets the step, where the general rule would give
    // 0; the one below it, class 3 above background, gets 0.
    if (x + 1 == size.width)
        return background(i + size.width) ? 0.0f : step;
    return background(i) == background(i + size.width) ? step : 0.0f;
}

TEST(ShampooFillHoles2Test, StepsWeightsAndWriteBackFollowTheClasses)
{
    // A small map written by hand, one with an odd width of 37, and one whose width of 40 divides
    // by eight.
    for (const MapSize size : {MapSize{4, 3}, MapSize{37, 9}, MapSize{40, 6}}) {
        std::vector<std::uint8_t> classes =
                Kestravion::Test::uniformValues<std::uint8_t>(size.count(), 31, 0, 3);
        // Fixed classes make sure that the last column holds both special cases, which random
        // classes might miss.
        if (size.width == 4)
            classes = {1, 2, 2, 2, 2, 2, 1, 3, 0, 2, 2, 2};
        const std::vector<std::int16_t> depth(size.count(), 1000);
        FillHolesMaps maps(depth, classes);
        FillHoles2Handle handle = maps.secondKind(size);
        // Here too sigma comes before tau, so the steps expected below are 0.5 and not 0.25.
        ASSERT_EQ(ZQFilter_ShampooFillHoles2_Filter_SIMD(handle.get(), 10.0f, 20, 0.5f, 0.25f), 0u);
        for (std::size_t y = 0; y < size.height; ++y) {
            for (std::size_t x = 0; x < size.width; ++x) {
                const std::size_t i = y * size.width + x;
                // Exact equality is right here, because a step is either the given sigma or 0 and
                // is not the result of a calculation.
                ASSERT_EQ(maps.floats.sigmaX[i], expectedStep(classes, size, x, y, false, 0.5f))
                        << x << ", " << y;
                ASSERT_EQ(maps.floats.sigmaY[i], expectedStep(classes, size, x, y, true, 0.5f))
                        << x << ", " << y;
            }
        }
        // Every pixel is written back; a constant map stays constant whatever the classes.
        EXPECT_EQ(maps.depth.values(), depth) << size.width << "x" << size.height;
    }
}

} // namespace
