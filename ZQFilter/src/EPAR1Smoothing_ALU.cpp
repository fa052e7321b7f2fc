// EPAR1 smoothing, scalar twin: 32-bit arithmetic and integer division.
#include "ZQFilter/EPAR1Smoothing.h"

#include "AR1Recurrence.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using Kestravion::Calc::recurse;

std::int16_t distance(std::int32_t a, std::int32_t b)
{
    return std::int16_t(std::abs(a - b));
}

// Each direction's estimate is weighted by one plus the other direction's smoothed change, so the
// direction that crossed an edge counts less. Valid values more than 32767 apart wrap their change
// negative, and the divisor can then be 0: such a pixel gets -32768, which the vector twins' division
// gives there too, instead of a trap.
std::int16_t combine(std::int32_t forward, std::int32_t forwardDelta, std::int32_t backward,
                     std::int32_t backwardDelta)
{
    const std::int32_t divisor = forwardDelta + backwardDelta + 2;
    if (divisor == 0)
        return INT16_MIN;
    return std::int16_t(((backwardDelta + 1) * forward + (forwardDelta + 1) * backward) / divisor);
}

} // namespace

std::uint32_t ZQFilter_EPAR1_VerticalSmoothing_ALU(const std::int16_t* src, std::uint32_t width,
                                                   std::uint32_t height, std::int16_t rangeThreshold,
                                                   std::int16_t numNew, std::int16_t numPrev,
                                                   std::int16_t shift, std::int16_t deltaNumNew,
                                                   std::int16_t deltaNumPrev, std::int16_t deltaShift,
                                                   std::int16_t* valueState, std::int16_t* deltaState,
                                                   std::int16_t* dst)
{
    if (width == 0 || height == 0)
        return 0;
    // Below 0 the divisor of the combination (both changes at g, plus 2) can be 0, and no depth is valid
    // there anyway: the map passes through unchanged, as the vector twin does.
    if (rangeThreshold < 0) {
        if (dst != src)
            std::memcpy(dst, src, std::size_t{width} * height * sizeof *dst);
        return 0;
    }
    const std::int16_t g = rangeThreshold;
    const std::size_t w = width;
    const std::size_t lastRow = w * (height - 1);

    // Each input is read from memory when its pixel is processed, after earlier writes, because `src` may
    // be `valueState` or `dst`.
    for (std::size_t i = 0; i < w; ++i) {
        valueState[i] = src[i];
        deltaState[i] = g;
    }
    for (std::size_t i = w; i < lastRow + w; ++i) {
        const std::int16_t v = src[i];
        const std::int16_t above = src[i - w];
        if (v < g && above < g) {
            const std::int16_t before = valueState[i - w];
            valueState[i] = recurse(v, before, numNew, numPrev, shift);
            deltaState[i] =
                    recurse(distance(v, before), deltaState[i - w], deltaNumNew, deltaNumPrev, deltaShift);
        } else {
            valueState[i] = v;
            deltaState[i] = g;
        }
    }

    for (std::size_t i = lastRow; i < lastRow + w; ++i) {
        const std::int16_t forward = valueState[i];
        const std::int16_t forwardDelta = deltaState[i];
        const std::int16_t v = src[i];
        dst[i] = combine(forward, forwardDelta, v, g);
        valueState[i] = v;
        deltaState[i] = g;
    }
    for (std::size_t i = lastRow; i-- > 0;) {
        const std::int16_t v = src[i];
        const std::int16_t below = src[i + w];
        std::int16_t backward = v;
        std::int16_t backwardDelta = g;
        if (v < g && below < g) {
            const std::int16_t after = valueState[i + w];
            backward = recurse(v, after, numNew, numPrev, shift);
            backwardDelta =
                    recurse(distance(v, after), deltaState[i + w], deltaNumNew, deltaNumPrev, deltaShift);
        }
        dst[i] = combine(valueState[i], deltaState[i], backward, backwardDelta);
        valueState[i] = backward;
        deltaState[i] = backwardDelta;
    }
    return 0;
}
