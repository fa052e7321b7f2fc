// The filter-stage helpers, the output stage and the mirroring of the main pass, written once and compiled
// once per instruction-set level: a level file includes this after DepthKernelSource.h, whose per-level
// layer (selects, eight-float vectors, float masks from word masks) it uses, in the same translation unit and
// namespace.
//
// The helpers work on maps of any size and alignment: eight interior pixels a step with unaligned loads,
// and the border rules (and whatever does not fill a step) pixel by pixel with every neighbour checked
// against the map's bounds, so that a map of one or two rows or columns reads and writes nothing outside.
#if !defined(KESTRAVION_SIMD_LEVEL) || !defined(KESTRAVION_SIMD_NAMESPACE)
#error "a level file defines KESTRAVION_SIMD_LEVEL and KESTRAVION_SIMD_NAMESPACE"
#endif

#include "processing/simd/FilterKernels.h"

// Its copy of the filter library's smoother steps, compiled with this level's instructions.
#include "ZQFilter/src/EPAR1VectorSteps.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace Kestravion::Calc::KESTRAVION_SIMD_NAMESPACE {

namespace {

inline __m128i loadAnyWords(const std::int16_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void storeAnyWords(std::int16_t* p, __m128i words)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), words);
}

// A map with its size, and the reads the border rules need: a neighbour outside the map is never read.
struct MapView
{
    const std::int16_t* values;
    std::ptrdiff_t width;
    std::ptrdiff_t height;

    bool inside(std::ptrdiff_t x, std::ptrdiff_t y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height;
    }
    std::int32_t at(std::ptrdiff_t x, std::ptrdiff_t y) const { return values[y * width + x]; }
};

// Runs step(x) over the inner pixels 1 ... w - 2 of a row in blocks of eight, the last block overlapping the
// one before it rather than leaving a remainder (a block's output depends on the source alone); returns the
// first pixel left to the plain rules: w - 1, or 1 when the row has no room for a block.
template <typename Step>
std::ptrdiff_t innerBlocks(std::ptrdiff_t w, Step step)
{
    if (w - 2 < 8)
        return 1;
    for (std::ptrdiff_t x = 1; x + 8 <= w - 1; x += 8)
        step(x);
    if ((w - 2) % 8 != 0)
        step(w - 9);
    return w - 1;
}

// ---- Flying pixels ----

// "Far" is |a - b| > delta on 32-bit values. Sixteen-bit lanes hold |a - b| exactly when read as unsigned
// (max - min wraps into 0 ... 65535), so a saturating subtraction of delta clamped to 0 ... 65535 tells it;
// a negative delta makes every pair far.
struct FarTest
{
    explicit FarTest(std::int32_t delta)
        : delta(delta)
        , limit(_mm_set1_epi16(static_cast<short>(delta < 0 ? 0 : (delta > 65535 ? 65535 : delta))))
        , alwaysFar(delta < 0 ? _mm_set1_epi16(-1) : _mm_setzero_si128())
    {}

    bool operator()(std::int32_t a, std::int32_t b) const { return (a > b ? a - b : b - a) > delta; }

    __m128i operator()(__m128i a, __m128i b) const
    {
        const __m128i difference = _mm_sub_epi16(_mm_max_epi16(a, b), _mm_min_epi16(a, b));
        const __m128i within = _mm_cmpeq_epi16(_mm_subs_epu16(difference, limit), _mm_setzero_si128());
        return _mm_or_si128(_mm_andnot_si128(within, _mm_set1_epi16(-1)), alwaysFar);
    }

    std::int32_t delta;
    __m128i limit;
    __m128i alwaysFar;
};

// One pixel by the rules of its place: corners copied; the first and last rows by the left/right test; the
// first and last columns of the other rows by the upper/lower test; inner pixels by either.
std::int16_t flyingPixel(const MapView& map, std::ptrdiff_t x, std::ptrdiff_t y, const FarTest& far,
                         std::int16_t invalidValue)
{
    const std::int32_t p = map.at(x, y);
    const bool edgeRow = y == 0 || y == map.height - 1;
    const bool edgeColumn = x == 0 || x == map.width - 1;
    const bool horizontal = !edgeColumn && far(p, map.at(x - 1, y)) && far(p, map.at(x + 1, y));
    const bool vertical = !edgeRow && far(p, map.at(x, y - 1)) && far(p, map.at(x, y + 1));
    return horizontal || vertical ? invalidValue : static_cast<std::int16_t>(p);
}

