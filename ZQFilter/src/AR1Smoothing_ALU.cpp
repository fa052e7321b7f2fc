// AR1 smoothing, scalar forms: coefficients, line and map smoothing, and the scalar vertical twin.
#include "ZQFilter/AR1Smoothing.h"

#include "AR1Recurrence.h"
#include "VerticalAR1Steps.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace {

using Kestravion::Calc::recurse;

// In each row of the table below, numNew + numPrev equals 1 << shift, so a constant signal passes
// through unchanged: level 2 on a run of 80 gives (5 × 80 + 3 × 80) >> 3 = 80. A row that broke
// this would brighten or darken the whole map.
struct Coefficients
{
    std::int16_t numNew;
    std::int16_t numPrev;
    std::int16_t shift;
};

// Level 0 keeps 7/8 of each new sample, level 6 only 1/8.
constexpr std::array<Coefficients, 7> coefficientsOfLevel{{
        {7, 1, 3},
        {3, 1, 2},
        {5, 3, 3},
        {1, 1, 1},
        {3, 5, 3},
        {1, 3, 2},
        {1, 7, 3},
}};

} // namespace

void ZQFilter_AR1_ComputeNumAndShift(std::int32_t level, std::int16_t* numNew, std::int16_t* numPrev,
                                     std::int16_t* shift)
{
    const std::int32_t last = std::int32_t(coefficientsOfLevel.size()) - 1;
    // Levels outside the table are clamped, not refused: -3 takes row 0 and 9 takes row 6.
    const Coefficients& chosen = coefficientsOfLevel[level < 0 ? 0 : level > last ? last : level];
    *numNew = chosen.numNew;
    *numPrev = chosen.numPrev;
    *shift = chosen.shift;
}

void ZQFilter_AR1_ComputeNumAndShiftFloat(float strength, std::int16_t* numNew, std::int16_t* numPrev,
                                          std::int16_t* shift)
{
    // Scaling by just under 7 maps the whole of [0, 1] onto the seven levels, 1 itself onto level 6.
    const float clamped = std::isnan(strength) ? 0.0f
                          : strength < 0.0f    ? 0.0f
                          : strength > 1.0f    ? 1.0f
                                               : strength;
    // A strength of 0.5 gives 3.4995, floored to level 3, the row with equal weights.
    ZQFilter_AR1_ComputeNumAndShift(std::int32_t(std::floor(clamped * 6.999f)), numNew, numPrev, shift);
}

// A forward recursion fills scratch, a backward one runs in a single variable, and each output is
// their mean, which cancels the lag of either direction. With weights 1, 1 and shift 1, the
// separate input 0, 80, 0 gives forward 0, 40, 20 and backward 20, 40, 0, hence 10, 40, 10.
// Scratch is packed whatever the stride and needs length entries.
void ZQFilter_AR1_Smoothing1D(const std::int16_t* src, std::int32_t length, std::int32_t stride,
                              std::int16_t numNew, std::int16_t numPrev, std::int16_t shift,
                              std::int16_t* scratch, std::int16_t* dst)
{
    if (length < 1)
        return;
    // Widened first, so that k × step is formed in pointer width and not in 32 bits.
    const std::ptrdiff_t step = stride;
    scratch[0] = src[0];
    for (std::int32_t k = 1; k < length; ++k)
        scratch[k] = recurse(src[k * step], scratch[k - 1], numNew, numPrev, shift);

    const std::ptrdiff_t last = (length - 1) * step;
    dst[last] = std::int16_t((scratch[length - 1] + src[last]) >> 1);
    // Read after that write: an in-place call starts the backward recursion from the value just written.
    std::int16_t backward = src[last];
    for (std::int32_t k = length - 2; k >= 0; --k) {
        backward = recurse(src[k * step], backward, numNew, numPrev, shift);
        dst[k * step] = std::int16_t((scratch[k] + backward) >> 1);
    }
}

// Rows go from src to dst, then columns are smoothed within dst, so src may equal dst. Scratch
// serves one line at a time and needs the larger of width and height.
void ZQFilter_AR1_Smoothing2D(const std::int16_t* src, std::uint32_t width, std::uint32_t height,
                              std::int32_t level, std::int16_t* scratch, std::int16_t* dst)
{
    std::int16_t numNew, numPrev, shift;
    ZQFilter_AR1_ComputeNumAndShift(level, &numNew, &numPrev, &shift);
    for (std::size_t y = 0; y < height; ++y) {
        const std::size_t row = y * width;
        ZQFilter_AR1_Smoothing1D(src + row, std::int32_t(width), 1, numNew, numPrev, shift, scratch,
                                 dst + row);
    }
    for (std::size_t x = 0; x < width; ++x)
        ZQFilter_AR1_Smoothing1D(dst + x, std::int32_t(height), std::int32_t(width), numNew, numPrev, shift,
                                 scratch, dst + x);
}

// Works row by row instead of column by column, so scratch holds the whole map, width × height
// entries. The upward pass reads src again, so scratch must not overlap it; dst may be src, since
// each input is read before its output is written.
std::uint32_t ZQFilter_AR1_VerticalSmoothing_ALU(const std::int16_t* src, std::uint32_t width,
                                                 std::uint32_t height, std::int16_t maxValue,
                                                 std::int16_t numNew, std::int16_t numPrev,
                                                 std::int16_t shift, std::int16_t* scratch, std::int16_t* dst)
{
    using namespace Kestravion::Calc::VerticalAR1;
    if (width == 0 || height == 0)
        return 0;
    const std::size_t w = width;
    const std::size_t count = w * height;
    for (std::size_t i = 0; i < w; ++i)
        scratch[i] = cap(src[i], maxValue);
    for (std::size_t i = w; i < count; ++i)
        scratch[i] = step(cap(src[i], maxValue), scratch[i - w], numNew, numPrev, shift);

    // Going up, each pixel's backward value replaces its forward value in scratch once used.
    for (std::size_t i = count - w; i < count; ++i) {
        const std::int16_t x = cap(src[i], maxValue);
        dst[i] = mean(scratch[i], x);
        scratch[i] = x;
    }
    // The test comes before the decrement, so the unsigned index ends after 0; a map of one row
    // skips the loop.
    for (std::size_t i = count - w; i-- > 0;) {
        const std::int16_t backward = step(cap(src[i], maxValue), scratch[i + w], numNew, numPrev, shift);
        dst[i] = mean(scratch[i], backward);
        scratch[i] = backward;
    }
    return 0;
}
