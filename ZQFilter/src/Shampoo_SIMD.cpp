// The Shampoo filter, SSE2 forms: the plain and adaptive filters and both fill-holes front ends. Four
// pixels of a row a step, with the same operations in the same order as the scalar sweep.
#include "ZQFilter/AlignedMemory.h"
#include "ZQFilter/ShampooFilter.h"

#include "ShampooSteps.h"
#include "SimdSupport.h"

#include <cstddef>
#include <cstring>

using namespace Kestravion::Calc::Shampoo;
using namespace Kestravion::Calc::Simd;

namespace {

// Runs the filter on aligned groups of pixels and sends the leftovers through the scalar steps.
// Each public filter checks the alignment of data, weight and result first, and returns 1 without
// touching a map if it fails. A run then passes through prepare, which turns data and weight into
// the constants of the primal update, and through repeated sweeps over result and the duals. The
// fill-holes front ends build data and weight from depth and mask beforehand and write result back
// to depth afterwards.
bool floatMapsAligned(const ShampooData& state)
{
    return ZQFilter_is_aligned(state.data, 16) && ZQFilter_is_aligned(state.weight, 16) &&
           ZQFilter_is_aligned(state.result, 16);
}

std::size_t pixelCount(const ShampooData& state)
{
    return std::size_t(state.width) * std::size_t(state.height);
}

// Overwrites data and weight, so both need fresh inputs before each filter call; a second pass
// would scale values already scaled. With weight 2, tau 0.5 and data 3, result becomes 3, data 3
// and weight 0.5, and a pixel with zero divergence stays at (0 + 3 + 3) × 0.5 = 3.
void prepare(ShampooData& state)
{
    const std::size_t count = pixelCount(state);
    // Rows do not matter here, so the map is one long run: of 10 pixels, 0 to 7 go as vectors and
    // 8 and 9 singly.
    const std::size_t vectorCount = count - count % 4;
    const __m128 tau = _mm_set1_ps(state.tau);
    const __m128 one = _mm_set1_ps(1.0f);
    for (std::size_t i = 0; i < vectorCount; i += 4) {
        const __m128 scaled = _mm_mul_ps(_mm_load_ps(state.weight + i), tau);
        const __m128 data = _mm_load_ps(state.data + i);
        _mm_store_ps(state.result + i, data);
        _mm_store_ps(state.data + i, _mm_mul_ps(data, scaled));
        _mm_store_ps(state.weight + i, _mm_div_ps(one, _mm_add_ps(scaled, one)));
    }
    for (std::size_t i = vectorCount; i < count; ++i)
        preparePixel(state, i);
}

// One iteration. Each row runs its pixels before the first 16-byte boundary singly, then aligned groups of
// four, then the rest singly; sigmaX and sigmaY are borrowed maps of unknown alignment.
template <bool AdaptiveSteps>
void sweep(ShampooData& state)
{
    const std::size_t width = std::size_t(state.width);
    const std::size_t height = std::size_t(state.height);
    const __m128 tau = _mm_set1_ps(state.tau);
    const __m128 sigma = _mm_set1_ps(state.sigma);
    const __m128 one = _mm_set1_ps(1.0f);
    // Only the sign bit is set, so andnot with this constant yields the absolute value.
    const __m128 signBit = _mm_set1_ps(-0.0f);
    // The arguments run from lane 3 down to lane 0, so the 0 clears lane 3, the rightmost pixel of
    // a group.
    const __m128 allButLastLane = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    float* u = state.result;

    // The step maps are read only when AdaptiveSteps is true, so the plain sweep runs on a record
    // that has none.
    auto stepX = [&state](std::size_t i) { return AdaptiveSteps ? state.sigmaX[i] : state.sigma; };
    auto stepY = [&state](std::size_t i) { return AdaptiveSteps ? state.sigmaY[i] : state.sigma; };

    for (std::size_t y = 0; y < height; ++y) {
        const bool firstRow = y == 0;
        const bool lastRow = y + 1 == height;
        const std::size_t row = y * width;
        auto single = [&](std::size_t x) {
            const Border border{x == 0, x + 1 == width, firstRow, lastRow};
            updatePixel(state, row + x, width, stepX(row + x), stepY(row + x), border);
        };

        std::size_t x = 0;
        // The index in the whole map decides alignment, which is enough because the maps
        // themselves start on a 16-byte boundary. With width 6, row 1 starts at index 6: x = 0 and
        // 1 run singly, and the group at x = 2 covers indices 8 to 11 and ends the row.
        for (; x < width && (row + x) % 4 != 0; ++x)
            single(x);
        for (; x + 4 <= width; x += 4) {
            const std::size_t i = row + x;
            // Loaded before the store to u at the end of the step, since the gradients and the
            // primal update all need the old values.
            const __m128 current = _mm_load_ps(u + i);
            __m128 gx;
            if (x + 4 < width) {
                // The fourth right neighbour belongs to the next group, which still holds its old
                // value because the row runs from left to right.
                gx = _mm_sub_ps(_mm_loadu_ps(u + i + 1), current);
            } else {
                // The group ends the row: its last pixel has no right neighbour and a gradient of +0.
                const __m128 next = _mm_shuffle_ps(current, current, _MM_SHUFFLE(3, 3, 2, 1));
                // Lane 3 subtracts a pixel from itself, which gives NaN when the pixel is infinite
                // or NaN; the mask forces the +0 that the scalar step uses.
                gx = _mm_and_ps(_mm_sub_ps(next, current), allButLastLane);
            }
            // The last row has no row below, so the load must be skipped there or it would read
            // past the map.
            const __m128 gy = lastRow ? _mm_setzero_ps() : _mm_sub_ps(_mm_loadu_ps(u + i + width), current);
            const __m128 sx = AdaptiveSteps ? _mm_loadu_ps(state.sigmaX + i) : sigma;
            const __m128 sy = AdaptiveSteps ? _mm_loadu_ps(state.sigmaY + i) : sigma;
            // The aligned loads also rely on the dual maps, which floatMapsAligned does not check;
            // they come from ZQFilter_aligned_malloc.
            const __m128 px = _mm_add_ps(_mm_load_ps(state.dualX + i), _mm_mul_ps(sx, gx));
            const __m128 py = _mm_add_ps(_mm_load_ps(state.dualY + i), _mm_mul_ps(sy, gy));
            // max(1, n) keeps a sum that is not a number, as the scalar std::max does.
            const __m128 norm =
                    _mm_max_ps(one, _mm_add_ps(_mm_andnot_ps(signBit, px), _mm_andnot_ps(signBit, py)));
            const __m128 dx = _mm_div_ps(px, norm);
            const __m128 dy = _mm_div_ps(py, norm);
            _mm_store_ps(state.dualX + i, dx);
            _mm_store_ps(state.dualY + i, dy);

            // Shifting by 4 bytes moves each lane up one place: dx = (a, b, c, d) gives left = (0,
            // a, b, c). Lane 0 is then taken from the pixel before the group, whose dual is
            // already updated, and keeps its 0 in the first column.
            __m128 left = _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(dx), 4));
            if (x > 0)
                left = _mm_move_ss(left, _mm_load_ss(state.dualX + i - 1));
            // The row above is finished, so its dualY holds this iteration's values, which the
            // divergence needs.
            const __m128 up = firstRow ? _mm_setzero_ps() : _mm_loadu_ps(state.dualY + i - width);
            // Float addition is not associative, so this order must match updatePixel or the
            // results differ in their last bits.
            const __m128 divergence = _mm_sub_ps(_mm_add_ps(_mm_sub_ps(dx, left), dy), up);
            const __m128 updated = _mm_mul_ps(
                    _mm_add_ps(_mm_add_ps(_mm_mul_ps(divergence, tau), current), _mm_load_ps(state.data + i)),
                    _mm_load_ps(state.weight + i));
            _mm_store_ps(u + i, updated);
        }
        for (; x < width; ++x)
            single(x);
    }
}

