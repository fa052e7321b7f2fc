// EPAR1 smoothing, SSE2 twin: eight columns a step; the fast kernel recurses in 16-bit lanes, the
// full-range kernel in 32-bit lanes.
#include "ZQFilter/AlignedMemory.h"
#include "ZQFilter/EPAR1Smoothing.h"

#include "EPAR1VectorSteps.h"
#include "SimdSupport.h"

#include <cstddef>
#include <cstring>

using namespace Kestravion::Calc::Simd;
using namespace Kestravion::Calc::EPAR1Vector;

namespace {

// The plain coefficients of one recursion. They stay scalar here because each RecursionKind
// spreads them over its lanes in its own layout.
struct Recursion
{
    std::int16_t numNew;
    std::int16_t numPrev;
    std::int16_t shift;
};

// One recursion step of eight pixels of a column from their neighbours' state (above going down, below
// going up); a pixel whose neighbour's input or its own is invalid restarts from itself with change g.
template <typename RecursionKind>
[[gnu::always_inline]] inline void recurseStep(__m128i v, __m128i neighbour, __m128i neighbourValue,
                                               __m128i neighbourDelta, __m128i g, const RecursionKind& values,
                                               const RecursionKind& deltas, __m128i& value, __m128i& delta)
{
    // The comparison is strict and signed, so a value equal to g is already invalid.
    const __m128i valid = _mm_and_si128(_mm_cmplt_epi16(v, g), _mm_cmplt_epi16(neighbour, g));
    // The change is measured against the neighbour's smoothed value, not its raw input: 540 beside
    // a smoothed 500 gives 40.
    const __m128i change = absolute16(_mm_sub_epi16(v, neighbourValue));
    // Both recursions run on all eight lanes, and the selection then drops the results of the
    // invalid ones.
    value = select(valid, values(v, neighbourValue), v);
    delta = select(valid, deltas(change, neighbourDelta), g);
}

// The downward pass leaves value and change for each pixel in the two state maps; the upward pass
// combines them with its own estimate and overwrites them. Both state maps therefore need width ×
// height entries. The width must be a multiple of 8, or the steps of 8 would straddle rows.
template <typename RecursionKind>
void smoothColumns(const std::int16_t* src, std::size_t width, std::size_t height,
                   std::int16_t rangeThreshold, const Recursion& valueCoefficients,
                   const Recursion& deltaCoefficients, std::int16_t* valueState, std::int16_t* deltaState,
                   std::int16_t* dst)
{
    if (width == 0 || height == 0)
        return;
    // Below 0 the divisor of the combination can be 0, and no depth is valid there anyway: the map passes
    // through unchanged, as the scalar twin does.
    if (rangeThreshold < 0) {
        // Equal pointers already hold the result, and memcpy must not be given overlapping blocks.
        // The state maps stay untouched on this path.
        if (dst != src)
            std::memcpy(dst, src, width * height * sizeof *dst);
        return;
    }
    const RecursionKind values(valueCoefficients.numNew, valueCoefficients.numPrev, valueCoefficients.shift);
    const RecursionKind deltas(deltaCoefficients.numNew, deltaCoefficients.numPrev, deltaCoefficients.shift);
    const __m128i g = _mm_set1_epi16(rangeThreshold);
    const std::size_t lastRow = width * (height - 1);

    // Every input is loaded when its pixels are processed, after earlier stores, because `src` may be
    // `valueState` or `dst`.
    for (std::size_t i = 0; i < width; i += 8) {
        store(valueState + i, load(src + i));
        // A change of g marks an estimate without history, which then counts little. With g 1000,
        // a fresh forward value 500 against a backward value 400 with change 9 gives (10 × 500 +
        // 1001 × 400) / 1011 = 400.
        store(deltaState + i, g);
    }
    for (std::size_t i = width; i < lastRow + width; i += 8) {
        __m128i value, delta;
        recurseStep(load(src + i), load(src + i - width), load(valueState + i - width),
                    load(deltaState + i - width), g, values, deltas, value, delta);
        store(valueState + i, value);
        store(deltaState + i, delta);
    }

    for (std::size_t i = lastRow; i < lastRow + width; i += 8) {
        const __m128i forward = load(valueState + i);
        const __m128i forwardDelta = load(deltaState + i);
        const __m128i v = load(src + i);
        // An invalid pixel comes out unchanged, here and in the rows above: both directions hold v
        // with change g, so with g 1000 the result is (1001 × v + 1001 × v) / 2002 = v.
        store(dst + i, combine(forward, forwardDelta, v, g));
        // The state now changes from forward to backward, which is what the next row up reads as
        // its neighbour.
        store(valueState + i, v);
        store(deltaState + i, g);
    }
    // Since lastRow is a multiple of 8, the offset lands exactly on 0. Each row is finished before
    // the one above it starts.
    for (std::size_t i = lastRow; i > 0;) {
        i -= 8;
        __m128i backward, backwardDelta;
        recurseStep(load(src + i), load(src + i + width), load(valueState + i + width),
                    load(deltaState + i + width), g, values, deltas, backward, backwardDelta);
        store(dst + i, combine(load(valueState + i), load(deltaState + i), backward, backwardDelta));
        // These stores come after the combination, which still reads the forward value and change
        // from the same slots.
        store(valueState + i, backward);
        store(deltaState + i, backwardDelta);
    }
}

} // namespace