void removeFlyingPixels(const std::int16_t* source, std::int16_t* destination, int width, int height,
                        std::int32_t delta, std::int16_t invalidValue)
{
    if (width <= 0 || height <= 0)
        return;
    const MapView map{source, width, height};
    const FarTest far(delta);
    const __m128i invalid = _mm_set1_epi16(invalidValue);
    const std::ptrdiff_t w = width;
    for (std::ptrdiff_t y = 0; y < map.height; ++y) {
        std::ptrdiff_t x = 0;
        if (y > 0 && y < map.height - 1) {
            destination[y * w] = flyingPixel(map, 0, y, far, invalidValue);
            // Pixels 1 ... w - 2 eight at a time; every neighbour lies inside the map.
            auto block = [&](std::ptrdiff_t at) {
                const std::int16_t* p = source + y * w + at;
                const __m128i centre = loadAnyWords(p);
                const __m128i vertical =
                        _mm_and_si128(far(centre, loadAnyWords(p - w)), far(centre, loadAnyWords(p + w)));
                const __m128i horizontal =
                        _mm_and_si128(far(centre, loadAnyWords(p - 1)), far(centre, loadAnyWords(p + 1)));
                storeAnyWords(destination + y * w + at,
                              select16(_mm_or_si128(vertical, horizontal), invalid, centre));
            };
            x = innerBlocks(w, block);
        }
        for (; x < w; ++x)
            destination[y * w + x] = flyingPixel(map, x, y, far, invalidValue);
    }
}

void removeFlyingPixelBlocks(const std::int16_t* source, std::int16_t* destination, int width, int height,
                             std::int32_t delta, std::int16_t invalidValue, unsigned blockSize)
{
    if (width <= 0 || height <= 0)
        return;
    const std::ptrdiff_t w = width;
    const std::ptrdiff_t h = height;
    // Every pixel that no removed block covers is a copy, which also covers rows and columns that a size
    // not a multiple of the block size leaves outside the bands.
    std::memcpy(destination, source, static_cast<std::size_t>(w * h) * sizeof(std::int16_t));
    const std::ptrdiff_t e = blockSize;
    if (e == 0 || e > w || e > h)
        return;
    const MapView map{source, w, h};
    const FarTest far(delta);
    for (std::ptrdiff_t y = e; y < h - e; y += e) {
        for (std::ptrdiff_t x = e; x < w - e; x += e) {
            const std::int32_t b = map.at(x, y);
            const bool horizontal = far(b, map.at(x - e, y)) && far(b, map.at(x + e, y));
            const bool vertical = far(b, map.at(x, y - e)) && far(b, map.at(x, y + e));
            if (!horizontal && !vertical)
                continue;
            for (std::ptrdiff_t row = y; row < y + e; ++row)
                for (std::ptrdiff_t column = x; column < x + e; ++column)
                    destination[row * w + column] = invalidValue;
        }
    }
}

// ---- Pixel density ----

// One pixel by the rules of its place; neighbours outside the map count as good. limit is maxBadNeighbors
// for inner pixels and the edge limit for the border.
std::int16_t densityPixel(const MapView& map, std::ptrdiff_t x, std::ptrdiff_t y, int limit, int edgeLimit,
                          std::int16_t invalidFrom, std::int16_t replacement)
{
    const std::int32_t p = map.at(x, y);
    const bool edgeRow = y == 0 || y == map.height - 1;
    const bool edgeColumn = x == 0 || x == map.width - 1;
    if (edgeRow && edgeColumn)
        return static_cast<std::int16_t>(p);
    auto bad = [&](std::ptrdiff_t nx, std::ptrdiff_t ny) {
        return map.inside(nx, ny) && map.at(nx, ny) >= invalidFrom;
    };
    int count = 0;
    if (edgeRow) {
        if (p >= invalidFrom)
            return invalidFrom;
        const std::ptrdiff_t other = y == 0 ? 1 : y - 1;
        count = bad(x - 1, y) + bad(x + 1, y) + bad(x - 1, other) + bad(x, other) + bad(x + 1, other);
        return count >= edgeLimit ? replacement : static_cast<std::int16_t>(p);
    }
    if (edgeColumn) {
        const std::ptrdiff_t other = x == 0 ? 1 : x - 1;
        count = bad(x, y - 1) + bad(x, y + 1) + bad(other, y - 1) + bad(other, y) + bad(other, y + 1);
        return count >= edgeLimit ? replacement : static_cast<std::int16_t>(p);
    }
    if (p >= invalidFrom)
        return invalidFrom;
    for (std::ptrdiff_t dy = -1; dy <= 1; ++dy)
        for (std::ptrdiff_t dx = -1; dx <= 1; ++dx)
            count += (dx != 0 || dy != 0) && bad(x + dx, y + dy);
    return count >= limit ? replacement : static_cast<std::int16_t>(p);
}

