// Whole-map geometry of 16-bit maps: transpose, quarter turn and border overwrite.
#pragma once

#include <cstdint>

// libKestravion exports what is declared here, and nothing else of the library.
#pragma GCC visibility push(default)

// Every function here may run on any thread; calls on different maps may run at the same time.
// A transposed or turned map is `height` values wide and `width` rows high.

// dst[x × height + y] = src[y × width + x]: row y of `src` becomes column y of `dst`. `src` and `dst` do
// not overlap. Returns 1 without writing unless both are 16-byte aligned, else 0.
std::uint32_t ZQFilter_FlipImage(const std::int16_t* src, std::uint32_t width, std::uint32_t height,
                                 std::int16_t* dst);

// dst[r × height + c] = src[c × width + (width − 1 − r)]: output row r is input column width − 1 − r, so
// the map turns counter-clockwise on screen, whatever the name says; callers rely on this orientation.
// `src` and `dst` do not overlap. Returns 1 without writing unless both are 16-byte aligned, else 0.
std::uint32_t ZQFilter_Rotate90CWImage(const std::int16_t* src, std::uint32_t width, std::uint32_t height,
                                       std::int16_t* dst);

// Writes `value` into every pixel of the first and last rows and the first and last columns.
void ZQFilter_RemoveEdgePixels(std::int16_t* image, std::uint32_t width, std::uint32_t height,
                               std::int16_t value);

#pragma GCC visibility pop
