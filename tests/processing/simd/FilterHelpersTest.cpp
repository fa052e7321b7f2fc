// The filter-stage helpers, the output codes and the mirroring of every level against the scalar model:
// the worked examples, random maps of many sizes down to a single pixel with guard zones around every map,
// and the codes' priorities.
#include "DepthProcessorTesting.h"
#include "FilterModel.h"
#include "GuardedMap.h"

#include "processing/simd/FilterKernels.h"

#include "ZQFilter/EPAR1Smoothing.h"
#include "ZQFilter/ImageGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

// Each test runs once for every level this machine offers. The fixture turns the level number into
// a table of kernels, the test runs a kernel and a reference on equal input, and the two outputs
// must be identical, with no tolerance. The reference is the scalar code in Model, except for the
// row smoother, which is held against the ZQFilter library, and for the hand-computed examples.
// Inputs come from randomMap with fixed seeds, so all levels see the same maps within a run, and
// the tests share no mutable state. Sizes or rules added to a kernel need the same change in its
// reference.
constexpr std::int16_t s_removed = 32001;
// Smooth surfaces with steps, lone outliers and removed pixels, so that every rule fires somewhere.
std::vector<std::int16_t> randomMap(int width, int height, unsigned seed)
{
    // The seed is the only source of variation, so a failing size can be run again with the same
    // map. Callers derive it from the size or pass a constant.
    std::mt19937 random(seed);
    // Of 20 equally likely kinds, 0 to 2 give a removed pixel, 3 and 4 an outlier, 5 any 16-bit
    // value, 6 the largest one, and the other 13 leave the surface as it is.
    std::uniform_int_distribution<int> kind(0, 19);
    std::uniform_int_distribution<int> any(-32768, 32767);
    std::vector<std::int16_t> map(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int k = kind(random);
            // The slope is 40 per column and 25 per row, with a step of 3000 right of the middle.
            // At 64 x 48 the last pixel is 6000 + 2520 + 1175 + 3000 = 12695, and 15195 as an
            // outlier, so the cast to 16 bits below loses nothing.
            int v = 6000 + 40 * x + 25 * y + (x > width / 2 ? 3000 : 0);
            if (k < 3)
                v = s_removed;
            else if (k < 5)
                v += 2500;
            else if (k == 5)
                v = any(random);
            else if (k == 6)
                v = 32767;
            map[static_cast<std::size_t>(y) * width + x] = static_cast<std::int16_t>(v);
        }
    }
    return map;
}

// The parameter is one entry of availableLevels(), so a test never runs kernels whose instructions
// the processor lacks. Tests reach the code under test through kernels(), which looks the table up
// by the entry's level number, 0 to 4.
class FilterHelpersTest : public ::testing::TestWithParam<ProcessorLevel>
{
protected:
    const Calc::FilterKernels& kernels() const { return Calc::filterKernelsOfLevel(GetParam().level); }
};

// One kernel call paired with its reference call. Both are plain function pointers, so the lambdas
// in the table cannot capture anything: limits, markers and block sizes are written out in each,
// and the two lambdas of a case must use the same ones.
struct HelperCase
{
    const char* name;
    void (*level)(const Calc::FilterKernels&, const std::int16_t*, std::int16_t*, int, int);
    void (*model)(const std::int16_t*, std::int16_t*, int, int);
};

