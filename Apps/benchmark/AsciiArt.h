// The character image renderer: an 8-bit grey image printed as one character per 8x16 cell.
#pragma once

#include <cstdint>
#include <cstdio>

namespace Benchmark {

// Prints height / 16 lines of width / 8 characters each, every line ended by "\n"; partial cells are
// ignored, so an image under 8x16 prints nothing. A cell's total picks a base character by density, and
// the glyph closest in shape among the nine codes around it wins. Reads width x height bytes, allocates
// nothing; any thread, one stream at a time.
void printAsciiArt(const std::uint8_t* image, int width, int height, std::FILE* out = stdout);

} // namespace Benchmark
