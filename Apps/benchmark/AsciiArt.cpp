// The character image renderer.
#include "AsciiArt.h"

#include "CharacterTables.h"

#include <algorithm>
#include <array>

namespace Benchmark {

namespace {

// Reduces each whole cell to eight brightness sums, chooses a character from them and writes it
// straight to the stream. printAsciiArt walks the cells in reading order, cellFeatures does the
// summing, and cellCharacter searches the density table first and then the glyph table.
constexpr int cellWidth = 8;
constexpr int cellHeight = 16;

// The eight band features of the cell whose top left pixel is at (left, top), and their total.
std::array<std::int32_t, 8> cellFeatures(const std::uint8_t* image, int width, int left, int top,
                                         std::int32_t& total)
{
    std::array<std::int32_t, 8> features{};
    for (int row = 0; row < cellHeight; ++row) {
        const std::uint8_t* pixels = image + static_cast<std::size_t>(top + row) * width + left;
        // Rows 0-3 feed features 0 and 1, rows 12-15 feed 6 and 7. Each feature sums 16 pixels, so
        // it reaches at most 4080 and the total at most 32640.
        std::int32_t& leftSum = features[(row / 4) * 2];
        std::int32_t& rightSum = features[(row / 4) * 2 + 1];
        for (int x = 0; x < 4; ++x) {
            leftSum += pixels[x];
            rightSum += pixels[x + 4];
        }
    }
    total = 0;
    for (const std::int32_t feature : features)
        total += feature;
    return features;
}

char cellCharacter(const std::array<std::int32_t, 8>& features, std::int32_t total)
{
    std::size_t base = 0;
    if (total > 0) {
        // The last entry stands when the total exceeds every threshold; entry 0 is kept for a
        // wholly black cell.
        base = asciiDensityTable.size() - 1;
        for (std::size_t entry = 1; entry < asciiDensityTable.size(); ++entry) {
            // The first threshold that reaches the total wins, so the search depends on the
            // table's order.
            if (asciiDensityTable[entry].threshold >= total) {
                base = entry;
                break;
            }
        }
    }
    const int code = asciiDensityTable[base].character;
    char best = ' ';
    std::uint32_t bestDistance = UINT32_MAX;
    // The limits keep the glyph index within 0..94: a base code of 32 tries only 32 to 36.
    for (int candidate = std::max(code - 4, 32); candidate <= std::min(code + 4, 126); ++candidate) {
        const std::array<std::uint16_t, 8>& glyph = asciiGlyphTable[static_cast<std::size_t>(candidate - 32)];
        std::uint32_t distance = 0;
        for (std::size_t k = 0; k < features.size(); ++k) {
            const std::int32_t difference = features[k] - glyph[k];
            distance += static_cast<std::uint32_t>(difference * difference);
        }
        // The strict comparison gives a tie to the lower character code.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<char>(candidate);
        }
    }
    return best;
}

} // namespace

void printAsciiArt(const std::uint8_t* image, int width, int height, std::FILE* out)
{
    const int columns = width / cellWidth;
    const int rows = height / cellHeight;
    if (columns <= 0 || rows <= 0)
        return;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            std::int32_t total = 0;
            const std::array<std::int32_t, 8> features =
                    cellFeatures(image, width, column * cellWidth, row * cellHeight, total);
            std::fputc(cellCharacter(features, total), out);
        }
        std::fputc('\n', out);
    }
}

} // namespace Benchmark