// Per-pixel class masks of eight mask bytes, widened to two vectors of four 32-bit lanes.
struct ClassLanes
{
    __m128 low;
    __m128 high;
};

// Takes the low eight bytes, each 0x00 or 0xFF. Doubling a byte twice fills a 32-bit lane with it,
// so 0xFF becomes a lane of all ones and 0x00 a lane of zeros.
ClassLanes widenByteMask(__m128i bytes)
{
    const __m128i words = _mm_unpacklo_epi8(bytes, bytes);
    return {_mm_castsi128_ps(_mm_unpacklo_epi16(words, words)),
            _mm_castsi128_ps(_mm_unpackhi_epi16(words, words))};
}

__m128i loadEightBytes(const std::uint8_t* address)
{
    // Reads exactly eight bytes at any alignment, so a group that ends at the last mask byte stays
    // inside the map.
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(address));
}

// Works bit by bit, so each mask lane must be all ones or all zeros.
__m128 selectFloat(__m128 mask, __m128 ifTrue, __m128 ifFalse)
{
    return _mm_or_ps(_mm_and_ps(mask, ifTrue), _mm_andnot_ps(mask, ifFalse));
}

// depth × 0.001 of eight pixels, the same single-precision product as the scalar conversion.
void depthToMetres(const std::int16_t* depth, __m128& low, __m128& high)
{
    const __m128 scale = _mm_set1_ps(metresPerMillimetre);
    // The alignment of the depth map is not checked by the callers, hence the unaligned load.
    // Widening keeps the sign, so -500 becomes about -0.5.
    const __m128i millimetres = loadUnaligned(depth);
    low = _mm_mul_ps(_mm_cvtepi32_ps(widenLow(millimetres)), scale);
    high = _mm_mul_ps(_mm_cvtepi32_ps(widenHigh(millimetres)), scale);
}

