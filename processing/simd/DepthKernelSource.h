// The per-pixel kernels of the depth processors, written once and compiled once per instruction-set level:
// a level file defines KESTRAVION_SIMD_LEVEL (0 SSE2, 1 SSSE3, 2 SSE4.1, 4 AVX) and KESTRAVION_SIMD_NAMESPACE
// and includes this file with its level's compiler flags.
//
// Everything here lives in the level's own namespace and uses nothing inline from another header except the
// compiler's intrinsics: a shared inline function compiled with one level's flags could otherwise be kept
// by the linker for every level, and AVX instructions would reach the SSE2 processor. All levels perform the
// same single-precision operations in the same order, so their results are identical bit for bit.
#if !defined(KESTRAVION_SIMD_LEVEL) || !defined(KESTRAVION_SIMD_NAMESPACE)
#error "a level file defines KESTRAVION_SIMD_LEVEL and KESTRAVION_SIMD_NAMESPACE"
#endif

#include "processing/simd/DepthKernels.h"

#include <immintrin.h>

#include <cstdint>

namespace Kestravion::Calc::KESTRAVION_SIMD_NAMESPACE {

namespace {

// ---- The per-level layer: what differs between the levels ----

constexpr bool s_hasSsse3 = KESTRAVION_SIMD_LEVEL >= 1;
constexpr bool s_hasSse41 = KESTRAVION_SIMD_LEVEL >= 2;

// Every mask is all ones or all zeros per lane, so the blend instructions give what AND, AND-NOT and OR give.
inline __m128i select16(__m128i mask, __m128i ifSet, __m128i ifClear)
{
    if constexpr (s_hasSse41)
        return _mm_blendv_epi8(ifClear, ifSet, mask);
    else
        return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, ifClear));
}

// Eight 32-bit lanes (two halves) to eight 16-bit lanes holding their low 16 bits.
inline __m128i packLow16(__m128i low, __m128i high)
{
    if constexpr (s_hasSse41) {
        const __m128i lowBits = _mm_set1_epi32(0xFFFF);
        return _mm_packus_epi32(_mm_and_si128(low, lowBits), _mm_and_si128(high, lowBits));
    } else {
        return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(low, 16), 16),
                               _mm_srai_epi32(_mm_slli_epi32(high, 16), 16));
    }
}

// Lanes 0-3 of eight 16-bit lanes, sign-extended to 32 bits.
inline __m128i widenLow(__m128i words)
{
    if constexpr (s_hasSse41)
        return _mm_cvtepi16_epi32(words);
    else
        return _mm_srai_epi32(_mm_unpacklo_epi16(words, words), 16);
}

inline __m128i widenHigh(__m128i words)
{
    if constexpr (s_hasSse41)
        return _mm_cvtepi16_epi32(_mm_unpackhi_epi64(words, words));
    else
        return _mm_srai_epi32(_mm_unpackhi_epi16(words, words), 16);
}

// The even words of a and then of b (or the odd ones).
inline __m128i evenWords(__m128i a, __m128i b)
{
    if constexpr (s_hasSsse3) {
        const __m128i order = _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15);
        return _mm_unpacklo_epi64(_mm_shuffle_epi8(a, order), _mm_shuffle_epi8(b, order));
    } else {
        return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a, 16), 16),
                               _mm_srai_epi32(_mm_slli_epi32(b, 16), 16));
    }
}

inline __m128i oddWords(__m128i a, __m128i b)
{
    if constexpr (s_hasSsse3) {
        const __m128i order = _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15);
        return _mm_unpackhi_epi64(_mm_shuffle_epi8(a, order), _mm_shuffle_epi8(b, order));
    } else {
        return _mm_packs_epi32(_mm_srai_epi32(a, 16), _mm_srai_epi32(b, 16));
    }
}