const HelperCase s_helperCases[] = {
        {"flying pixels, delta 1638",
         [](const Calc::FilterKernels& k, const std::int16_t* s, std::int16_t* d, int w, int h) {
             k.removeFlyingPixels(s, d, w, h, 1638, s_removed);
         },
         [](const std::int16_t* s, std::int16_t* d, int w, int h) {
             Model::removeFlyingPixels(s, d, w, h, 1638, s_removed);
         }},
        {"flying pixels, delta -1",
         [](const Calc::FilterKernels& k, const std::int16_t* s, std::int16_t* d, int w, int h) {
             // Even equal neighbours differ by 0, which is more than -1, so this limit lies below
             // every possible difference. The replacement value is -7 instead of s_removed, so a
             // kernel that ignored the argument and wrote a fixed marker would show up.
             k.removeFlyingPixels(s, d, w, h, -1, -7);
         },
         [](const std::int16_t* s, std::int16_t* d, int w, int h) {
             Model::removeFlyingPixels(s, d, w, h, -1, -7);
         }},
        {"flying pixels, delta 70000",
         [](const Calc::FilterKernels& k, const std::int16_t* s, std::int16_t* d, int w, int h) {
             // Two 16-bit values differ by at most 65535, so no difference can exceed 70000. The
             // limit does not fit in 16 bits either: cut down to them it would become 4464 and
             // wrongly act as a real limit.
             k.removeFlyingPixels(s, d, w, h, 70000, s_removed);
         },
         [](const std::int16_t* s, std::int16_t* d, int w, int h) {
             Model::removeFlyingPixels(s, d, w, h, 70000, s_removed);
         }},
        {"flying pixel blocks of 2",
         [](const Calc::FilterKernels& k, const std::int16_t* s, std::int16_t* d, int w, int h) {
             k.removeFlyingPixelBlocks(s, d, w, h, 109, s_removed, 2);
         },
         [](const std::int16_t* s, std::int16_t* d, int w, int h) {
             Model::removeFlyingPixelBlocks(s, d, w, h, 109, s_removed, 2);
         }},
        {"flying pixel blocks of 3",
         [](const Calc::FilterKernels& k, const std::int16_t* s, std::int16_t* d, int w, int h) {
             // Blocks of 3 do not divide most of the sizes evenly: a width of 64 is 21 blocks and
             // one column over, so the incomplete blocks at the right and lower edges are compared
             // too.
             k.removeFlyingPixelBlocks(s, d, w, h, 1638, s_removed, 3);
         },
         [](const std::int16_t* s, std::int16_t* d, int w, int h) {
             Model::removeFlyingPixelBlocks(s, d, w, h, 1638, s_removed, 3);
         }},
        {"flying pixel blocks of 0",
         [](const Calc::FilterKernels& k, const std::int16_t* s, std::int16_t* d, int w, int h) {
             // A block size of 0 is a degenerate argument. The case asks only that every level
             // does what the model does with it, without writing outside the map.
             k.removeFlyingPixelBlocks(s, d, w, h, 0, s_removed, 0);
         },
         [](const std::int16_t* s, std::int16_t* d, int w, int h) {
             Model::removeFlyingPixelBlocks(s, d, w, h, 0, s_removed, 0);
         }},
};

TEST_P(FilterHelpersTest, HelpersMatchTheModelOnEverySizeAndTouchNothingOutside)
{
    // Pipeline sizes, widths that leave a remainder after the eight-pixel steps, and maps of one and two
    // rows or columns, whose border rules meet.
    const std::pair<int, int> sizes[] = {{64, 48}, {16, 3}, {13, 7}, {9, 9}, {10, 4}, {3, 3},  {2, 5},
                                         {5, 2},   {1, 6},  {6, 1},  {2, 2}, {1, 1},  {24, 1}, {1, 24}};
    for (const auto& [width, height] : sizes) {
        // The seed differs for each size, also for swapped ones: 2 x 5 gives 267 and 5 x 2 gives
        // 657.
        const std::vector<std::int16_t> source =
                randomMap(width, height, static_cast<unsigned>(width * 131 + height));
        const std::size_t n = source.size();
        for (const HelperCase& helper : s_helperCases) {
            SCOPED_TRACE(std::string(helper.name) + " at " + std::to_string(width) + "x" +
                         std::to_string(height));
            // An exactly sized source: a read past either end is a heap overflow under the sanitizer.
            const std::vector<std::int16_t> exact(source);
            // The output lies between guard zones, so a kernel that stores a full vector past the
            // last pixel is caught by guardsIntact() in builds without a sanitizer as well.
            GuardedMap<std::int16_t> out(n);
            std::vector<std::int16_t> expected(n);
            helper.level(kernels(), exact.data(), out.get(), width, height);
            helper.model(source.data(), expected.data(), width, height);
            // The whole map is compared, borders included, so the kernel must write every pixel:
            // one it skipped would keep whatever the guarded map held before.
            EXPECT_EQ(out.values(), expected);
            EXPECT_TRUE(out.guardsIntact());
        }
        // A pixel has at most 8 neighbours, so 9 and 0xFFFFFFFF are limits that no count can
        // reach. The largest value also has its top bit set and would turn into -1 if a kernel
        // compared it as a signed number.
        for (std::uint32_t maxBad : {0U, 1U, 3U, 4U, 6U, 8U, 9U, 0xFFFFFFFFU}) {
            SCOPED_TRACE("pixel density " + std::to_string(maxBad) + " at " + std::to_string(width) + "x" +
                         std::to_string(height));
            const std::vector<std::int16_t> exact(source);
            GuardedMap<std::int16_t> out(n);
            std::vector<std::int16_t> expected(n);
            // The last two arguments differ here, s_removed and -9, so that mixing them up changes
            // the result. The worked examples pass s_removed for both and could not show it.
            kernels().filterPixelDensity(exact.data(), out.get(), width, height, maxBad, s_removed, -9);
            Model::filterPixelDensity(source.data(), expected.data(), width, height, maxBad, s_removed, -9);
            EXPECT_EQ(out.values(), expected);
            EXPECT_TRUE(out.guardsIntact());
        }
    }
}

