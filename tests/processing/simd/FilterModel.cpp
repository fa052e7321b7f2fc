// The scalar reference model of the filter stage, the output stage and the mirroring, pixel by pixel.
#include "FilterModel.h"

#include "DepthProcessorTesting.h"

#include "ZQFilter/AR1Smoothing.h"
#include "ZQFilter/ConfidenceFilter.h"
#include "ZQFilter/EPAR1Smoothing.h"
#include "ZQFilter/ShampooFilter.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

namespace Kestravion::Test::Model {

namespace {

constexpr std::int16_t s_removed = 32001;

// Keeps the low 16 bits, so a value out of range wraps instead of saturating: 40000 becomes
// -25536.
std::int16_t low16(std::int32_t value)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(value)));
}

struct Map
{
    const std::int16_t* values;
    int width;
    int height;

    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // There is no bounds check here, so callers must know that the position is inside the map.
    std::int32_t at(int x, int y) const { return values[static_cast<std::size_t>(y) * width + x]; }
};

bool far(std::int32_t a, std::int32_t b, std::int32_t delta)
{
    // The difference is taken in 32 bits, because two 16-bit values can lie up to 65535 apart. A
    // difference equal to delta does not count as far.
    return std::abs(a - b) > delta;
}

} // namespace

// A pixel is removed when it is far from both neighbours on one axis, so one close neighbour on
// each axis keeps it. With delta 100, the row 1000, 1500, 1020 loses its middle pixel, while 1000,
// 1500, 1510 keeps it unless the column test removes it. The source and destination must be
// different buffers, or pixels already removed would change the tests of those after them.
void removeFlyingPixels(const std::int16_t* source, std::int16_t* destination, int width, int height,
                        std::int32_t delta, std::int16_t invalidValue)
{
    const Map map{source, width, height};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::int32_t p = map.at(x, y);
            const bool firstOrLastRow = y == 0 || y == height - 1;
            const bool firstOrLastColumn = x == 0 || x == width - 1;
            bool removed = false;
            // A pixel in the first or last column lacks one horizontal neighbour, so only the
            // vertical test can remove it. Corners get neither test and are copied.
            if (!firstOrLastColumn)
                removed = far(p, map.at(x - 1, y), delta) && far(p, map.at(x + 1, y), delta);
            if (!firstOrLastRow)
                removed = removed || (far(p, map.at(x, y - 1), delta) && far(p, map.at(x, y + 1), delta));
            destination[static_cast<std::size_t>(y) * width + x] = removed ? invalidValue : low16(p);
        }
    }
}

// Each block is judged by its top left pixel alone, compared with the pixels one block away in the
// four directions, and the verdict applies to the whole block.
void removeFlyingPixelBlocks(const std::int16_t* source, std::int16_t* destination, int width, int height,
                             std::int32_t delta, std::int16_t invalidValue, unsigned blockSize)
{
    const Map map{source, width, height};
    const int e = static_cast<int>(blockSize);
    // The full copy comes first because the loops below skip the blocks along the border and write
    // only those they remove.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            destination[static_cast<std::size_t>(y) * width + x] = low16(map.at(x, y));
    // With a step of 0 the loops below would not advance.
    if (e == 0)
        return;
    // Starting at e and stopping before height - e keeps the reads one block away inside the map.
    // With e = 2 and a height of 8, the bands start at rows 2 and 4, and rows 0, 1, 6 and 7 stay
    // copies.
    for (int band = e; band < height - e; band += e) {
        for (int x = e; x < width - e; x += e) {
            const std::int32_t b = map.at(x, band);
            const bool horizontal = far(b, map.at(x - e, band), delta) && far(b, map.at(x + e, band), delta);
            const bool vertical = far(b, map.at(x, band - e), delta) && far(b, map.at(x, band + e), delta);
            if (horizontal || vertical)
                for (int row = band; row < band + e; ++row)
                    for (int column = x; column < x + e; ++column)
                        destination[static_cast<std::size_t>(row) * width + column] = invalidValue;
        }
    }
}