// Eight floats at a time: one 256-bit register with AVX, two 128-bit halves below it.
#if KESTRAVION_SIMD_LEVEL >= 4
struct Floats8
{
    __m256 v;
};
inline Floats8 load8(const float* p)
{
    return {_mm256_load_ps(p)};
}
inline void store8(float* p, Floats8 a)
{
    _mm256_store_ps(p, a.v);
}
inline Floats8 splat8(float value)
{
    return {_mm256_set1_ps(value)};
}
inline Floats8 operator+(Floats8 a, Floats8 b)
{
    return {_mm256_add_ps(a.v, b.v)};
}
inline Floats8 operator-(Floats8 a, Floats8 b)
{
    return {_mm256_sub_ps(a.v, b.v)};
}
inline Floats8 operator*(Floats8 a, Floats8 b)
{
    return {_mm256_mul_ps(a.v, b.v)};
}
inline Floats8 operator/(Floats8 a, Floats8 b)
{
    return {_mm256_div_ps(a.v, b.v)};
}
inline Floats8 lessThan(Floats8 a, Floats8 b)
{
    return {_mm256_cmp_ps(a.v, b.v, _CMP_LT_OQ)};
}
inline Floats8 greaterOrEqual(Floats8 a, Floats8 b)
{
    return {_mm256_cmp_ps(a.v, b.v, _CMP_GE_OQ)};
}
inline Floats8 unordered(Floats8 a, Floats8 b)
{
    return {_mm256_cmp_ps(a.v, b.v, _CMP_UNORD_Q)};
}
inline Floats8 operator|(Floats8 a, Floats8 b)
{
    return {_mm256_or_ps(a.v, b.v)};
}
// Logical operations rather than vblendvps: the compiler turns a blend of a compare's mask into branches
// lane by lane at this level.
inline Floats8 select8(Floats8 mask, Floats8 ifSet, Floats8 ifClear)
{
    return {_mm256_or_ps(_mm256_and_ps(mask.v, ifSet.v), _mm256_andnot_ps(mask.v, ifClear.v))};
}
inline Floats8 fromWords(__m128i words)
{
    const __m256i wide =
            _mm256_insertf128_si256(_mm256_castsi128_si256(widenLow(words)), widenHigh(words), 1);
    return {_mm256_cvtepi32_ps(wide)};
}
inline Floats8 fromInt32(__m128i low, __m128i high)
{
    return {_mm256_cvtepi32_ps(_mm256_insertf128_si256(_mm256_castsi128_si256(low), high, 1))};
}
// Truncation toward zero; out of range and NaN give 0x80000000, whose low 16 bits are 0.
inline __m128i truncateToWords(Floats8 a)
{
    const __m256i wide = _mm256_cvttps_epi32(a.v);
    return packLow16(_mm256_castsi256_si128(wide), _mm256_extractf128_si256(wide, 1));
}
// (u, v) pairs of eight pixels to 64 bytes of records.
inline void streamPairs(float* out, Floats8 u, Floats8 v)
{
    const __m256 low = _mm256_unpacklo_ps(u.v, v.v);
    const __m256 high = _mm256_unpackhi_ps(u.v, v.v);
    _mm256_stream_ps(out, _mm256_permute2f128_ps(low, high, 0x20));
    _mm256_stream_ps(out + 8, _mm256_permute2f128_ps(low, high, 0x31));
}
#else
struct Floats8
{
    __m128 low;
    __m128 high;
};
inline Floats8 load8(const float* p)
{
    return {_mm_load_ps(p), _mm_load_ps(p + 4)};
}
inline void store8(float* p, Floats8 a)
{
    _mm_store_ps(p, a.low);
    _mm_store_ps(p + 4, a.high);
}
inline Floats8 splat8(float value)
{
    return {_mm_set1_ps(value), _mm_set1_ps(value)};
}
inline Floats8 operator+(Floats8 a, Floats8 b)
{
    return {_mm_add_ps(a.low, b.low), _mm_add_ps(a.high, b.high)};
}
inline Floats8 operator-(Floats8 a, Floats8 b)
{
    return {_mm_sub_ps(a.low, b.low), _mm_sub_ps(a.high, b.high)};
}
inline Floats8 operator*(Floats8 a, Floats8 b)
{
    return {_mm_mul_ps(a.low, b.low), _mm_mul_ps(a.high, b.high)};
}
inline Floats8 operator/(Floats8 a, Floats8 b)
{
    return {_mm_div_ps(a.low, b.low), _mm_div_ps(a.high, b.high)};
}
inline Floats8 lessThan(Floats8 a, Floats8 b)
{
    return {_mm_cmplt_ps(a.low, b.low), _mm_cmplt_ps(a.high, b.high)};
}
inline Floats8 greaterOrEqual(Floats8 a, Floats8 b)
{
    return {_mm_cmpge_ps(a.low, b.low), _mm_cmpge_ps(a.high, b.high)};
}
inline Floats8 unordered(Floats8 a, Floats8 b)
{
    return {_mm_cmpunord_ps(a.low, b.low), _mm_cmpunord_ps(a.high, b.high)};
}
inline Floats8 operator|(Floats8 a, Floats8 b)
{
    return {_mm_or_ps(a.low, b.low), _mm_or_ps(a.high, b.high)};
}
inline __m128 select4(__m128 mask, __m128 ifSet, __m128 ifClear)
{
    if constexpr (s_hasSse41)
        return _mm_blendv_ps(ifClear, ifSet, mask);
    else
        return _mm_or_ps(_mm_and_ps(mask, ifSet), _mm_andnot_ps(mask, ifClear));
}
inline Floats8 select8(Floats8 mask, Floats8 ifSet, Floats8 ifClear)
{
    return {select4(mask.low, ifSet.low, ifClear.low), select4(mask.high, ifSet.high, ifClear.high)};
}
inline Floats8 fromWords(__m128i words)
{
    return {_mm_cvtepi32_ps(widenLow(words)), _mm_cvtepi32_ps(widenHigh(words))};
}
inline Floats8 fromInt32(__m128i low, __m128i high)
{
    return {_mm_cvtepi32_ps(low), _mm_cvtepi32_ps(high)};
}
inline __m128i truncateToWords(Floats8 a)
{
    return packLow16(_mm_cvttps_epi32(a.low), _mm_cvttps_epi32(a.high));
}
inline void streamPairs(float* out, Floats8 u, Floats8 v)
{
    _mm_stream_ps(out, _mm_unpacklo_ps(u.low, v.low));
    _mm_stream_ps(out + 4, _mm_unpackhi_ps(u.low, v.low));
    _mm_stream_ps(out + 8, _mm_unpacklo_ps(u.high, v.high));
    _mm_stream_ps(out + 12, _mm_unpackhi_ps(u.high, v.high));
}
#endif

