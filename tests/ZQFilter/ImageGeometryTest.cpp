// Tests of the image geometry operations: transpose, quarter turn and border overwrite.
#include "ZQFilter/ImageGeometry.h"

#include "FilterTestMaps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Kestravion::Test::AlignedMap;
using Kestravion::Test::MapSize;

using GeometryOperation = std::uint32_t (*)(const std::int16_t*, std::uint32_t, std::uint32_t, std::int16_t*);

// Calls an operation on aligned copies and expects success, so it suits only input the operation
// accepts; refusals are tested by calling the operation directly. Both results have as many pixels
// as the source, so one size serves for both maps, and the -1 fill exposes pixels that were not
// written.
std::vector<std::int16_t> apply(GeometryOperation operation, const std::vector<std::int16_t>& src,
                                std::uint32_t width, std::uint32_t height)
{
    AlignedMap<std::int16_t> input(src);
    AlignedMap<std::int16_t> output(src.size());
    output.fill(-1);
    EXPECT_EQ(operation(input.data(), width, height, output.data()), 0u);
    return output.values();
}

// Each value encodes its own position, so a misplaced pixel tells where it came from: 203 is row
// 2, column 3. This stays unambiguous for widths up to 100.
std::vector<std::int16_t> numbered(std::uint32_t width, std::uint32_t height)
{
    std::vector<std::int16_t> map;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x)
            map.push_back(std::int16_t(100 * y + x));
    }
    return map;
}

TEST(FlipImageTest, RowsBecomeColumns)
{
    // The result is 8 wide and 16 high. Source pixel x = 3, y = 2 holds 203 at index 2 * 16 + 3 =
    // 35 and must land at index 3 * 8 + 2 = 26.
    const std::vector<std::int16_t> flipped = apply(ZQFilter_FlipImage, numbered(16, 8), 16, 8);
    for (std::uint32_t x = 0; x < 16; ++x) {
        for (std::uint32_t y = 0; y < 8; ++y)
            EXPECT_EQ(flipped[x * 8 + y], 100 * y + x) << "row " << x << ", column " << y;
    }
}

TEST(FlipImageTest, TwiceGivesTheMapBackOnBothPaths)
{
    // 16x8 has both sides divisible by eight, 5x3 has neither and 8x13 only its width. The outer
    // call swaps width and height, because the first result is already transposed.
    for (const MapSize size : {MapSize{16, 8}, MapSize{5, 3}, MapSize{8, 13}}) {
        const std::vector<std::int16_t> map = numbered(size.width, size.height);
        EXPECT_EQ(apply(ZQFilter_FlipImage, apply(ZQFilter_FlipImage, map, size.width, size.height),
                        size.height, size.width),
                  map)
                << size.width << "x" << size.height;
    }
}

// The source rows are 1 2 3 and 4 5 6. The result is two wide and three high, and its first row is
// the last source column, 3 6.
TEST(RotateImageTest, TurnsAsItsFormulaSays)
{
    // Output row r is input column width − 1 − r: a counter-clockwise turn on screen, which callers rely on.
    EXPECT_EQ(apply(ZQFilter_Rotate90CWImage, {1, 2, 3, 4, 5, 6}, 3, 2),
              (std::vector<std::int16_t>{3, 6, 2, 5, 1, 4}));
}

TEST(GeometryTest, MisalignedMapsAreRefusedUntouched)
{
    for (GeometryOperation operation : {ZQFilter_FlipImage, ZQFilter_Rotate90CWImage}) {
        // Only one of the two maps is off its boundary in each round, by 4 values or 8 bytes, so
        // both pointers must be checked.
        for (bool srcOff : {false, true}) {
            AlignedMap<std::int16_t> src(numbered(8, 8), srcOff ? 4 : 0);
            AlignedMap<std::int16_t> dst(std::vector<std::int16_t>(64, -1), srcOff ? 0 : 4);
            EXPECT_EQ(operation(src.data(), 8, 8, dst.data()), 1u);
            EXPECT_EQ(dst.values(), std::vector<std::int16_t>(64, -1));
        }
        AlignedMap<std::int16_t> src(numbered(8, 8));
        AlignedMap<std::int16_t> dst(std::vector<std::int16_t>(64, -1));
        // An empty map is a success, not a refusal, and still writes nothing.
        EXPECT_EQ(operation(src.data(), 0, 8, dst.data()), 0u);
        EXPECT_EQ(operation(src.data(), 8, 0, dst.data()), 0u);
        EXPECT_EQ(dst.values(), std::vector<std::int16_t>(64, -1));
    }
}

// Block paths at the system sizes, scalar paths at odd sizes, and a map taller than 240 rows, against the
// definitions.
class GeometryFormulaTest : public testing::TestWithParam<MapSize>
{};

TEST_P(GeometryFormulaTest, EveryPixelLandsWhereTheFormulaPutsIt)
{
    const std::uint32_t w = GetParam().width;
    const std::uint32_t h = GetParam().height;
    // Values over the whole 16-bit range catch sign or saturation errors that small numbers would
    // hide; the seed depends on the size, so each run can be repeated.
    const std::vector<std::int16_t> src =
            Kestravion::Test::uniformValues<std::int16_t>(GetParam().count(), w + h, -32768, 32767);
    const std::vector<std::int16_t> flipped = apply(ZQFilter_FlipImage, src, w, h);
    const std::vector<std::int16_t> turned = apply(ZQFilter_Rotate90CWImage, src, w, h);
    for (std::size_t y = 0; y < h; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            ASSERT_EQ(flipped[x * h + y], src[y * w + x]) << x << ", " << y;
            // In the output, x is the row and y the column. For width 13, output row 0 must hold
            // source column 12.
            ASSERT_EQ(turned[x * h + y], src[y * w + (w - 1 - x)]) << x << ", " << y;
        }
    }
}

// 8x480 and 5x300 are the maps with more than 240 rows that are narrow as well.
INSTANTIATE_TEST_SUITE_P(Sizes, GeometryFormulaTest,
                         testing::Values(MapSize{160, 120}, MapSize{320, 120}, MapSize{320, 240},
                                         MapSize{640, 480}, MapSize{13, 7}, MapSize{8, 480}, MapSize{5, 300}),
                         Kestravion::Test::sizeName);

// In a 4x3 map only 101 and 102, in row 1, columns 1 and 2, are not on the border.
TEST(RemoveEdgePixelsTest, OnlyTheInsideStays)
{
    std::vector<std::int16_t> map = numbered(4, 3);
    ZQFilter_RemoveEdgePixels(map.data(), 4, 3, 32001);
    EXPECT_EQ(map, (std::vector<std::int16_t>{32001, 32001, 32001, 32001, 32001, 101, 102, 32001, 32001,
                                              32001, 32001, 32001}));

    // A map one pixel high or wide is all border, so nothing of it survives.
    std::vector<std::int16_t> row = numbered(5, 1);
    ZQFilter_RemoveEdgePixels(row.data(), 5, 1, -3);
    EXPECT_EQ(row, std::vector<std::int16_t>(5, -3));
    std::vector<std::int16_t> column = numbered(1, 4);
    ZQFilter_RemoveEdgePixels(column.data(), 1, 4, -3);
    EXPECT_EQ(column, std::vector<std::int16_t>(4, -3));
}

} // namespace