void filterPixelDensity(const std::int16_t* source, std::int16_t* destination, int width, int height,
                        std::uint32_t maxBadNeighbors, std::int16_t invalidFrom, std::int16_t replacement)
{
    const Map map{source, width, height};
    // The minimum is taken while the value is still unsigned, so a huge setting cannot turn into a
    // negative int.
    const int limit = static_cast<int>(std::min<std::uint32_t>(maxBadNeighbors, 9));
    // An edge pixel has five neighbours instead of eight, so its limit is three lower: 5 becomes
    // 2. A setting of 3 or less gives 0, which any count reaches.
    const int edgeLimit = limit >= 3 ? limit - 3 : 0;
    // Positions outside the map count as good. The row and column cases rely on this when the map
    // is only one pixel high or wide and the adjacent line does not exist.
    auto bad = [&](int x, int y) { return map.inside(x, y) && map.at(x, y) >= invalidFrom; };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::int32_t p = map.at(x, y);
            std::int16_t out = low16(p);
            const bool firstOrLastRow = y == 0 || y == height - 1;
            const bool firstOrLastColumn = x == 0 || x == width - 1;
            // No count can exceed eight, so a larger setting turns the filter into a copy.
            if (maxBadNeighbors > 8 || (firstOrLastRow && firstOrLastColumn)) {
                // copied
            } else if (firstOrLastRow) {
                const int adjacent = y == 0 ? 1 : y - 1;
                const int count = bad(x - 1, y) + bad(x + 1, y) + bad(x - 1, adjacent) + bad(x, adjacent) +
                                  bad(x + 1, adjacent);
                // Values above invalidFrom are brought down to exactly invalidFrom, whatever the
                // count.
                if (p >= invalidFrom)
                    out = invalidFrom;
                else if (count >= edgeLimit)
                    out = replacement;
            } else if (firstOrLastColumn) {
                // Unlike in the other cases, the pixel's own value is not tested here: an invalid
                // one keeps its value unless the count reaches the limit.
                const int adjacent = x == 0 ? 1 : x - 1;
                const int count = bad(x, y - 1) + bad(x, y + 1) + bad(adjacent, y - 1) + bad(adjacent, y) +
                                  bad(adjacent, y + 1);
                if (count >= edgeLimit)
                    out = replacement;
            } else {
                int count = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        count += (dx != 0 || dy != 0) && bad(x + dx, y + dy);
                if (p >= invalidFrom)
                    out = invalidFrom;
                else if (count >= limit)
                    out = replacement;
            }
            destination[static_cast<std::size_t>(y) * width + x] = out;
        }
    }
}

FilterPipeline::FilterPipeline(const DepthProcessorData& settings)
{
    configure(settings);
}

// Conflicts between filters are settled only here; updateSettings stores the settings as they are
// given.
void FilterPipeline::configure(const DepthProcessorData& settings)
{
    _settings = settings;
    // The processor's own conflict rules.
    if (_settings.eparSmootherFilterArgs.enabled && _settings.shampooFilterArgs.enabled)
        _settings.shampooFilterArgs.enabled = false;
    // The confidence version wins over the plain temporal filter.
    if (_settings.tapFilterArgs.enabled && _settings.confidenceTapFilterArgs.enabled)
        _settings.tapFilterArgs.enabled = false;
    // An empty history no longer matches the frame size, which makes runFilters start again from
    // zeros.
    _tapPrevious.clear();
    _confidenceTapPrevious.clear();
}