inline __m128i loadWords(const void* p)
{
    return _mm_load_si128(static_cast<const __m128i*>(p));
}
inline void storeWords(void* p, __m128i words)
{
    _mm_store_si128(static_cast<__m128i*>(p), words);
}
inline void streamWords(void* p, __m128i words)
{
    _mm_stream_si128(static_cast<__m128i*>(p), words);
}

// The scalar twin of truncateToWords, for the kernels that work lane by lane.
inline std::int16_t truncateToWord(float value)
{
    if (!(value > -2147483648.0F && value < 2147483648.0F))
        return 0;
    return static_cast<std::int16_t>(
            static_cast<std::uint16_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(value))));
}

inline std::int16_t wrapWord(std::int32_t value)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(value)));
}

// ---- The kernels ----

void extractUpperNibbles(const std::uint16_t* raw, std::uint16_t* out, int pixelCount, bool twoBlocks)
{
    const int inputStep = twoBlocks ? 16 : 8;
    for (int i = 0; i < pixelCount; i += 8, raw += inputStep)
        streamWords(out + i, _mm_srli_epi16(loadWords(raw), 12));
    _mm_sfence();
}

void extractMetadataBits(const std::int16_t* raw, std::uint8_t* out, int wordOffset, unsigned count)
{
    const std::int16_t* words = raw + 2 * static_cast<std::ptrdiff_t>(wordOffset);
    for (unsigned k = 0; k < count; ++k) {
        const __m128i group = _mm_loadu_si128(
                reinterpret_cast<const __m128i*>(words + 16 * static_cast<std::ptrdiff_t>(k)));
        out[k] = static_cast<std::uint8_t>(_mm_movemask_epi8(_mm_packs_epi16(group, group)) & 0xFF);
    }
}