// result × 1000 of eight pixels, truncated towards zero and kept to 16 bits.
__m128i resultToMillimetres(const float* result)
{
    const __m128 scale = _mm_set1_ps(millimetresPerMetre);
    // Values wrap instead of saturating: 40.0 gives 40000, which is stored as -25536. A product
    // outside the 32-bit range or NaN converts to INT32_MIN, whose low half is 0, in agreement
    // with toMillimetres.
    return truncateTo16(_mm_cvttps_epi32(_mm_mul_ps(_mm_load_ps(result), scale)),
                        _mm_cvttps_epi32(_mm_mul_ps(_mm_load_ps(result + 4), scale)));
}

} // namespace

std::uint32_t ZQFilter_Shampoo_Filter_SIMD(ZQFilter_Shampoo_Handle handle, float tau, float sigma,
                                           std::int32_t iterations)
{
    // Both values are stored before the alignment check, so a refused call changes them too.
    handle->tau = tau;
    handle->sigma = sigma;
    if (!floatMapsAligned(*handle))
        return 1;
    prepare(*handle);
    // The duals are not cleared before this loop, so a further run on the same handle starts from
    // those the previous one left. A count of zero or less leaves result equal to the input data.
    for (std::int32_t k = 0; k < iterations; ++k)
        sweep<false>(*handle);
    return 0;
}

std::uint32_t ZQFilter_Shampoo_Filter_Adaptive_Sigma_SIMD(void* handle, float tau, std::uint32_t iterations)
{
    // The untyped handle must point to a ShampooData whose sigmaX and sigmaY are already filled.
    ShampooData& state = *static_cast<ShampooData*>(handle);
    state.tau = tau;
    if (!floatMapsAligned(state))
        return 1;
    prepare(state);
    const std::size_t bytes = sizeof(float) * pixelCount(state);
    // Each adaptive run starts from zero duals. Where a step is 0, the dual then stays 0 in every
    // iteration, so nothing flows across that pair of pixels.
    std::memset(state.dualX, 0, bytes);
    std::memset(state.dualY, 0, bytes);
    for (std::uint32_t k = 0; k < iterations; ++k)
        sweep<true>(state);
    return 0;
}