// A 5 x 5 map of 1000 with the pixel under test at the centre.
std::vector<std::int16_t> plainWithCentre(std::int16_t centre, std::int16_t verticalNeighbours)
{
    // Rows are five entries long: index 12 is row 2, column 2, and indices 7 and 17 are the pixels
    // right above and below it. The horizontal neighbours 11 and 13 keep 1000.
    std::vector<std::int16_t> map(25, 1000);
    map[12] = centre;
    map[7] = verticalNeighbours;
    map[17] = verticalNeighbours;
    return map;
}

TEST_P(FilterHelpersTest, WorkedExamples)
{
    // With a limit of 100, neighbours of 899 differ from the centre by 101 and remove it, while
    // neighbours of 900 differ by exactly 100 and leave it: the comparison is strict.
    const int delta = 100;
    std::vector<std::int16_t> out(25);
    struct FlyingCase
    {
        const char* name;
        std::vector<std::int16_t> map;
        bool removed;
    };
    // The centre differs from both vertical neighbours and not from the horizontal ones.
    const FlyingCase flying[] = {
            {"delta + 1 above and below", plainWithCentre(1000, 1000 - delta - 1), true},
            {"exactly delta above and below", plainWithCentre(1000, 1000 - delta), false},
            {"delta + 1 on one side only",
             [] {
                 auto m = plainWithCentre(1000, 1000);
                 // Only the pixel above differs by 101; the one below stays at 1000. A single
                 // deviating side is not enough to remove the centre.
                 m[7] = 899;
                 return m;
             }(),
             false},
    };
    for (const FlyingCase& c : flying) {
        SCOPED_TRACE(c.name);
        kernels().removeFlyingPixels(c.map.data(), out.data(), 5, 5, delta, s_removed);
        EXPECT_EQ(out[12], c.removed ? s_removed : 1000);
        // The classes' own members run the same kernels.
        std::fill(out.begin(), out.end(), 0);
        // The output was cleared first, because the kernel call above left the expected value in
        // it and a member that wrote nothing would pass. This call names SSEProcessor whatever the
        // level under test is.
        Calc::SSEProcessor::removeFlyingPixels(c.map.data(), out.data(), 5, 5, delta, s_removed);
        EXPECT_EQ(out[12], c.removed ? s_removed : 1000);
    }

    // Interior pixel with 6 or 5 bad neighbours of 8.
    for (const auto& [badCount, expected] : {std::pair{6, s_removed}, std::pair{5, std::int16_t{1000}}}) {
        std::vector<std::int16_t> map(25, 1000);
        // The eight pixels around index 12, row by row. The first badCount of them are marked, so
        // 6 marks 6, 7, 8, 11, 13 and 16, and 5 leaves out 16.
        const int neighbours[] = {6, 7, 8, 11, 13, 16, 17, 18};
        for (int i = 0; i < badCount; ++i)
            map[static_cast<std::size_t>(neighbours[i])] = s_removed;
        // The limit of 6 is inclusive: six bad neighbours remove the centre, five do not.
        kernels().filterPixelDensity(map.data(), out.data(), 5, 5, 6, s_removed, s_removed);
        EXPECT_EQ(out[12], expected) << badCount << " bad neighbours";
    }
    const std::vector<std::int16_t> map = randomMap(16, 4, 7);
    std::vector<std::int16_t> copied(map.size());
    // A limit of 9 is above the 8 neighbours a pixel can have, so nothing is removed and the
    // output must equal the input, borders and already removed pixels included.
    kernels().filterPixelDensity(map.data(), copied.data(), 16, 4, 9, s_removed, s_removed);
    EXPECT_EQ(copied, map);
}