void filterPixelDensity(const std::int16_t* source, std::int16_t* destination, int width, int height,
                        std::uint32_t maxBadNeighbors, std::int16_t invalidFrom, std::int16_t replacement)
{
    if (width <= 0 || height <= 0)
        return;
    const std::ptrdiff_t w = width;
    if (maxBadNeighbors > 8) {
        std::memcpy(destination, source, static_cast<std::size_t>(w * height) * sizeof(std::int16_t));
        return;
    }
    const int limit = static_cast<int>(maxBadNeighbors);
    const int edgeLimit = limit >= 3 ? limit - 3 : 0;
    const MapView map{source, w, height};
    const __m128i from = _mm_set1_epi16(invalidFrom);
    const __m128i replaced = _mm_set1_epi16(replacement);
    // The sum of the eight neighbours' masks is minus their count of bad values.
    const __m128i belowLimit = _mm_set1_epi16(static_cast<short>(-limit));
    const __m128i ones = _mm_set1_epi16(-1);
    auto badOf = [&](const std::int16_t* p) {
        return _mm_andnot_si128(_mm_cmplt_epi16(loadAnyWords(p), from), ones);
    };
    for (std::ptrdiff_t y = 0; y < map.height; ++y) {
        std::ptrdiff_t x = 0;
        if (y > 0 && y < map.height - 1) {
            destination[y * w] = densityPixel(map, 0, y, limit, edgeLimit, invalidFrom, replacement);
            auto block = [&](std::ptrdiff_t at) {
                const std::int16_t* p = source + y * w + at;
                const __m128i centre = loadAnyWords(p);
                __m128i negativeCount = _mm_add_epi16(badOf(p - 1), badOf(p + 1));
                for (const std::int16_t* row : {p - w, p + w})
                    negativeCount = _mm_add_epi16(
                            negativeCount,
                            _mm_add_epi16(_mm_add_epi16(badOf(row - 1), badOf(row)), badOf(row + 1)));
                const __m128i selfBad = _mm_andnot_si128(_mm_cmplt_epi16(centre, from), ones);
                const __m128i crowded = _mm_andnot_si128(_mm_cmpgt_epi16(negativeCount, belowLimit), ones);
                storeAnyWords(destination + y * w + at,
                              select16(selfBad, from, select16(crowded, replaced, centre)));
            };
            x = innerBlocks(w, block);
        }
        for (; x < w; ++x)
            destination[y * w + x] = densityPixel(map, x, y, limit, edgeLimit, invalidFrom, replacement);
    }
}

// ---- The edge-preserving smoother's scaling ----

// Each value shifted left by shift bits (16-bit) or, for a negative shift, right arithmetically by -shift
// bits, the removed code kept; pixelCount a multiple of 8.
void shiftValues(const std::int16_t* source, std::int16_t* destination, int pixelCount, int shift,
                 std::int16_t removed)
{
    const __m128i code = _mm_set1_epi16(removed);
    const __m128i left = _mm_cvtsi32_si128(shift > 0 ? shift : 0);
    const __m128i right = _mm_cvtsi32_si128(shift < 0 ? -shift : 0);
    for (std::ptrdiff_t i = 0; i < pixelCount; i += 8) {
        const __m128i v = loadAnyWords(source + i);
        const __m128i shifted = _mm_sra_epi16(_mm_sll_epi16(v, left), right);
        storeAnyWords(destination + i, select16(_mm_cmpeq_epi16(v, code), code, shifted));
    }
}