void decodePhaseConfidenceFrame(const PhaseDecodeSettings& settings, const std::uint16_t* raw,
                                std::int16_t* confidence, std::int16_t* phase)
{
    const __m128i saturationBit = _mm_set1_epi16(0x2000);
    const __m128i aliasedWord = _mm_set1_epi16(static_cast<short>(0x8003));
    const __m128i confidenceBits = _mm_set1_epi16(0x1FFF);
    const __m128i phaseBits = _mm_set1_epi16(0x3FFF);
    const __m128i threshold = _mm_set1_epi16(settings.confidenceThreshold);
    const __m128i offset = _mm_set1_epi16(settings.phaseOffset);
    const __m128i halfTurn = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i zero = _mm_setzero_si128();
    const __m128i saturatedCode = _mm_set1_epi16(-32766);
    const __m128i lowCode = _mm_set1_epi16(-32767);
    const __m128i aliasedCode = _mm_set1_epi16(-32765);
    for (int i = 0; i < settings.pixelCount; i += 8, raw += 16) {
        const __m128i c = loadWords(raw);
        const __m128i p = loadWords(raw + 8);
        const __m128i saturated = _mm_cmpeq_epi16(_mm_and_si128(c, saturationBit), saturationBit);
        const __m128i aliased = _mm_cmpeq_epi16(p, aliasedWord);
        const __m128i a = _mm_and_si128(c, confidenceBits);
        const __m128i low = _mm_cmplt_epi16(a, threshold);
        storeWords(confidence + i, _mm_andnot_si128(_mm_or_si128(saturated, aliased), a));
        __m128i phi = _mm_slli_epi16(_mm_and_si128(p, phaseBits), 1);
        phi = _mm_add_epi16(_mm_sub_epi16(phi, offset), loadWords(settings.gradientTable + i));
        phi = _mm_add_epi16(phi, _mm_and_si128(_mm_cmplt_epi16(phi, zero), halfTurn));
        __m128i result = select16(aliased, aliasedCode, phi);
        result = select16(low, lowCode, result);
        storeWords(phase + i, select16(saturated, saturatedCode, result));
    }
}

void deinterleaveBlocks(const std::int16_t* source, std::int16_t* destination, int pixelCount)
{
    for (int block = 0; block < pixelCount / 8; ++block) {
        const __m128i a = loadWords(source + 16 * block);
        const __m128i b = loadWords(source + 16 * block + 8);
        streamWords(destination + 16 * block, evenWords(a, b));
        streamWords(destination + 16 * block + 8, oddWords(a, b));
    }
    _mm_sfence();
}

void computeIQ(const std::int16_t* accumulators, std::int16_t* iq, int pixelCount)
{
    const std::ptrdiff_t n = pixelCount;
    const __m128i frozenWord = _mm_set1_epi16(0x7FFF);
    for (std::ptrdiff_t i = 0; i + 8 <= n; i += 8) {
        const __m128i a0 = loadWords(accumulators + i);
        const __m128i a1 = loadWords(accumulators + n + i);
        const __m128i a2 = loadWords(accumulators + 2 * n + i);
        const __m128i a3 = loadWords(accumulators + 3 * n + i);
        const __m128i frozen =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(a0, frozenWord), _mm_cmpeq_epi16(a1, frozenWord)),
                             _mm_or_si128(_mm_cmpeq_epi16(a2, frozenWord), _mm_cmpeq_epi16(a3, frozenWord)));
        const __m128i i0 = _mm_sub_epi16(a0, a2);
        const __m128i q0 = _mm_sub_epi16(a1, a3);
        streamWords(iq + i, select16(frozen, frozenWord, _mm_add_epi16(i0, i0)));
        streamWords(iq + n + i, select16(frozen, frozenWord, _mm_add_epi16(q0, q0)));
    }
    _mm_sfence();
}