// One combination of a filtered phase and the three masks, with the code and the depth it must end
// in. The flags are spread over whole maps as -1 or 0 before the call, and phaseWordCodes changes
// both the code a marker gives and its rank among the others.
struct OutputCase
{
    const char* name;
    std::int16_t phase;
    bool low, saturated, marker;
    bool phaseWordCodes;
    std::int16_t code;
    float z; // for a phase of 1000 with the ray (0, 0, 1/32768) and range 32.768: 1.0 metre
};

// Without phaseWordCodes a marker wins over saturated, and saturated over low confidence. With it,
// a marker gives -32765 and yields to both of the others. A marker also overrides a phase that
// looks valid, such as 1234. For invalid pixels the depth follows the code as -(code + 32768):
// -32766 gives -2 and -32764 gives -4.
const OutputCase s_outputCases[] = {
        {"valid", 1000, false, false, false, false, 1000, 1.0F},
        {"removed by a filter", s_removed, false, false, false, false, -32767, -1.0F},
        {"low confidence", 32002, true, false, false, false, -32767, -1.0F},
        {"low and saturated", 32003, true, true, false, false, -32766, -2.0F},
        {"marker over saturated", 32004, true, true, true, false, -32764, -4.0F},
        {"filtered marker restored", 1234, false, false, true, false, -32764, -4.0F},
        {"invalid phase word", 32005, false, false, true, true, -32765, -3.0F},
        {"invalid phase word and low", 32002, true, false, true, true, -32767, -1.0F},
        {"invalid phase word and saturated", 32003, false, true, true, true, -32766, -2.0F},
};

TEST_P(FilterHelpersTest, OutputCodesKeepTheirPriorityAndVerticesFollowTheVertexRule)
{
    const int n = 16;
    auto phase = alignedMap<std::int16_t>(n);
    auto low = alignedMap<std::int16_t>(n), saturated = alignedMap<std::int16_t>(n),
         markers = alignedMap<std::int16_t>(n);
    // Rays and vertices are stored as three planes of n values, X then Y then Z, so Z of pixel i
    // is at 2 * n + i. The Y plane stays zero from alignedMap.
    auto rays = alignedMap<float>(3 * n);
    auto vertices = alignedMap<float>(3 * n);
    for (int i = 0; i < n; ++i) {
        // Dividing by 32768, a power of two, is exact in float. A phase of 1000 with a range of
        // 32.768 then gives X = 1000 * 0.5 / 32768 * 32.768 = 0.5 and Z = 1.0.
        rays[i] = 0.5F / 32768.0F;
        rays[2 * n + i] = 1.0F / 32768.0F;
    }
    for (const OutputCase& c : s_outputCases) {
        SCOPED_TRACE(c.name);
        // The kernel replaces the phases by codes in place, so the map has to be filled again for
        // every case.
        std::fill_n(phase.get(), n, c.phase);
        std::fill_n(low.get(), n, c.low ? -1 : 0);
        std::fill_n(saturated.get(), n, c.saturated ? -1 : 0);
        std::fill_n(markers.get(), n, c.marker ? -1 : 0);
        const Calc::OutputCodes codes{n,          c.phaseWordCodes, low.get(), saturated.get(), markers.get(),
                                      rays.get(), 32.768F};
        kernels().applyOutputCodes(codes, phase.get(), vertices.get(), 0, n);
        EXPECT_EQ(phase[n - 1], c.code);
        EXPECT_EQ(vertices[2 * n + 3], c.z);
        // Only a valid pixel, whose code is positive, keeps its X; an invalid one gets 0 there and
        // carries its reason in Z alone.
        EXPECT_EQ(vertices[3], c.code > 0 ? 0.5F : 0.0F);
    }
}