// ---- The edge-preserving smoother along the rows ----

// One strip of eight rows: each vector holds one column of the strip, so the recursion along the rows runs
// on eight rows at once. The forward results of the strip wait in the work space (two words a pixel); the
// backward walk combines them and writes the strip back row by row, times 4.
template <typename Recursion>
void smoothStrip(const RowSmoothing& rows, const Recursion& values, const Recursion& deltas, int y)
{
    const std::ptrdiff_t w = rows.width;
    const std::int16_t* source = rows.source + y * w;
    std::int16_t* destination = rows.destination + y * w;
    std::int16_t* forward = rows.forward;
    std::int16_t* forwardDeltas = rows.forwardDeltas;
    const __m128i g = _mm_set1_epi16(rows.threshold);
    const __m128i removed = _mm_set1_epi16(rows.removed);
    __m128i value = _mm_setzero_si128();
    __m128i delta = g;
    for (std::ptrdiff_t x = 0; x < w; x += 8) {
        __m128i block[8];
        for (int k = 0; k < 8; ++k)
            block[k] = loadAnyWords(source + k * w + x);
        EPAR1Vector::transpose8x8(block);
        int first = 0;
        if (x == 0) {
            value = block[0];
            delta = g;
            storeAnyWords(forward, value);
            storeAnyWords(forwardDeltas, delta);
            first = 1;
        }
        for (int k = first; k < 8; ++k) {
            const __m128i v = block[k];
            // The library's pass has its input as its value state, so the neighbour it tests is the
            // neighbour's forward result.
            const __m128i valid = _mm_and_si128(_mm_cmplt_epi16(v, g), _mm_cmplt_epi16(value, g));
            const __m128i change = magnitude16(_mm_sub_epi16(v, value));
            delta = select16(valid, deltas(change, delta), g);
            value = select16(valid, values(v, value), v);
            storeAnyWords(forward + 8 * (x + k), value);
            storeAnyWords(forwardDeltas + 8 * (x + k), delta);
        }
    }
    // Going back, the input of the recursion is the forward result, again because input and value state are
    // one map in the library's pass; the last column combines its forward result with itself.
    __m128i backward = _mm_setzero_si128();
    __m128i backwardDelta = g;
    for (std::ptrdiff_t x = w - 8; x >= 0; x -= 8) {
        __m128i block[8];
        int last = 7;
        if (x == w - 8) {
            backward = loadAnyWords(forward + 8 * (w - 1));
            backwardDelta = g;
            block[7] = EPAR1Vector::combine(backward, loadAnyWords(forwardDeltas + 8 * (w - 1)), backward, g);
            last = 6;
        }
        for (int k = last; k >= 0; --k) {
            const __m128i f = loadAnyWords(forward + 8 * (x + k));
            const __m128i fd = loadAnyWords(forwardDeltas + 8 * (x + k));
            const __m128i valid = _mm_and_si128(_mm_cmplt_epi16(f, g), _mm_cmplt_epi16(backward, g));
            const __m128i change = magnitude16(_mm_sub_epi16(f, backward));
            backwardDelta = select16(valid, deltas(change, backwardDelta), g);
            backward = select16(valid, values(f, backward), f);
            block[k] = EPAR1Vector::combine(f, fd, backward, backwardDelta);
        }
        EPAR1Vector::transpose8x8(block);
        for (int k = 0; k < 8; ++k) {
            const __m128i t = block[k];
            storeAnyWords(destination + k * w + x,
                          select16(_mm_cmpeq_epi16(t, removed), removed, _mm_slli_epi16(t, 2)));
        }
    }
}