std::uint32_t ZQFilter_ShampooFillHoles_Filter_SIMD(ZQFilter_ShampooFillHoles_Handle handle,
                                                    float weightMeasured, float weightBackground,
                                                    float weightOther, std::int32_t iterations, float sigma,
                                                    float tau)
{
    // Misaligned maps would leave `result` untouched by the filter; writing it back would then be wrong.
    if (!floatMapsAligned(*handle))
        return 1;
    ShampooData& state = *handle;
    const std::size_t count = pixelCount(state);
    // Eight at a time, because eight mask bytes and eight depths match two groups of four floats.
    const std::size_t vectorCount = count - count % 8;

    const __m128 measuredWeight = _mm_set1_ps(weightMeasured);
    const __m128 backgroundWeight = _mm_set1_ps(weightBackground);
    const __m128 otherWeight = _mm_set1_ps(weightOther);
    const __m128 background = _mm_set1_ps(backgroundMetres);
    for (std::size_t i = 0; i < vectorCount; i += 8) {
        const __m128i classes = loadEightBytes(state.mask + i);
        const ClassLanes measured = widenByteMask(_mm_cmpeq_epi8(classes, _mm_set1_epi8(measuredClass)));
        const ClassLanes isBackground =
                widenByteMask(_mm_cmpeq_epi8(classes, _mm_set1_epi8(backgroundClass)));
        __m128 metresLow, metresHigh;
        depthToMetres(state.depth + i, metresLow, metresHigh);
        _mm_store_ps(state.data + i, selectFloat(isBackground.low, background, metresLow));
        _mm_store_ps(state.data + i + 4, selectFloat(isBackground.high, background, metresHigh));
        // The measured class is tested first, then background; the rest, including values outside
        // the named classes, get weightOther.
        _mm_store_ps(state.weight + i,
                     selectFloat(measured.low, measuredWeight,
                                 selectFloat(isBackground.low, backgroundWeight, otherWeight)));
        _mm_store_ps(state.weight + i + 4,
                     selectFloat(measured.high, measuredWeight,
                                 selectFloat(isBackground.high, backgroundWeight, otherWeight)));
    }
    for (std::size_t i = vectorCount; i < count; ++i)
        fillHolesInputs(state, i, weightMeasured, weightBackground, weightOther);

    // The status can be ignored, since the only cause of failure, misalignment, was ruled out
    // above.
    ZQFilter_Shampoo_Filter_SIMD(handle, tau, sigma, iterations);

    for (std::size_t i = 0; i < vectorCount; i += 8) {
        // The class bytes are widened to 16 bits so that each comparison lane lines up with one
        // depth value.
        const __m128i classes = _mm_unpacklo_epi8(loadEightBytes(state.mask + i), _mm_setzero_si128());
        const __m128i written = _mm_or_si128(_mm_cmpeq_epi16(classes, _mm_set1_epi16(measuredClass)),
                                             _mm_cmpeq_epi16(classes, _mm_set1_epi16(fillClass)));
        // All eight depths are stored, but lanes outside the two written classes get back the
        // value just loaded.
        storeUnaligned(state.depth + i, select(written, resultToMillimetres(state.result + i),
                                               loadUnaligned(state.depth + i)));
    }
    for (std::size_t i = vectorCount; i < count; ++i) {
        if (writtenBackByFillHoles(state.mask[i]))
            state.depth[i] = toMillimetres(state.result[i]);
    }
    return 0;
}