TEST_P(FilterHelpersTest, MirroringReversesRowsAndNegatesX)
{
    // Odd widths have a centre column that stays in place, and the small ones leave no room for a
    // full vector of eight 16-bit values, so these widths reach the scalar ends as well as the
    // vector steps.
    for (int width : {1, 3, 4, 8, 16, 24, 40}) {
        SCOPED_TRACE("width " + std::to_string(width));
        const int height = 3;
        const int n = width * height;
        std::vector<std::int16_t> confidence(n), phase(n);
        std::vector<float> vertices(3 * static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            // Every pixel gets its own confidence and phase, so a value moved to the wrong column
            // or row cannot go unnoticed.
            confidence[i] = static_cast<std::int16_t>(i);
            phase[i] = static_cast<std::int16_t>(1000 - i);
        }
        for (int i = 0; i < 3 * n; ++i)
            vertices[i] = 0.25F * static_cast<float>(i % 7) - 0.5F;
        // Mirroring works in place, so the model needs copies taken before the kernel runs.
        auto modelConfidence = confidence, modelPhase = phase;
        auto modelVertices = vertices;
        kernels().mirrorRows(confidence.data(), phase.data(), vertices.data(), width, height, n);
        Model::mirror(modelConfidence, modelPhase, &modelVertices, width, height);
        EXPECT_EQ(confidence, modelConfidence);
        EXPECT_EQ(phase, modelPhase);
        // This compares floats with ==, for which 0.0 and -0.0 are equal: the sign of a negated
        // zero X is not checked here.
        EXPECT_EQ(vertices, modelVertices);
    }
    // The worked examples: 1, 2, 3, 4 to 4, 3, 2, 1; X of 0.5 and -0.25 at the ends to 0.25 and -0.5; a row
    // of three keeps its centre, X included.
    std::vector<std::int16_t> row{1, 2, 3, 4}, other(4);
    std::vector<float> planes{0.5F, 0.0F, 0.0F, -0.25F, 0, 0, 0, 0, 0, 0, 0, 0};
    kernels().mirrorRows(row.data(), other.data(), planes.data(), 4, 1, 4);
    EXPECT_EQ(row, (std::vector<std::int16_t>{4, 3, 2, 1}));
    EXPECT_EQ(planes[0], 0.25F);
    EXPECT_EQ(planes[3], -0.5F);
    std::vector<std::int16_t> three{1, 2, 3}, spare(3);
    std::vector<float> threePlanes{0.5F, 0.75F, -0.25F, 0, 0, 0, 0, 0, 0};
    kernels().mirrorRows(three.data(), spare.data(), threePlanes.data(), 3, 1, 3);
    EXPECT_EQ(three, (std::vector<std::int16_t>{3, 2, 1}));
    EXPECT_EQ(threePlanes[1], 0.75F);
}