bool smoothRowsEdgePreserving(const RowSmoothing& rows)
{
    if (rows.width <= 0 || rows.height <= 0 || rows.width % 8 != 0 || rows.height % 8 != 0)
        return false;
    if (rows.threshold < 0) {
        // The library passes such a map through unchanged.
        shiftValues(rows.source, rows.destination, rows.width * rows.height, 2, rows.removed);
        return true;
    }
    // The library's choice of recursion.
    const Ar1Coefficients& v = rows.values;
    const Ar1Coefficients& d = rows.deltas;
    const bool fits16 = EPAR1Vector::fitsSixteenBits(rows.threshold, v.shift, d.shift);
    for (int y = 0; y < rows.height; y += 8) {
        if (fits16)
            smoothStrip(rows, EPAR1Vector::WrappingRecursion(v.numNew, v.numPrev, v.shift),
                        EPAR1Vector::WrappingRecursion(d.numNew, d.numPrev, d.shift), y);
        else
            smoothStrip(rows, EPAR1Vector::FullRangeRecursion(v.numNew, v.numPrev, v.shift),
                        EPAR1Vector::FullRangeRecursion(d.numNew, d.numPrev, d.shift), y);
    }
    return true;
}

// ---- Shampoo smoothing's maps ----

// The scalar rule of one pixel, for the pixels near the end of the map that the vector steps leave.
inline void fillShampooPixel(const ShampooMaps& s, std::ptrdiff_t i)
{
    const std::ptrdiff_t n = s.pixelCount;
    const std::int16_t* m = s.phase;
    const auto valid = [](std::int16_t v) { return v <= 32000; };
    s.data[i] = static_cast<float>(m[i]) * s.scale;
    s.weight[i] = s.lambda;
    s.sigmaX[i] = i >= n - 2 || valid(m[i]) == valid(m[i + 1]) ? s.sigma : 0.0F;
    s.sigmaY[i] = i >= n - 1 - s.width || valid(m[i]) == valid(m[i + s.width]) ? s.sigma : 0.0F;
}

void fillShampooMaps(const ShampooMaps& s)
{
    const std::ptrdiff_t n = s.pixelCount;
    const std::ptrdiff_t w = s.width;
    const std::int16_t* m = s.phase;
    const Floats8 scale = splat8(s.scale);
    const Floats8 lambda = splat8(s.lambda);
    const Floats8 sigma = splat8(s.sigma);
    const Floats8 zero = splat8(0.0F);
    const __m128i validLimit = _mm_set1_epi16(32000);
    const auto invalid = [validLimit](__m128i v) { return _mm_cmpgt_epi16(v, validLimit); };
    // Eight pixels a step while both neighbours of every pixel of the step lie inside the map and before
    // the last pixels, which take the edge rule.
    std::ptrdiff_t i = 0;
    for (; i + 8 <= n - 1 - w && i + 8 <= n - 2; i += 8) {
        const __m128i v = loadAnyWords(m + i);
        const __m128i bad = invalid(v);
        const Floats8 changesRight = floatMask(_mm_xor_si128(bad, invalid(loadAnyWords(m + i + 1))));
        const Floats8 changesBelow = floatMask(_mm_xor_si128(bad, invalid(loadAnyWords(m + i + w))));
        store8(s.data + i, fromWords(v) * scale);
        store8(s.weight + i, lambda);
        store8(s.sigmaX + i, select8(changesRight, zero, sigma));
        store8(s.sigmaY + i, select8(changesBelow, zero, sigma));
    }
    for (; i < n; ++i)
        fillShampooPixel(s, i);
}

void shampooResultToPhase(const float* result, std::int16_t* phase, int pixelCount, float toPhase)
{
    const std::ptrdiff_t n = pixelCount;
    const Floats8 factor = splat8(toPhase);
    const Floats8 half = splat8(0.5F);
    std::ptrdiff_t i = 0;
    // The conversion gives 0x80000000 outside the 32-bit range and for not-a-number values, whose low 16
    // bits are the 0 that truncateToWord gives there.
    for (; i + 8 <= n; i += 8)
        storeAnyWords(phase + i, truncateToWords(load8(result + i) * factor + half));
    for (; i < n; ++i)
        phase[i] = truncateToWord(result[i] * toPhase + 0.5F);
}

// ---- Output stage ----

// What the output stage reads besides the phase map, splatted once a call.
struct OutputConstants
{
    explicit OutputConstants(const OutputCodes& codes)
        : n(codes.pixelCount)
        , lowConfidence(codes.lowConfidence)
        , saturated(codes.saturated)
        , markers(codes.markers)
        , rays(codes.rayPlanes)
        , range(splat8(codes.range))
    {}