std::uint32_t ZQFilter_ShampooFillHoles2_Filter_SIMD(ZQFilter_ShampooFillHoles2_Handle handle,
                                                     float dataWeight, std::uint32_t iterations,
                                                     float sigmaValue, float tau)
{
    // Refused before anything is written, so the maps and the stored tau stay as they were.
    if (!floatMapsAligned(*handle) || !handle->depth || !handle->mask)
        return 1;
    ShampooData& state = *handle;
    const std::size_t width = std::size_t(state.width);
    const std::size_t count = pixelCount(state);
    // With height 0 and a nonzero width, count - width below would wrap to a huge number and the
    // loops would run off the maps.
    if (count == 0)
        return ZQFilter_Shampoo_Filter_Adaptive_Sigma_SIMD(handle, tau, iterations);
    const std::size_t vectorCount = count - count % 8;
    const std::uint8_t* mask = state.mask;
    auto isBackground = [mask](std::size_t i) { return mask[i] == backgroundClass; };

    const __m128 weighted = _mm_set1_ps(dataWeight);
    const __m128 step = _mm_set1_ps(sigmaValue);
    const __m128i backgroundBytes = _mm_set1_epi8(backgroundClass);
    for (std::size_t i = 0; i < vectorCount; i += 8) {
        const __m128i classes = loadEightBytes(mask + i);
        const ClassLanes hasWeight =
                widenByteMask(_mm_or_si128(_mm_cmpeq_epi8(classes, _mm_set1_epi8(measuredClass)),
                                           _mm_cmpeq_epi8(classes, backgroundBytes)));
        __m128 metresLow, metresHigh;
        depthToMetres(state.depth + i, metresLow, metresHigh);
        // Background pixels keep their own depth as data here, unlike in the first front end,
        // which substitutes a fixed distance.
        _mm_store_ps(state.data + i, metresLow);
        _mm_store_ps(state.data + i + 4, metresHigh);
        // The mask leaves either dataWeight or 0. With weight 0, prepare gives data 0 and weight
        // 1, so the pixel is shaped by its neighbours through the divergence alone.
        _mm_store_ps(state.weight + i, _mm_and_ps(hasWeight.low, weighted));
        _mm_store_ps(state.weight + i + 4, _mm_and_ps(hasWeight.high, weighted));
    }
    for (std::size_t i = vectorCount; i < count; ++i) {
        state.data[i] = float(state.depth[i]) * metresPerMillimetre;
        state.weight[i] = mask[i] == measuredClass || mask[i] == backgroundClass ? dataWeight : 0.0f;
    }

    // A pixel couples to a neighbour of its own kind (background or not). Groups of eight whose neighbours
    // below exist are done as vectors; the last column and the last row are set afterwards.
    const std::size_t aboveLastRow = count - width;
    // With width 10 and height 3, count is 30 and aboveLastRow 20, so vectors cover 0 to 15 and
    // the scalar loop 16 to 29. The bound also keeps the mask loads at i + 1 and i + width inside
    // the map.
    const std::size_t coupledCount = aboveLastRow - aboveLastRow % 8;
    for (std::size_t i = 0; i < coupledCount; i += 8) {
        const __m128i here = _mm_cmpeq_epi8(loadEightBytes(mask + i), backgroundBytes);
        const __m128i right = _mm_cmpeq_epi8(loadEightBytes(mask + i + 1), backgroundBytes);
        const __m128i below = _mm_cmpeq_epi8(loadEightBytes(mask + i + width), backgroundBytes);
        // The XOR is all ones where exactly one of the two pixels is background, and andnot then
        // turns the step into 0 there.
        const ClassLanes splitX = widenByteMask(_mm_xor_si128(here, right));
        const ClassLanes splitY = widenByteMask(_mm_xor_si128(here, below));
        _mm_storeu_ps(state.sigmaX + i, _mm_andnot_ps(splitX.low, step));
        _mm_storeu_ps(state.sigmaX + i + 4, _mm_andnot_ps(splitX.high, step));
        _mm_storeu_ps(state.sigmaY + i, _mm_andnot_ps(splitY.low, step));
        _mm_storeu_ps(state.sigmaY + i + 4, _mm_andnot_ps(splitY.high, step));
    }
    for (std::size_t i = coupledCount; i < count; ++i) {
        const bool hasBelow = i < aboveLastRow;
        // The test on i + 1 keeps the last pixel of the map from reading beyond the mask.
        state.sigmaX[i] = i + 1 < count && isBackground(i) == isBackground(i + 1) ? sigmaValue : 0.0f;
        state.sigmaY[i] = hasBelow && isBackground(i) == isBackground(i + width) ? sigmaValue : 0.0f;
    }
    // Must follow both loops above: they treat the map as one run, so at a row's end they compared
    // the pixel with the first one of the next row. With width 10 this visits 9, 19, 29 and so on.
    for (std::size_t i = width - 1; i < count; i += width) {
        state.sigmaX[i] = 0.0f;
        // The last column couples downwards unless the pixel below is background, whatever its own class.
        state.sigmaY[i] = i < aboveLastRow && !isBackground(i + width) ? sigmaValue : 0.0f;
    }

    ZQFilter_Shampoo_Filter_Adaptive_Sigma_SIMD(handle, tau, iterations);

    // Every pixel is written back whatever its class, so measured depths are replaced by filtered
    // ones as well.
    for (std::size_t i = 0; i < vectorCount; i += 8)
        storeUnaligned(state.depth + i, resultToMillimetres(state.result + i));
    for (std::size_t i = vectorCount; i < count; ++i)
        state.depth[i] = toMillimetres(state.result[i]);
    return 0;
}