// The smoother's row pass against what the filter stage did before it: transpose, the library's vector
// column pass with the transposed map as its value state, transpose back and scale by 4. Thresholds for the
// 16-bit and the 32-bit recursions and for the pass-through below 0; coefficients of the smoothing levels
// and ones outside them; raw maps with every kind of value, and quarter-phase maps as the stage gives them.
TEST_P(FilterHelpersTest, RowSmoothingEqualsTheLibraryPassOnTheTransposedMap)
{
    // Weights for the new and the previous value followed by a shift, once for the values and once
    // for the deltas. In the first set the weights add up to two to the power of the shift: 5 + 3
    // = 8 with shift 3, and 1 + 3 = 4 with shift 2.
    struct Coefficients
    {
        Calc::Ar1Coefficients values;
        Calc::Ar1Coefficients deltas;
    };
    const Coefficients coefficients[] = {{{5, 3, 3}, {1, 3, 2}},      // alpha 0.3, beta 0.8
                                         {{1, 0, 0}, {1, 1, 1}},      // no smoothing of the values
                                         {{7, -3, 2}, {300, 9, 17}}}; // outside the levels
    // Width and height are multiples of 8 in all three sizes. Others are declined, as the end of
    // the test shows.
    const std::pair<int, int> sizes[] = {{8, 8}, {64, 48}, {40, 16}};
    for (const auto& [width, height] : sizes) {
        const std::size_t n = static_cast<std::size_t>(width) * height;
        for (bool quarter : {false, true}) {
            std::vector<std::int16_t> source =
                    randomMap(width, height, static_cast<unsigned>(width + height));
            // Dividing by 4 leaves room for the scaling at the end: 32767 becomes 8191 and returns
            // as 32764. The removed marker is kept out of the shift, otherwise it would turn into
            // 8000, an ordinary phase.
            if (quarter)
                for (std::int16_t& v : source)
                    v = v == s_removed ? s_removed : static_cast<std::int16_t>(v >> 2);
            for (const Coefficients& c : coefficients) {
                for (std::int16_t threshold :
                     {std::int16_t{32000}, std::int16_t{4000}, std::int16_t{700}, std::int16_t{-5}}) {
                    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " threshold " +
                                 std::to_string(threshold) + " shift " + std::to_string(c.values.shift) +
                                 (quarter ? " quarter" : ""));
                    auto in = Calc::allocateAligned<std::int16_t>(n);
                    auto a = Calc::allocateAligned<std::int16_t>(n);
                    auto b = Calc::allocateAligned<std::int16_t>(n);
                    auto rows = Calc::allocateAligned<std::int16_t>(n);
                    auto back = Calc::allocateAligned<std::int16_t>(n);
                    std::copy(source.begin(), source.end(), in.get());
                    // The library smooths along columns, so the map is transposed first and its
                    // rows become columns. That is why height and width change places in the two
                    // calls that follow. The maps are made anew for every threshold, since a also
                    // serves as state of the pass.
                    ASSERT_EQ(ZQFilter_FlipImage(in.get(), width, height, a.get()), 0U);
                    ASSERT_EQ(ZQFilter_EPAR1_VerticalSmoothing_SIMD(
                                      a.get(), height, width, threshold, c.values.numNew, c.values.numPrev,
                                      c.values.shift, c.deltas.numNew, c.deltas.numPrev, c.deltas.shift,
                                      a.get(), b.get(), rows.get()),
                              0U);
                    ASSERT_EQ(ZQFilter_FlipImage(rows.get(), height, width, back.get()), 0U);
                    std::vector<std::int16_t> expected(back.get(), back.get() + n);
                    // The scaling wraps to 16 bits instead of saturating: on a raw map a result of
                    // 10000 becomes 40000, stored as -25536. The kernel has to wrap the same way,
                    // and must leave the removed marker unscaled.
                    for (std::int16_t& v : expected)
                        v = v == s_removed ? s_removed : static_cast<std::int16_t>(v * 4);

                    GuardedMap<std::int16_t> out(n);
                    // Each work buffer holds eight rows, 512 entries at a width of 64, one for the
                    // forward values and one for their deltas. The caller provides both.
                    std::vector<std::int16_t> forward(8 * static_cast<std::size_t>(width));
                    std::vector<std::int16_t> forwardDeltas(forward.size());
                    // True means the kernel did the whole map. With false the output is not valid
                    // and the comparison below would be pointless, so the test stops here.
                    ASSERT_TRUE(kernels().smoothRowsEdgePreserving({source.data(), out.get(), width, height,
                                                                    threshold, c.values, c.deltas, s_removed,
                                                                    forward.data(), forwardDeltas.data()}));
                    EXPECT_EQ(out.values(), expected);
                    EXPECT_TRUE(out.guardsIntact());
                }
            }
        }
    }
    // Sizes the library's vector pass would refuse are left to the stage's other path, untouched.
    for (const auto& [width, height] : {std::pair{60, 48}, std::pair{64, 12}}) {
        const std::vector<std::int16_t> source = randomMap(width, height, 7);
        GuardedMap<std::int16_t> out(source.size());
        // The contents the guarded map starts with are recorded, so a kernel that wrote some rows
        // before declining would be found out. Here 60 is not a multiple of 8 as a width, nor is
        // 12 as a height.
        const std::vector<std::int16_t> before = out.values();
        std::vector<std::int16_t> forward(8 * static_cast<std::size_t>(width)), deltas(forward.size());
        EXPECT_FALSE(kernels().smoothRowsEdgePreserving({source.data(),
                                                         out.get(),
                                                         width,
                                                         height,
                                                         32000,
                                                         {5, 3, 3},
                                                         {2, 6, 3},
                                                         s_removed,
                                                         forward.data(),
                                                         deltas.data()}));
        EXPECT_EQ(out.values(), before);
    }
}