    std::ptrdiff_t n;
    const std::int16_t* lowConfidence;
    const std::int16_t* saturated;
    const std::int16_t* markers;
    const float* rays;
    Floats8 range;
};

// The final codes of eight pixels from the interim form, and their vertices when asked for.
template <bool phaseWords, bool vertices>
[[gnu::always_inline]] inline FinalPixels codePixels(const OutputConstants& c, const std::int16_t* phase,
                                                     std::ptrdiff_t i)
{
    const __m128i v = loadWords(phase + i);
    const __m128i removed = _mm_cmpeq_epi16(v, _mm_set1_epi16(32001));
    const DecodedPixels d{{},
                          v,
                          _mm_or_si128(removed, loadWords(c.lowConfidence + i)),
                          loadWords(c.saturated + i),
                          loadWords(c.markers + i),
                          _mm_setzero_si128()};
    return finalPixels<phaseWords, vertices>(c.rays, c.n, c.range, i, d);
}

template <bool phaseWords, bool vertices>
void applyOutputCodesTo(const OutputConstants& c, std::int16_t* phase, float* vertexPlanes,
                        std::ptrdiff_t begin, std::ptrdiff_t end)
{
    for (std::ptrdiff_t i = begin; i < end; i += 8)
        storeFinal<vertices>(phase, vertexPlanes, c.n, i, codePixels<phaseWords, vertices>(c, phase, i));
}

// A call of Apply with the phase-word codes and the vertices as template arguments.
template <template <bool, bool> class Apply, typename... Arguments>
void withCodeChoice(bool phaseWords, bool vertices, Arguments&&... arguments)
{
    if (phaseWords && vertices)
        Apply<true, true>::run(arguments...);
    else if (phaseWords)
        Apply<true, false>::run(arguments...);
    else if (vertices)
        Apply<false, true>::run(arguments...);
    else
        Apply<false, false>::run(arguments...);
}

template <bool phaseWords, bool vertices>
struct ApplyOutputCodes
{
    static void run(const OutputConstants& c, std::int16_t* phase, float* vertexPlanes, int begin, int end)
    {
        applyOutputCodesTo<phaseWords, vertices>(c, phase, vertexPlanes, begin, end);
    }
};

void applyOutputCodes(const OutputCodes& codes, std::int16_t* phase, float* vertexPlanes, int begin, int end)
{
    withCodeChoice<ApplyOutputCodes>(codes.phaseWordCodes, vertexPlanes != nullptr, OutputConstants(codes),
                                     phase, vertexPlanes, begin, end);
}

// ---- Mirroring ----

template <typename T>
void mirrorRowScalar(T* row, std::ptrdiff_t w, bool negate)
{
    for (std::ptrdiff_t x = 0; x < w / 2; ++x) {
        const T left = row[x];
        row[x] = negate ? -row[w - 1 - x] : row[w - 1 - x];
        row[w - 1 - x] = negate ? -left : left;
    }
}

// Blocks of 8 words from both ends meet in the middle. Both blocks are loaded before either is stored, so
// blocks that overlap (a middle block reversed in place, or two sharing 4 words when the width is 12 past a
// multiple of 16) write every shared word with the same value. A width 4 past a multiple of 16 leaves 4
// middle words, reversed on their own.
void mirrorWordRow(std::int16_t* row, std::ptrdiff_t w)
{
    std::ptrdiff_t left = 0;
    std::ptrdiff_t right = w - 8;
    for (; left <= right; left += 8, right -= 8) {
        const __m128i a = loadAnyWords(row + left);
        const __m128i b = loadAnyWords(row + right);
        storeAnyWords(row + left, reverseWords(b));
        storeAnyWords(row + right, reverseWords(a));
    }
    if (right + 8 - left == 4) {
        auto* middle = reinterpret_cast<__m128i*>(row + left);
        _mm_storel_epi64(middle, _mm_shufflelo_epi16(_mm_loadl_epi64(middle), _MM_SHUFFLE(0, 1, 2, 3)));
    }
}