void computeFPVertexPlanes(const std::int16_t* phase, float* planes, const float* rayPlanes, int pixelCount,
                           float range)
{
    const std::ptrdiff_t n = pixelCount;
    const Floats8 f = splat8(range);
    const Floats8 zero = splat8(0.0F);
    const Floats8 codeBase = splat8(-32768.0F);
    for (std::ptrdiff_t i = 0; i < n; i += 8) {
        const Floats8 v = fromWords(loadWords(phase + i));
        const Floats8 invalid = lessThan(v, zero);
        const Floats8 e = f * v;
        store8(planes + i, select8(invalid, zero, e * load8(rayPlanes + i)));
        store8(planes + n + i, select8(invalid, zero, e * load8(rayPlanes + n + i)));
        store8(planes + 2 * n + i, select8(invalid, codeBase - v, e * load8(rayPlanes + 2 * n + i)));
    }
}

void computeDepthMap(const std::int16_t* phase, std::int16_t* depth, const float* rayZ, int pixelCount,
                     float range)
{
    const Floats8 k = splat8(1000.0F * range);
    const Floats8 zero = splat8(0.0F);
    // v + 64768 is exact in single precision for every negative code, so the invalid branch can be
    // truncated with the valid one.
    const Floats8 codeShift = splat8(64768.0F);
    for (int i = 0; i < pixelCount; i += 8) {
        const Floats8 v = fromWords(loadWords(phase + i));
        const Floats8 value = select8(lessThan(v, zero), v + codeShift, (load8(rayZ + i) * v) * k);
        storeWords(depth + i, truncateToWords(value));
    }
}

void convertVerticesToMillimetres(const float* planes, std::int16_t* out, int pixelCount)
{
    const std::ptrdiff_t n = pixelCount;
    const Floats8 thousand = splat8(1000.0F);
    const __m128i zero = _mm_setzero_si128();
    const __m128i codeBase = _mm_set1_epi16(32000);
    for (std::ptrdiff_t i = 0; i < n; i += 8) {
        const Floats8 zMetres = load8(planes + 2 * n + i);
        const __m128i x = truncateToWords(thousand * load8(planes + i));
        const __m128i y = truncateToWords(thousand * load8(planes + n + i));
        const __m128i z = truncateToWords(thousand * zMetres);
        const __m128i r = truncateToWords(zMetres);
        const __m128i invalid = _mm_cmplt_epi16(z, zero);
        storeWords(out + i, _mm_andnot_si128(invalid, x));
        storeWords(out + n + i, _mm_andnot_si128(invalid, y));
        storeWords(out + 2 * n + i, select16(invalid, _mm_sub_epi16(codeBase, r), z));
    }
}

void interleaveVertices(const std::int16_t* planes, std::int16_t* out, int pixelCount)
{
    const std::ptrdiff_t n = pixelCount;
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        out[3 * i] = planes[i];
        out[3 * i + 1] = planes[n + i];
        out[3 * i + 2] = planes[2 * n + i];
    }
}

void interleaveFPVertices(const float* planes, float* out, int pixelCount)
{
    const std::ptrdiff_t n = pixelCount;
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        out[3 * i] = planes[i];
        out[3 * i + 1] = planes[n + i];
        out[3 * i + 2] = planes[2 * n + i];
    }
}