// The Shampoo smoother's maps before and after its iterations against the model, on maps whose ends fall
// inside or outside a step, with results beyond 16 bits, beyond 32 bits and not a number.
TEST_P(FilterHelpersTest, ShampooMapsMatchTheModel)
{
    const std::pair<int, int> sizes[] = {{64, 48}, {13, 7}, {8, 2}, {1, 9}, {9, 1}, {3, 3}, {1, 1}};
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const std::vector<std::int16_t> phase =
                randomMap(width, height, static_cast<unsigned>(3 * width + height));
        const std::size_t n = phase.size();
        // One phase count is 5 / 32768, so a phase of 6000 becomes about 0.916. The way back
        // multiplies by 1 / scale, about 6553.6.
        const float scale = 0x1p-15F * 5.0F;
        // Makes one set of four float maps; the kernel and the model each fill their own set.
        auto level = [&] {
            std::vector<Calc::AlignedBuffer<float>> maps;
            for (int k = 0; k < 4; ++k)
                maps.push_back(Calc::allocateAligned<float>(n));
            return maps;
        };
        std::vector<Calc::AlignedBuffer<float>> out = level(), expected = level();
        kernels().fillShampooMaps({phase.data(), static_cast<int>(n), width, scale, 100.0F, 15.0F,
                                   out[0].get(), out[1].get(), out[2].get(), out[3].get()});
        Model::fillShampooMaps(phase.data(), n, width, scale, 100.0F, 15.0F, expected[0].get(),
                               expected[1].get(), expected[2].get(), expected[3].get());
        // Bytes are compared instead of floats, so the sign of a zero counts and a NaN in both
        // maps matches if its bits are the same.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(std::memcmp(out[k].get(), expected[k].get(), n * sizeof(float)), 0) << "map " << k;

        auto result = Calc::allocateAligned<float>(n);
        // Multiplied by 6553.6, all but the last two are beyond 32 bits. A plain C++ cast of those
        // or of a NaN to an integer is undefined, yet every level has to give the model's answer
        // for them. The last one is an ordinary negative result.
        const float specials[] = {1.0e6F, -1.0e6F, 3.0e9F, -3.0e9F, -2147483648.0F, std::nanf(""), -0.7F};
        // Every fifth entry, from index 4 on, takes the next special value, so all seven need at
        // least 35 pixels. The others get a growing offset: at index 3071 it is 3.071, about 20126
        // phase counts, enough to push large phases past 32767.
        for (std::size_t i = 0; i < n; ++i)
            result[i] = i % 5 == 4 ? specials[(i / 5) % std::size(specials)]
                                   : static_cast<float>(phase[i]) * scale + 0.001F * static_cast<float>(i);
        GuardedMap<std::int16_t> converted(n);
        std::vector<std::int16_t> expectedPhase(n);
        kernels().shampooResultToPhase(result.get(), converted.get(), static_cast<int>(n), 1.0F / scale);
        Model::shampooResultToPhase(result.get(), expectedPhase.data(), n, 1.0F / scale);
        EXPECT_EQ(converted.values(), expectedPhase);
        EXPECT_TRUE(converted.guardsIntact());
    }
}

// Each level runs every test under its own name, which must consist of letters, digits and
// underscores, as names like SSE4_1Processor do.
INSTANTIATE_TEST_SUITE_P(Levels, FilterHelpersTest, ::testing::ValuesIn(availableLevels()),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace Kestravion::Test