namespace {

// Calling it again with width and height exchanged restores the original layout.
std::vector<std::int16_t> transposed(const std::vector<std::int16_t>& map, int width, int height)
{
    std::vector<std::int16_t> out(map.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out[static_cast<std::size_t>(x) * height + y] = map[static_cast<std::size_t>(y) * width + x];
    return out;
}

// Smooths the columns, transposes, smooths the former rows with the same routine, and transposes
// back. The work is done on quarter values, so the results are multiples of four.
void smoothEdgePreserving(std::vector<std::int16_t>& m, int w, int h, const EparSmootherFilterArgs& args)
{
    const std::size_t n = m.size();
    std::vector<std::int16_t> quarter(n);
    // The removed value must bypass the shift, since 32001 >> 2 is 8000 and would pass for an
    // ordinary phase. A phase of 1003 becomes 250 here and, if left unsmoothed, 1000 at the end.
    for (std::size_t i = 0; i < n; ++i)
        quarter[i] = m[i] == s_removed ? s_removed : static_cast<std::int16_t>(m[i] >> 2);
    std::int16_t numNew, numPrev, shift, deltaNumNew, deltaNumPrev, deltaShift;
    ZQFilter_AR1_ComputeNumAndShiftFloat(args.alpha, &numNew, &numPrev, &shift);
    ZQFilter_AR1_ComputeNumAndShiftFloat(args.beta, &deltaNumNew, &deltaNumPrev, &deltaShift);
    const std::int16_t threshold = low16(args.rangeThreshold);
    std::vector<std::int16_t> valueState(n), deltaState(n), columns(n), rows(n);
    ZQFilter_EPAR1_VerticalSmoothing_ALU(quarter.data(), w, h, threshold, numNew, numPrev, shift, deltaNumNew,
                                         deltaNumPrev, deltaShift, valueState.data(), deltaState.data(),
                                         columns.data());
    // The horizontal pass runs on the transpose, which is also its value state.
    std::vector<std::int16_t> turned = transposed(columns, w, h);
    ZQFilter_EPAR1_VerticalSmoothing_ALU(turned.data(), h, w, threshold, numNew, numPrev, shift, deltaNumNew,
                                         deltaNumPrev, deltaShift, turned.data(), deltaState.data(),
                                         rows.data());
    const std::vector<std::int16_t> back = transposed(rows, h, w);
    for (std::size_t i = 0; i < n; ++i)
        m[i] = back[i] == s_removed ? s_removed : low16(back[i] * 4);
}

} // namespace

// Sigma is set to 0 between a valid and an invalid pixel and keeps its full value between two of
// the same kind. Pairs follow the linear index, so the last pixel of a row is paired with the
// first of the next.
void fillShampooMaps(const std::int16_t* m, std::size_t n, int w, float scale, float lambda, float sigma,
                     float* data, float* weight, float* sigmaX, float* sigmaY)
{
    auto valid = [](std::int16_t v) { return v <= 32000; };
    for (std::size_t i = 0; i < n; ++i) {
        data[i] = static_cast<float>(m[i]) * scale;
        weight[i] = lambda;
        // i + 2 >= n and i + 1 + w >= n, so that no unsigned difference wraps on a map of one pixel.
        sigmaX[i] = i + 2 >= n || valid(m[i]) == valid(m[i + 1]) ? sigma : 0.0F;
        // With w = 4 and n = 12, the comparison stops after i = 6; pixels 7 to 11 get sigma
        // without one.
        sigmaY[i] = i + 1 + static_cast<std::size_t>(w) >= n || valid(m[i]) == valid(m[i + w]) ? sigma : 0.0F;
    }
}

void shampooResultToPhase(const float* result, std::int16_t* m, std::size_t n, float toPhase)
{
    for (std::size_t i = 0; i < n; ++i) {
        // Adding a half before the truncating cast rounds positive values to the nearest: 10.6
        // gives 11. For negative ones the cast goes towards zero, so -10.6 gives -10.
        const float value = result[i] * toPhase + 0.5F;
        // The range is checked first because casting a float that does not fit in an int is
        // undefined. NaN fails both comparisons and also gives 0.
        m[i] = value > -2147483648.0F && value < 2147483648.0F ? low16(static_cast<std::int32_t>(value)) : 0;
    }
}

namespace {

void smoothShampoo(std::vector<std::int16_t>& m, int w, int h, float range, const ShampooFilterArgs& args)
{
    const std::size_t n = m.size();
    auto sigmaX = alignedMap<float>(n), sigmaY = alignedMap<float>(n), data = alignedMap<float>(n),
         weight = alignedMap<float>(n), result = alignedMap<float>(n);
    // Scales phase to the units of range, and 1 / s undoes it afterwards, so range must not be 0.
    // With a range of 8, phase 16384 becomes 4.0.
    const float s = range / 32768.0F;
    fillShampooMaps(m.data(), n, w, s, args.lambda, args.sigma, data.get(), weight.get(), sigmaX.get(),
                    sigmaY.get());
    ZQFilter_ShampooFillHoles2_Handle handle = nullptr;
    ZQFilter_ShampooFillHoles2_Initialize(&handle, w, h, nullptr, nullptr, sigmaX.get(), sigmaY.get(),
                                          data.get(), weight.get(), result.get());
    ZQFilter_Shampoo_Filter_Adaptive_Sigma_SIMD(handle, args.tau, static_cast<std::uint32_t>(args.iter));
    ZQFilter_ShampooFillHoles2_Release(handle);
    shampooResultToPhase(result.get(), m.data(), n, 1.0F / s);
}

// One pixel of either temporal filter: below the threshold the previous output moves towards the new value.
std::int16_t blend(std::int32_t current, std::int32_t previous, std::int32_t threshold, std::int32_t gain)
{
    const std::int32_t d = std::abs(current - previous);
    // A large step is taken over at once, without lag. It also bounds the weight below: the gain
    // is about 32768 / threshold, so gain * d stays within 32768 and the sum fits in 32 bits.
    if (d >= threshold)
        return low16(current);
    // The weight of the new value grows with the difference. With threshold 100 and gain 327,
    // going from 1000 to 1050 gives d = 50 and w = 16350, and the result is 1024.
    const std::int32_t w = gain * d;
    return low16((previous * (32768 - w) + current * w) >> 15);
}

struct NoiseEntry
{
    std::int16_t threshold;
    std::int16_t gain;
};

NoiseEntry noiseEntry(std::int16_t threshold)
{
    // A threshold of 0 gets gain 0 to avoid the division. For a threshold of 1 the gain wraps to
    // -32768, which has no effect, because blend then reaches the weight only with d = 0.
    return {threshold,
            threshold == 0 ? std::int16_t{0} : low16(static_cast<std::int32_t>(32768.0F / threshold))};
}

// The four values are the lower and upper confidence bounds, then the thresholds that apply at
// each. Between the bounds the threshold is interpolated linearly.
NoiseEntry noiseEntryOf(std::int32_t confidence, const std::int16_t values[4])
{
    const std::int32_t c = std::max(confidence, 0);
    const std::int32_t minIR = values[0], maxIR = values[1];
    if (c >= maxIR || (c >= minIR && minIR >= maxIR))
        return noiseEntry(values[3]);
    if (c < minIR)
        return noiseEntry(values[2]);
    // The returns above leave only minIR <= c < maxIR, so the divisor is positive. With bounds 100
    // and 356, thresholds 400 and 200, and confidence 164, o is 0.25 and the threshold 350.
    const float r = 1.0F / static_cast<float>(maxIR - minIR);
    const float o = static_cast<float>(c - minIR) * r;
    const float threshold = (1.0F - o) * values[2] + o * values[3];
    return noiseEntry(low16(static_cast<std::int32_t>(threshold)));
}

} // namespace

// The order of the steps is part of the result, since each one reads what the one before left. The
// frame must hold width * height values, because the helpers index by the settings and not by the
// vector's size.
void FilterPipeline::runFilters(DecodedFrame& frame)
{
    const int w = _settings.width;
    const int h = _settings.height;
    const std::size_t n = frame.phase.size();
    std::vector<std::int16_t>& m = frame.phase;
    std::vector<std::int16_t> next(n);
    auto flyingPixels = [&](std::int32_t delta) {
        if (_settings.binningArgs.mode == 1)
            removeFlyingPixelBlocks(m.data(), next.data(), w, h, delta, s_removed, 2);
        else
            removeFlyingPixels(m.data(), next.data(), w, h, delta, s_removed);
        // m refers to frame.phase, so the swap puts the result into the frame. The old values left
        // in next do no harm, as each helper writes its whole destination.
        m.swap(next);
    };
    if (_settings.confidenceFilterArgs.enabled) {
        const ConfidenceFilterArgs& args = _settings.confidenceFilterArgs;
        // The library works on aligned copies. Only depth is copied back, so the confidence
        // temporal filter further down still sees the frame's own confidence.
        auto depth = alignedMap<std::int16_t>(n);
        auto confidence = alignedMap<std::int16_t>(n);
        std::copy(m.begin(), m.end(), depth.get());
        std::copy(frame.confidence.begin(), frame.confidence.end(), confidence.get());
        ZQFilter_confidenceFiltering_SIMD(depth.get(), confidence.get(), w, h, args.cy2Min, low16(args.yMax),
                                          low16(args.sureBadPix), low16(args.sureGoodPix), s_removed);
        std::copy(depth.get(), depth.get() + n, m.begin());
    }
    if (_settings.flyingPixelRemovalFilterArgs1.enabled)
        flyingPixels(_settings.flyingPixelRemovalFilterArgs1.delta);
    if (_settings.pixelDensityFilterArgs.enabled) {
        // A negative setting becomes a large unsigned number here, which switches the filter off.
        filterPixelDensity(m.data(), next.data(), w, h,
                           static_cast<std::uint32_t>(_settings.pixelDensityFilterArgs.maxBadNeighbors),
                           s_removed, s_removed);
        m.swap(next);
    }
    if (_settings.eparSmootherFilterArgs.enabled)
        smoothEdgePreserving(m, w, h, _settings.eparSmootherFilterArgs);
    if (_settings.shampooFilterArgs.enabled)
        smoothShampoo(m, w, h, _settings.range, _settings.shampooFilterArgs);
    const std::int16_t maxDelta = low16(_settings.tapFilterArgs.maxDeltaDepth);
    // A threshold that is not positive after the cut to 16 bits skips the filter, which avoids
    // dividing by zero and leaves the history untouched.
    if (_settings.tapFilterArgs.enabled && maxDelta > 0) {
        if (_tapPrevious.size() != n)
            _tapPrevious.assign(n, 0);
        // The blended value is stored as history, not the input, so each output depends on all
        // frames since the last restart.
        for (std::size_t i = 0; i < n; ++i)
            _tapPrevious[i] = m[i] = blend(m[i], _tapPrevious[i], maxDelta, 32768 / maxDelta);
    }
    if (_settings.confidenceTapFilterArgs.enabled) {
        const ConfidenceTapFilterArgs& args = _settings.confidenceTapFilterArgs;
        const std::int16_t values[4] = {low16(args.minIR), low16(args.maxIR),
                                        low16(args.minIRDeltaDepthNoise), low16(args.maxIRDeltaDepthNoise)};
        // A change to any of the four values restarts the history, even when it came through
        // updateSettings, which clears nothing.
        if (_confidenceTapPrevious.size() != n || !std::equal(values, values + 4, _confidenceTapValues)) {
            _confidenceTapPrevious.assign(n, 0);
            std::copy(values, values + 4, _confidenceTapValues);
        }
        for (std::size_t i = 0; i < n; ++i) {
            const NoiseEntry entry = noiseEntryOf(frame.confidence[i], values);
            // A pixel without a positive threshold passes unchanged but still enters the history,
            // so the next frame blends against it.
            _confidenceTapPrevious[i] = m[i] = entry.threshold <= 0 ? m[i]
                                                                    : blend(m[i], _confidenceTapPrevious[i],
                                                                            entry.threshold, entry.gain);
        }
    }
    // This runs after the temporal filters, so the pixels it removes do not enter their histories.
    if (_settings.flyingPixelRemovalFilterArgs2.enabled)
        flyingPixels(_settings.flyingPixelRemovalFilterArgs2.delta);
}

void FilterPipeline::filterAndOutput(DecodedFrame& frame, bool filtersEnabled, bool phaseWordCodes,
                                     const float* rays, std::vector<float>* vertices)
{
    if (filtersEnabled)
        runFilters(frame);
    const std::size_t n = frame.phase.size();
    // The vertices are three planes of n values, all X, then all Y, then all Z, not triples.
    if (rays && vertices)
        vertices->resize(3 * n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::int16_t v = frame.phase[i];
        const bool wordCode = phaseWordCodes && frame.phaseWords[i] != 0;
        const bool low = v == s_removed || frame.lowConfidence[i] != 0;
        const bool saturated = frame.saturated[i] != 0;
        // The phase word mask and the marker mask exclude each other: phaseWordCodes decides which
        // of the two counts.
        const bool marker = !phaseWordCodes && frame.markers[i] != 0;
        // Later tests overwrite earlier ones, so the order sets the priority: marker, saturated,
        // low, then phase word. A pixel that is both low and saturated ends as -32766.
        std::int16_t r = v;
        if (wordCode)
            r = -32765;
        if (low)
            r = -32767;
        if (saturated)
            r = -32766;
        if (marker)
            r = -32764;
        frame.phase[i] = r;
        if (!rays || !vertices)
            continue;
        const bool masked = wordCode || low || saturated || marker;
        const float e = static_cast<float>(r) * _settings.range;
        float* out = vertices->data();
        out[i] = masked ? 0.0F : rays[i] * e;
        out[n + i] = masked ? 0.0F : rays[n + i] * e;
        // A masked pixel has no position, so Z carries its code as a small negative number: -32767
        // gives -1, -32766 gives -2, -32765 gives -3 and -32764 gives -4.
        out[2 * n + i] = masked ? -32768.0F - static_cast<float>(r) : rays[2 * n + i] * e;
    }
}

void mirror(std::vector<std::int16_t>& confidence, std::vector<std::int16_t>& phase,
            std::vector<float>* vertices, int width, int height)
{
    const std::size_t n = static_cast<std::size_t>(width) * height;
    for (int y = 0; y < height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * width;
        // Stopping at half the width swaps each pair once. With a width of 5, columns 0 and 4 and
        // columns 1 and 3 change places, and column 2 keeps its X sign as well.
        for (int x = 0; x < width / 2; ++x) {
            const std::size_t a = row + x;
            const std::size_t b = row + width - 1 - x;
            std::swap(confidence[a], confidence[b]);
            std::swap(phase[a], phase[b]);
            if (!vertices)
                continue;
            float* planes = vertices->data();
            std::swap(planes[a], planes[b]);
            planes[a] = -planes[a];
            planes[b] = -planes[b];
            std::swap(planes[n + a], planes[n + b]);
            std::swap(planes[2 * n + a], planes[2 * n + b]);
        }
    }
}

} // namespace Kestravion::Test::Model
