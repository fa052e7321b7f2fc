// The character image renderer: its edge cases and the character tables it reads.
#include "AsciiArt.h"
#include "CharacterTables.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace Benchmark;

// Captures what the renderer prints to a stream as a string, so a test can compare whole images,
// line ends included.
std::string render(const std::vector<std::uint8_t>& image, int width, int height)
{
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    printAsciiArt(image.data(), width, height, out);
    // Closing flushes the stream and settles the buffer pointer and size, so it must come before
    // the string is built. The buffer is then the caller's to free.
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

std::string repeatedLines(char character, int columns, int lines)
{
    std::string text;
    for (int line = 0; line < lines; ++line)
        text += std::string(static_cast<std::size_t>(columns), character) + "\n";
    return text;
}

// One image filled with a single grey value, and the exact text it must print.
struct SizeCase
{
    int width;
    int height;
    std::uint8_t grey;
    std::string expected;
};

class Sizes : public testing::TestWithParam<SizeCase>
{};

TEST_P(Sizes, PrintWholeCellsOnly)
{
    const SizeCase& c = GetParam();
    // The cast comes first so that the product is computed as std::size_t rather than int.
    const std::vector<std::uint8_t> image(static_cast<std::size_t>(c.width) * c.height, c.grey);
    EXPECT_EQ(render(image, c.width, c.height), c.expected);
}

// A cell is 8 pixels wide and 16 high: 320 x 240 gives 40 columns and 15 lines, while 100 x 20
// gives 12 columns and 1 line, the 4 pixels left over each way being dropped. An image lower or
// narrower than one cell prints nothing: 7 x 64 has the height for four lines, yet no line ends
// appear.
INSTANTIATE_TEST_SUITE_P(, Sizes,
                         testing::Values(SizeCase{320, 240, 0, repeatedLines(' ', 40, 15)},
                                         SizeCase{320, 240, 255, repeatedLines('@', 40, 15)},
                                         SizeCase{100, 20, 255, repeatedLines('@', 12, 1)},
                                         SizeCase{100, 15, 255, ""}, SizeCase{7, 64, 255, ""},
                                         SizeCase{0, 0, 255, ""}));

// A cell whose total (3008) falls between the thresholds of the backquote and the full stop, so the codes
// around the full stop are the candidates.
std::vector<std::uint8_t> bandCell(int firstRow)
{
    std::vector<std::uint8_t> cell(8 * 16, 0);
    // Four rows of 8 pixels at 94 make the 3008. The first row may be 12 at most, or the writes
    // pass the cell's 128 bytes.
    for (int row = firstRow; row < firstRow + 4; ++row)
        for (int x = 0; x < 8; ++x)
            cell[static_cast<std::size_t>(row) * 8 + x] = 94;
    return cell;
}

TEST(AsciiArt, PicksByDensityThenByShape)
{
    // The ink in the third band is where the full stop's glyph has it.
    EXPECT_EQ(render(bandCell(8), 8, 16), ".\n");
    // The same ink in the top band: another candidate's shape is closer.
    const std::string top = render(bandCell(0), 8, 16);
    // One character and its line end; the check must stop the test before the character is read.
    ASSERT_EQ(top.size(), 2u);
    EXPECT_NE(top[0], '.');
    // The candidates reach four codes either way, from '*' (42) to '2' (50).
    EXPECT_GE(top[0], '.' - 4);
    EXPECT_LE(top[0], '.' + 4);
}

TEST(CharacterTables, HoldTheGivenRowsAndRise)
{
    EXPECT_EQ(asciiDensityTable[0].threshold, 0);
    EXPECT_EQ(asciiDensityTable[0].character, ' ');
    EXPECT_EQ(asciiDensityTable[1].threshold, 2562);
    EXPECT_EQ(asciiDensityTable[2].threshold, 3149);
    EXPECT_EQ(asciiDensityTable[3].threshold, 3432);
    EXPECT_EQ(asciiDensityTable[93].threshold, 32152);
    EXPECT_EQ(asciiDensityTable[93].character, 'W');
    EXPECT_EQ(asciiDensityTable[94].character, '@');
    // A cell of 128 pixels at 255 totals 32640, so the last threshold has to lie below that for a
    // white cell to reach '@'.
    EXPECT_LT(asciiDensityTable[94].threshold, 32640);
    for (std::size_t entry = 1; entry < asciiDensityTable.size(); ++entry)
        EXPECT_GT(asciiDensityTable[entry].threshold, asciiDensityTable[entry - 1].threshold) << entry;
    // Indexed by character code, hence 127 places for codes up to 126. The range assertions in the
    // loop must precede the indexing.
    std::vector<bool> seen(127, false);
    for (const DensityEntry& entry : asciiDensityTable) {
        ASSERT_GE(entry.character, 32);
        ASSERT_LE(entry.character, 126);
        EXPECT_FALSE(seen[static_cast<std::size_t>(entry.character)]) << entry.character;
        seen[static_cast<std::size_t>(entry.character)] = true;
    }

    using Glyph = std::array<std::uint16_t, 8>;
    EXPECT_EQ(asciiGlyphTable[' ' - 32], (Glyph{0, 0, 0, 0, 0, 0, 0, 0}));
    // The glyph table is indexed by code minus 32, so '.' (46) is entry 14. Its ink is in the
    // fifth and sixth values, the pair for the third band, which bandCell(8) fills.
    EXPECT_EQ(asciiGlyphTable['.' - 32], (Glyph{0, 0, 0, 0, 732, 829, 0, 0}));
    EXPECT_EQ(asciiGlyphTable['-' - 32], (Glyph{0, 0, 707, 756, 113, 123, 0, 0}));
    EXPECT_EQ(asciiGlyphTable['|' - 32], (Glyph{676, 824, 901, 1098, 901, 1098, 735, 894}));
    EXPECT_EQ(asciiGlyphTable['#' - 32], (Glyph{669, 1179, 2788, 3231, 3303, 2747, 0, 0}));
    EXPECT_EQ(asciiGlyphTable['@' - 32], (Glyph{1179, 1576, 2732, 3084, 2778, 2485, 1085, 1199}));
    EXPECT_EQ(asciiGlyphTable['M' - 32], (Glyph{1776, 1788, 3726, 3825, 2244, 2295, 0, 0}));
    // 4080 is the sum of 16 pixels at 255, the most a block of 4 x 4 can hold.
    for (const Glyph& glyph : asciiGlyphTable)
        for (const std::uint16_t feature : glyph)
            EXPECT_LE(feature, 4080);
}

} // namespace