void computeUVMap(const float* zPlane, const float* colorRayPlanes, float* out, int pixelCount,
                  const ColorProjection& c)
{
    const std::ptrdiff_t n = pixelCount;
    const Floats8 zero = splat8(0.0F);
    const Floats8 one = splat8(1.0F);
    const Floats8 two = splat8(2.0F);
    const Floats8 invalidValue = splat8(-3.4028235e38F);
    const Floats8 t1 = splat8(c.t1), t2 = splat8(c.t2), t3 = splat8(c.t3);
    const Floats8 k1 = splat8(c.k1), k2 = splat8(c.k2), k3 = splat8(c.k3);
    const Floats8 p1 = splat8(c.p1), p2 = splat8(c.p2);
    const Floats8 fx = splat8(c.fx), fy = splat8(c.fy), cx = splat8(c.cx), cy = splat8(c.cy);
    const Floats8 a = splat8(c.a), b = splat8(c.b);
    for (std::ptrdiff_t i = 0; i < n; i += 8) {
        const Floats8 z = load8(zPlane + i);
        const Floats8 xc = t1 + load8(colorRayPlanes + i) * z;
        const Floats8 yc = t2 + load8(colorRayPlanes + n + i) * z;
        const Floats8 zc = t3 + load8(colorRayPlanes + 2 * n + i) * z;
        // An exactly rounded division, never the hardware's reciprocal estimate: the same bits on every
        // processor.
        const Floats8 q = one / zc;
        const Floats8 x = xc * q;
        const Floats8 y = yc * q;
        const Floats8 r2 = x * x + y * y;
        const Floats8 radial = ((k3 * r2 + k2) * r2 + k1) * r2 + one;
        const Floats8 s = two * x * y;
        const Floats8 xd = x * radial + p1 * s + p2 * (two * x * x + r2);
        const Floats8 yd = y * radial + p2 * s + p1 * (two * y * y + r2);
        const Floats8 u = (fx * xd + cx) * a;
        const Floats8 v = (fy * yd + cy) * b;
        // A u or v that is not a number is no position in the colour image either.
        const Floats8 invalid = lessThan(z, zero) | lessThan(u, zero) | lessThan(v, zero) |
                                greaterOrEqual(u, one) | greaterOrEqual(v, one) | unordered(u, v);
        streamPairs(out + 2 * i, select8(invalid, invalidValue, u), select8(invalid, invalidValue, v));
    }
    _mm_sfence();
}