void mirrorFloatRow(float* row, std::ptrdiff_t w, bool negate)
{
    const __m128 sign = _mm_set1_ps(negate ? -0.0F : 0.0F);
    for (std::ptrdiff_t left = 0, right = w - 4; left <= right; left += 4, right -= 4) {
        const __m128 a = _mm_loadu_ps(row + left);
        const __m128 b = _mm_loadu_ps(row + right);
        _mm_storeu_ps(row + left, _mm_xor_ps(reverseFloats(b), sign));
        _mm_storeu_ps(row + right, _mm_xor_ps(reverseFloats(a), sign));
    }
}

// The codes of the rows begin ... end - 1 (whole rows of width pixels, a multiple of 8) mirrored as they are
// written: the blocks of 8 pixels from both ends of a row meet in the middle, each block's codes and vertices
// stored reversed in the place of the other (X negated), and the confidence map's blocks swapped likewise.
template <bool phaseWords, bool vertices>
struct ApplyMirroredCodes
{
    static void run(const OutputConstants& c, std::int16_t* confidence, std::int16_t* phase,
                    float* vertexPlanes, std::ptrdiff_t width, std::ptrdiff_t begin, std::ptrdiff_t end)
    {
        const std::ptrdiff_t n = c.n;
        const Floats8 sign = splat8(-0.0F);
        const auto store = [&](std::ptrdiff_t at, const FinalPixels& coded) {
            storeWords(phase + at, reverseWords(coded.phase));
            if constexpr (vertices) {
                store8(vertexPlanes + at, flipSigns(reverse8(coded.x), sign));
                store8(vertexPlanes + n + at, reverse8(coded.y));
                store8(vertexPlanes + 2 * n + at, reverse8(coded.z));
            }
        };
        for (std::ptrdiff_t row = begin; row < end; row += width) {
            for (std::ptrdiff_t left = row, right = row + width - 8; left <= right; left += 8, right -= 8) {
                const FinalPixels fromLeft = codePixels<phaseWords, vertices>(c, phase, left);
                const FinalPixels fromRight = codePixels<phaseWords, vertices>(c, phase, right);
                const __m128i leftConfidence = loadWords(confidence + left);
                const __m128i rightConfidence = loadWords(confidence + right);
                store(left, fromRight);
                store(right, fromLeft);
                storeWords(confidence + left, reverseWords(rightConfidence));
                storeWords(confidence + right, reverseWords(leftConfidence));
            }
        }
    }
};

void applyMirroredCodes(const OutputCodes& codes, std::int16_t* confidence, std::int16_t* phase,
                        float* vertexPlanes, int width, int begin, int end)
{
    withCodeChoice<ApplyMirroredCodes>(codes.phaseWordCodes, vertexPlanes != nullptr, OutputConstants(codes),
                                       confidence, phase, vertexPlanes, width, begin, end);
}

void mirrorRows(std::int16_t* confidence, std::int16_t* phase, float* vertexPlanes, int width, int height,
                int planeStride)
{
    if (width <= 0 || height <= 0)
        return;
    const std::ptrdiff_t w = width;
    const std::ptrdiff_t n = w * height;
    const std::ptrdiff_t stride = planeStride;
    // The vector rows need whole blocks of 4; any other width takes the plain loop.
    const bool blocks = w % 4 == 0;
    for (std::ptrdiff_t row = 0; row < n; row += w) {
        for (std::int16_t* map : {confidence, phase}) {
            if (blocks)
                mirrorWordRow(map + row, w);
            else
                mirrorRowScalar(map + row, w, false);
        }
        if (!vertexPlanes)
            continue;
        for (int plane = 0; plane < 3; ++plane) {
            float* values = vertexPlanes + plane * stride + row;
            if (blocks)
                mirrorFloatRow(values, w, plane == 0);
            else
                mirrorRowScalar(values, w, plane == 0);
        }
    }
}

} // namespace

const FilterKernels filterKernels = {
        removeFlyingPixels,   removeFlyingPixelBlocks,  filterPixelDensity,
        shiftValues,          smoothRowsEdgePreserving, fillShampooMaps,
        shampooResultToPhase, applyOutputCodes,         applyMirroredCodes,
        mirrorRows,
};

} // namespace Kestravion::Calc::KESTRAVION_SIMD_NAMESPACE