// Sums wrap at 16 bits, so the result equals the full-range kernel's only while no sum leaves the
// signed 16-bit range. Alignment and width are not tested here; a direct caller must meet the
// conditions that the dispatching entry checks.
std::uint32_t ZQFilter_EPAR1_VerticalSmoothing_SIMD_fast(const std::int16_t* src, std::uint32_t width,
                                                         std::uint32_t height, std::int16_t rangeThreshold,
                                                         std::int16_t numNew, std::int16_t numPrev,
                                                         std::int16_t shift, std::int16_t deltaNumNew,
                                                         std::int16_t deltaNumPrev, std::int16_t deltaShift,
                                                         std::int16_t* valueState, std::int16_t* deltaState,
                                                         std::int16_t* dst)
{
    smoothColumns<WrappingRecursion>(src, width, height, rangeThreshold, {numNew, numPrev, shift},
                                     {deltaNumNew, deltaNumPrev, deltaShift}, valueState, deltaState, dst);
    return 0;
}

// Products are summed in 32 bits and saturated only after the shift, so large thresholds do not
// wrap. The price is two multiply-adds and a pack for each recursion step.
std::uint32_t ZQFilter_EPAR1_VerticalSmoothing_SIMD_full_range(
        const std::int16_t* src, std::uint32_t width, std::uint32_t height, std::int16_t rangeThreshold,
        std::int16_t numNew, std::int16_t numPrev, std::int16_t shift, std::int16_t deltaNumNew,
        std::int16_t deltaNumPrev, std::int16_t deltaShift, std::int16_t* valueState,
        std::int16_t* deltaState, std::int16_t* dst)
{
    smoothColumns<FullRangeRecursion>(src, width, height, rangeThreshold, {numNew, numPrev, shift},
                                      {deltaNumNew, deltaNumPrev, deltaShift}, valueState, deltaState, dst);
    return 0;
}

std::uint32_t ZQFilter_EPAR1_VerticalSmoothing_SIMD(const std::int16_t* src, std::uint32_t width,
                                                    std::uint32_t height, std::int16_t rangeThreshold,
                                                    std::int16_t numNew, std::int16_t numPrev,
                                                    std::int16_t shift, std::int16_t deltaNumNew,
                                                    std::int16_t deltaNumPrev, std::int16_t deltaShift,
                                                    std::int16_t* valueState, std::int16_t* deltaState,
                                                    std::int16_t* dst)
{
    // Refused with 1 before anything is written; a width of 0 passes this test and ends in the
    // kernel with 0.
    if (!ZQFilter_is_aligned(src, 16) || !ZQFilter_is_aligned(valueState, 16) ||
        !ZQFilter_is_aligned(deltaState, 16) || !ZQFilter_is_aligned(dst, 16) || width % 8 != 0)
        return 1;
    // With both shifts at 3 the limit is 32767 >> 3 = 4095, so a threshold of 4095 takes the fast
    // kernel and 4096 the full-range one. The bound relies on non-negative weights that add up to
    // at most 1 << shift, for values and changes alike.
    auto kernel = fitsSixteenBits(rangeThreshold, shift, deltaShift)
                          ? ZQFilter_EPAR1_VerticalSmoothing_SIMD_fast
                          : ZQFilter_EPAR1_VerticalSmoothing_SIMD_full_range;
    return kernel(src, width, height, rangeThreshold, numNew, numPrev, shift, deltaNumNew, deltaNumPrev,
                  deltaShift, valueState, deltaState, dst);
}