void smoothPhaseMap(const PhaseSmoothing& smoothing, std::int16_t* phase)
{
    const std::ptrdiff_t w = smoothing.width;
    const std::ptrdiff_t h = smoothing.height;
    const std::ptrdiff_t n = smoothing.pixelCount;
    const std::int32_t s = smoothing.scale;
    const std::int32_t threshold = static_cast<std::int32_t>(32767U / static_cast<std::uint32_t>(s) + 1U);
    std::int16_t* weights = smoothing.weights;
    std::int32_t* products = smoothing.products;
    const std::ptrdiff_t entries = n + 3 * w + 16;
    for (std::ptrdiff_t e = 0; e < entries; ++e) {
        weights[e] = 0;
        products[e] = 0;
    }
    // Pixel p is entry p + 2w + 8: the rows -2 and -1 read as zeros.
    const std::ptrdiff_t bias = 2 * w + 8;
    const Floats8 scale1024 = splat8(1024.0F);
    const Floats8 eighth = splat8(0.125F);
    const __m128i factor = _mm_set1_epi16(static_cast<short>(s));
    // The rows 1 ... h - 2 in blocks of 8 (w is a multiple of 8): the index of each pixel's weight.
    for (std::ptrdiff_t p = w; p < n - w; p += 8) {
        const __m128i centre = loadWords(phase + p);
        const __m128i dx = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(phase + p - 1)),
                                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(phase + p + 1)));
        const __m128i dy = _mm_sub_epi16(loadWords(phase + p - w), loadWords(phase + p + w));
        // dx * dx + dy * dy per pixel in 32 bits, wrapping at 2^31 as the multiply-add does.
        const __m128i squaresLow = _mm_madd_epi16(_mm_unpacklo_epi16(dx, dy), _mm_unpacklo_epi16(dx, dy));
        const __m128i squaresHigh = _mm_madd_epi16(_mm_unpackhi_epi16(dx, dy), _mm_unpackhi_epi16(dx, dy));
        const Floats8 spread = fromInt32(_mm_srai_epi32(squaresLow, 9), _mm_srai_epi32(squaresHigh, 9));
        // centre * s in 32 bits from the 16-bit halves of the products.
        const __m128i productLow = _mm_mullo_epi16(centre, factor);
        const __m128i productHigh = _mm_mulhi_epi16(centre, factor);
        const Floats8 span = fromInt32(_mm_srai_epi32(_mm_unpacklo_epi16(productLow, productHigh), 15),
                                       _mm_srai_epi32(_mm_unpackhi_epi16(productLow, productHigh), 15));
        alignas(16) std::int16_t ratio[8];
        storeWords(ratio, truncateToWords(spread * scale1024 / (eighth * span * span + spread)));
        for (std::ptrdiff_t lane = 0; lane < 8; ++lane) {
            const std::ptrdiff_t q = p + lane;
            const std::int32_t c = phase[q];
            int index = 1025;
            if (c >= threshold && phase[q - 1] >= 0 && phase[q + 1] >= 0 && phase[q - w] >= 0 &&
                phase[q + w] >= 0)
                index = ratio[lane] < 0 ? 0 : (ratio[lane] > 1024 ? 1024 : ratio[lane]);
            const std::int16_t weight = smoothing.acosTable[index];
            weights[q + bias] = weight;
            products[q + bias] = weight * c;
        }
    }
    for (std::ptrdiff_t r = 0; r <= n; r += w) {
        weights[r - 1 + bias] = 0;
        products[r - 1 + bias] = 0;
        weights[r + bias] = 0;
        products[r + bias] = 0;
    }
    // Running 3 x 3 sums down each block of 8 columns: the column sums of the block and its two neighbour
    // columns over rows y - 1 ... y + 1, one row added and one dropped per step. Sums wrap as the 16-bit and
    // 32-bit lanes do.
    for (std::ptrdiff_t x0 = 0; x0 < w; x0 += 8) {
        std::uint16_t columnWeights[10] = {};
        std::uint32_t columnProducts[10] = {};
        auto addRow = [&](std::ptrdiff_t row, int sign) {
            const std::ptrdiff_t base = row * w + x0 - 1 + bias;
            for (int j = 0; j < 10; ++j) {
                const auto weight = static_cast<std::uint16_t>(weights[base + j]);
                const auto product = static_cast<std::uint32_t>(products[base + j]);
                columnWeights[j] = static_cast<std::uint16_t>(sign > 0 ? columnWeights[j] + weight
                                                                       : columnWeights[j] - weight);
                columnProducts[j] = sign > 0 ? columnProducts[j] + product : columnProducts[j] - product;
            }
        };
        addRow(-1, 1);
        addRow(0, 1);
        for (std::ptrdiff_t y = 0; y < h; ++y) {
            addRow(y + 1, 1);
            if (y >= 1)
                addRow(y - 2, -1);
            for (int j = 0; j < 8 && x0 + j < w; ++j) {
                const std::ptrdiff_t p = y * w + x0 + j;
                const auto sumOfWeights = static_cast<std::int16_t>(static_cast<std::uint16_t>(
                        columnWeights[j] + columnWeights[j + 1] + columnWeights[j + 2]));
                const auto productSum = static_cast<std::int32_t>(columnProducts[j] + columnProducts[j + 1] +
                                                                  columnProducts[j + 2]);
                if (phase[p] < 0 || sumOfWeights == 0)
                    continue;
                phase[p] = truncateToWord(static_cast<float>(productSum) / static_cast<float>(sumOfWeights));
            }
        }
    }
}

#include "processing/simd/DepthDecodeSource.h"

} // namespace

const DepthKernels kernels = {
        extractUpperNibbles,
        extractMetadataBits,
        decodePhaseConfidenceFrame,
        deinterleaveBlocks,
        computeIQ,
        computeFPVertexPlanes,
        computeDepthMap,
        convertVerticesToMillimetres,
        interleaveVertices,
        interleaveFPVertices,
        computeUVMap,
        smoothPhaseMap,
        decodeRawFrame,
};

} // namespace Kestravion::Calc::KESTRAVION_SIMD_NAMESPACE
