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

#include <cstddef>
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
// Not a < b: a >= b, or either is not a number.
inline Floats8 notLessThan(Floats8 a, Floats8 b)
{
    return {_mm256_cmp_ps(a.v, b.v, _CMP_NLT_UQ)};
}
inline Floats8 operator&(Floats8 a, Floats8 b)
{
    return {_mm256_and_ps(a.v, b.v)};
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
inline Floats8 notLessThan(Floats8 a, Floats8 b)
{
    return {_mm_cmpnlt_ps(a.low, b.low), _mm_cmpnlt_ps(a.high, b.high)};
}
inline Floats8 operator&(Floats8 a, Floats8 b)
{
    return {_mm_and_ps(a.low, b.low), _mm_and_ps(a.high, b.high)};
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

// Millimetre words of eight pixels: an invalid pixel (negative Z code) becomes (0, 0, 32000 - code).
struct MillimetreWords
{
    __m128i x, y, z;
};

[[gnu::always_inline]] inline MillimetreWords toMillimetres8(Floats8 x, Floats8 y, Floats8 zMetres)
{
    const Floats8 thousand = splat8(1000.0F);
    const __m128i xWords = truncateToWords(thousand * x);
    const __m128i yWords = truncateToWords(thousand * y);
    const __m128i z = truncateToWords(thousand * zMetres);
    const __m128i r = truncateToWords(zMetres);
    const __m128i invalid = _mm_cmplt_epi16(z, _mm_setzero_si128());
    return {_mm_andnot_si128(invalid, xWords), _mm_andnot_si128(invalid, yWords),
            select16(invalid, _mm_sub_epi16(_mm_set1_epi16(32000), r), z)};
}

void convertVerticesToMillimetres(const float* planes, std::int16_t* out, int pixelCount)
{
    const std::ptrdiff_t n = pixelCount;
    for (std::ptrdiff_t i = 0; i < n; i += 8) {
        const MillimetreWords m =
                toMillimetres8(load8(planes + i), load8(planes + n + i), load8(planes + 2 * n + i));
        storeWords(out + i, m.x);
        storeWords(out + n + i, m.y);
        storeWords(out + 2 * n + i, m.z);
    }
}

// The byte order that puts word lanes of one plane at their places among the records of three words: vector
// k of the records (words 8k ... 8k + 7) takes from plane `plane` the words whose record field is that plane.
struct RecordOrder
{
    alignas(16) std::int8_t bytes[16];
};

constexpr RecordOrder recordOrder(int vector, int plane)
{
    RecordOrder order{};
    for (int lane = 0; lane < 8; ++lane) {
        const int word = 8 * vector + lane;
        const bool ours = word % 3 == plane;
        order.bytes[2 * lane] = static_cast<std::int8_t>(ours ? 2 * (word / 3) : -128);
        order.bytes[2 * lane + 1] = static_cast<std::int8_t>(ours ? 2 * (word / 3) + 1 : -128);
    }
    return order;
}

constexpr RecordOrder s_recordOrders[3][3] = {
        {recordOrder(0, 0), recordOrder(0, 1), recordOrder(0, 2)},
        {recordOrder(1, 0), recordOrder(1, 1), recordOrder(1, 2)},
        {recordOrder(2, 0), recordOrder(2, 1), recordOrder(2, 2)},
};

// The records a walk writes go out with streaming stores when `stream` is set (the record map is 16-byte
// aligned): whole cache lines that nothing reads back, whose old contents need not be fetched first.
template <bool stream>
inline void storeRecordFloats(float* p, __m128 values)
{
    if constexpr (stream)
        _mm_stream_ps(p, values);
    else
        _mm_storeu_ps(p, values);
}

template <bool stream>
inline void storeRecordWords(std::int16_t* p, __m128i words)
{
    if constexpr (stream)
        _mm_stream_si128(reinterpret_cast<__m128i*>(p), words);
    else
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), words);
}

// Eight (x, y, z) word records, 48 bytes from out. Below SSSE3 each record goes out as one 8-byte store
// whose fourth word the next record overwrites (never streamed); the last record of a map is written by its
// three words, so nothing lands past the map.
template <bool stream = false>
[[gnu::always_inline]] inline void storeWordRecords(std::int16_t* out, __m128i x, __m128i y, __m128i z,
                                                    bool lastOfMap)
{
    if constexpr (s_hasSsse3) {
        for (int k = 0; k < 3; ++k) {
            const auto order = [k](int plane) {
                return _mm_load_si128(reinterpret_cast<const __m128i*>(s_recordOrders[k][plane].bytes));
            };
            const __m128i words =
                    _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(x, order(0)), _mm_shuffle_epi8(y, order(1))),
                                 _mm_shuffle_epi8(z, order(2)));
            storeRecordWords<stream>(out + 8 * k, words);
        }
    } else {
        const __m128i xyLow = _mm_unpacklo_epi16(x, y);
        const __m128i xyHigh = _mm_unpackhi_epi16(x, y);
        const __m128i zLow = _mm_unpacklo_epi16(z, z);
        const __m128i zHigh = _mm_unpackhi_epi16(z, z);
        const __m128i records[4] = {_mm_unpacklo_epi32(xyLow, zLow), _mm_unpackhi_epi32(xyLow, zLow),
                                    _mm_unpacklo_epi32(xyHigh, zHigh), _mm_unpackhi_epi32(xyHigh, zHigh)};
        for (int k = 0; k < 4; ++k) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 6 * k), records[k]);
            if (k < 3 || !lastOfMap)
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 6 * k + 3),
                                 _mm_unpackhi_epi64(records[k], records[k]));
        }
        if (lastOfMap) {
            const __m128i last = _mm_unpackhi_epi64(records[3], records[3]);
            _mm_storeu_si32(out + 21, last);
            out[23] = static_cast<std::int16_t>(_mm_extract_epi16(last, 2));
        }
    }
}

// Four (x, y, z) float records, 48 bytes from out.
template <bool stream = false>
[[gnu::always_inline]] inline void storeFloatRecords(float* out, __m128 x, __m128 y, __m128 z)
{
    const __m128 xy01 = _mm_unpacklo_ps(x, y);
    const __m128 xy23 = _mm_unpackhi_ps(x, y);
    const __m128 zx01 = _mm_shuffle_ps(z, x, _MM_SHUFFLE(1, 1, 0, 0));
    const __m128 yz1 = _mm_shuffle_ps(y, z, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128 zx23 = _mm_shuffle_ps(z, x, _MM_SHUFFLE(3, 3, 2, 2));
    const __m128 yz3 = _mm_shuffle_ps(y, z, _MM_SHUFFLE(3, 3, 3, 3));
    storeRecordFloats<stream>(out, _mm_shuffle_ps(xy01, zx01, _MM_SHUFFLE(2, 0, 1, 0)));
    storeRecordFloats<stream>(out + 4, _mm_shuffle_ps(yz1, xy23, _MM_SHUFFLE(1, 0, 2, 0)));
    storeRecordFloats<stream>(out + 8, _mm_shuffle_ps(zx23, yz3, _MM_SHUFFLE(2, 0, 2, 0)));
}

// The alignment of a float record map that the walk streams its records into.
constexpr std::uintptr_t s_streamedFloatRecordAlignment = KESTRAVION_SIMD_LEVEL >= 4 ? 32 : 16;

// Eight float records from eight-lane planes, 96 bytes from out; streamed, out is on a boundary of
// s_streamedFloatRecordAlignment.
template <bool stream>
[[gnu::always_inline]] inline void storeFloatRecords8(float* out, Floats8 x, Floats8 y, Floats8 z)
{
#if KESTRAVION_SIMD_LEVEL >= 4
    // The four-record shuffles of storeFloatRecords in both halves at once: pixels 0-3 in the low halves,
    // 4-7 in the high ones; the halves then go out in record order.
    const __m256 xy01 = _mm256_unpacklo_ps(x.v, y.v);
    const __m256 xy23 = _mm256_unpackhi_ps(x.v, y.v);
    const __m256 zx01 = _mm256_shuffle_ps(z.v, x.v, _MM_SHUFFLE(1, 1, 0, 0));
    const __m256 yz1 = _mm256_shuffle_ps(y.v, z.v, _MM_SHUFFLE(1, 1, 1, 1));
    const __m256 zx23 = _mm256_shuffle_ps(z.v, x.v, _MM_SHUFFLE(3, 3, 2, 2));
    const __m256 yz3 = _mm256_shuffle_ps(y.v, z.v, _MM_SHUFFLE(3, 3, 3, 3));
    const __m256 first = _mm256_shuffle_ps(xy01, zx01, _MM_SHUFFLE(2, 0, 1, 0));
    const __m256 second = _mm256_shuffle_ps(yz1, xy23, _MM_SHUFFLE(1, 0, 2, 0));
    const __m256 third = _mm256_shuffle_ps(zx23, yz3, _MM_SHUFFLE(2, 0, 2, 0));
    const __m256 records[3] = {_mm256_permute2f128_ps(first, second, 0x20),
                               _mm256_permute2f128_ps(third, first, 0x30),
                               _mm256_permute2f128_ps(second, third, 0x31)};
    for (int k = 0; k < 3; ++k) {
        if constexpr (stream)
            _mm256_stream_ps(out + 8 * k, records[k]);
        else
            _mm256_storeu_ps(out + 8 * k, records[k]);
    }
#else
    storeFloatRecords<stream>(out, x.low, y.low, z.low);
    storeFloatRecords<stream>(out + 12, x.high, y.high, z.high);
#endif
}

// a with the sign bits of signs flipped.
inline Floats8 flipSigns(Floats8 a, Floats8 signs)
{
#if KESTRAVION_SIMD_LEVEL >= 4
    return {_mm256_xor_ps(a.v, signs.v)};
#else
    return {_mm_xor_ps(a.low, signs.low), _mm_xor_ps(a.high, signs.high)};
#endif
}

// Eight words, four floats and eight floats in the other order.
inline __m128i reverseWords(__m128i words)
{
    if constexpr (s_hasSsse3)
        return _mm_shuffle_epi8(words, _mm_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1));
    const __m128i halves = _mm_shuffle_epi32(words, _MM_SHUFFLE(1, 0, 3, 2));
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(halves, _MM_SHUFFLE(0, 1, 2, 3)), _MM_SHUFFLE(0, 1, 2, 3));
}

inline __m128 reverseFloats(__m128 values)
{
    return _mm_shuffle_ps(values, values, _MM_SHUFFLE(0, 1, 2, 3));
}

inline Floats8 reverse8(Floats8 a)
{
#if KESTRAVION_SIMD_LEVEL >= 4
    return {_mm256_permute_ps(_mm256_permute2f128_ps(a.v, a.v, 1), _MM_SHUFFLE(0, 1, 2, 3))};
#else
    return {reverseFloats(a.high), reverseFloats(a.low)};
#endif
}

void interleaveVertices(const std::int16_t* planes, std::int16_t* out, int pixelCount)
{
    const std::ptrdiff_t n = pixelCount;
    for (std::ptrdiff_t i = 0; i < n; i += 8)
        storeWordRecords(out + 3 * i, loadWords(planes + i), loadWords(planes + n + i),
                         loadWords(planes + 2 * n + i), i + 8 == n);
}

void interleaveFPVertices(const float* planes, float* out, int pixelCount)
{
    const std::ptrdiff_t n = pixelCount;
    for (std::ptrdiff_t i = 0; i < n; i += 4)
        storeFloatRecords(out + 3 * i, _mm_load_ps(planes + i), _mm_load_ps(planes + n + i),
                          _mm_load_ps(planes + 2 * n + i));
}

// The colour camera's projection, splatted once for a walk.
struct ColorProjection8
{
    Floats8 t1, t2, t3, k1, k2, k3, p1, p2, fx, fy, cx, cy, a, b;
};

inline ColorProjection8 splatProjection(const ColorProjection& c)
{
    return {splat8(c.t1), splat8(c.t2), splat8(c.t3), splat8(c.k1), splat8(c.k2), splat8(c.k3), splat8(c.p1),
            splat8(c.p2), splat8(c.fx), splat8(c.fy), splat8(c.cx), splat8(c.cy), splat8(c.a),  splat8(c.b)};
}

// The UV records of eight pixels of vertex depth z, streamed to out; colorRays points at the pixels' entries
// of the first colour ray plane, the planes n entries apart.
[[gnu::always_inline]] inline void projectToColor8(const ColorProjection8& c, const float* colorRays,
                                                   std::ptrdiff_t n, Floats8 z, float* out)
{
    const Floats8 zero = splat8(0.0F);
    const Floats8 one = splat8(1.0F);
    const Floats8 two = splat8(2.0F);
    const Floats8 invalidValue = splat8(-3.4028235e38F);
    const Floats8 xc = c.t1 + load8(colorRays) * z;
    const Floats8 yc = c.t2 + load8(colorRays + n) * z;
    const Floats8 zc = c.t3 + load8(colorRays + 2 * n) * z;
    // An exactly rounded division, never the hardware's reciprocal estimate: the same bits on every
    // processor.
    const Floats8 q = one / zc;
    const Floats8 x = xc * q;
    const Floats8 y = yc * q;
    const Floats8 r2 = x * x + y * y;
    const Floats8 radial = ((c.k3 * r2 + c.k2) * r2 + c.k1) * r2 + one;
    const Floats8 s = two * x * y;
    const Floats8 xd = x * radial + c.p1 * s + c.p2 * (two * x * x + r2);
    const Floats8 yd = y * radial + c.p2 * s + c.p1 * (two * y * y + r2);
    const Floats8 u = (c.fx * xd + c.cx) * c.a;
    const Floats8 v = (c.fy * yd + c.cy) * c.b;
    // Inside the colour image: 0 <= u < 1 and 0 <= v < 1, which a u or v that is not a number is not either,
    // and a depth that is not negative.
    const Floats8 inside = notLessThan(z, zero) & greaterOrEqual(u, zero) & lessThan(u, one) &
                           greaterOrEqual(v, zero) & lessThan(v, one);
    streamPairs(out, select8(inside, u, invalidValue), select8(inside, v, invalidValue));
}

void computeUVMap(const float* zPlane, const float* colorRayPlanes, float* out, int pixelCount,
                  const ColorProjection& projection)
{
    const std::ptrdiff_t n = pixelCount;
    const ColorProjection8 c = splatProjection(projection);
    for (std::ptrdiff_t i = 0; i < n; i += 8)
        projectToColor8(c, colorRayPlanes + i, n, load8(zPlane + i), out + 2 * i);
    _mm_sfence();
}

// Every output map of a frame in one walk (see OutputWalk). With every map asked for, one loop writes them
// all from one load of the planes; otherwise the walk goes in chunks that stay in the first level cache and
// runs a tight loop over each chunk for each kind of map asked for, so that each loop keeps its constants in
// registers and the planes come from memory once. streamRecords: both record maps are aligned for the
// streaming stores.
template <bool streamRecords>
void writeOutputMapsWith(const OutputWalk& walk, std::ptrdiff_t begin, std::ptrdiff_t finish)
{
    constexpr std::ptrdiff_t chunk = 512;
    const std::ptrdiff_t n = walk.pixelCount;
    const ColorProjection8 c = splatProjection(walk.projection);
    float* const planes = walk.planes;
    float* const fpVertices = walk.fpVertices;
    float* const uv = walk.uv && walk.colorRayPlanes ? walk.uv : nullptr;
    const float* const colorRays = walk.colorRayPlanes;
    std::int16_t* const millimetres = walk.millimetres;
    std::int16_t* const vertices = walk.vertices;
    const bool leftHanded = walk.leftHanded;
    // The sign bit of Y, flipped where asked.
    const Floats8 flip = splat8(leftHanded ? -0.0F : 0.0F);
    const __m128i wordFlip = _mm_set1_epi16(static_cast<short>(leftHanded ? -1 : 0));
    if (fpVertices && uv && millimetres && vertices) {
        for (std::ptrdiff_t i = begin; i < finish; i += 8) {
            const Floats8 x = load8(planes + i);
            const Floats8 y = load8(planes + n + i);
            const Floats8 z = load8(planes + 2 * n + i);
            const Floats8 flippedY = flipSigns(y, flip);
            storeFloatRecords8<streamRecords>(fpVertices + 3 * i, x, flippedY, z);
            projectToColor8(c, colorRays + i, n, z, uv + 2 * i);
            MillimetreWords m = toMillimetres8(x, y, z);
            // -y as 16-bit lanes: (y ^ -1) - (-1).
            m.y = _mm_sub_epi16(_mm_xor_si128(m.y, wordFlip), wordFlip);
            storeWords(millimetres + i, m.x);
            storeWords(millimetres + n + i, m.y);
            storeWords(millimetres + 2 * n + i, m.z);
            storeWordRecords<streamRecords>(vertices + 3 * i, m.x, m.y, m.z, i + 8 == n);
            if (leftHanded)
                store8(planes + n + i, flippedY);
        }
        _mm_sfence();
        return;
    }
    for (std::ptrdiff_t start = begin; start < finish; start += chunk) {
        const std::ptrdiff_t end = start + chunk < finish ? start + chunk : finish;
        if (fpVertices)
            for (std::ptrdiff_t i = start; i < end; i += 8)
                storeFloatRecords8<streamRecords>(fpVertices + 3 * i, load8(planes + i),
                                                  flipSigns(load8(planes + n + i), flip),
                                                  load8(planes + 2 * n + i));
        if (uv)
            for (std::ptrdiff_t i = start; i < end; i += 8)
                projectToColor8(c, colorRays + i, n, load8(planes + 2 * n + i), uv + 2 * i);
        if (millimetres || vertices) {
            for (std::ptrdiff_t i = start; i < end; i += 8) {
                MillimetreWords m =
                        toMillimetres8(load8(planes + i), load8(planes + n + i), load8(planes + 2 * n + i));
                // -y as 16-bit lanes: (y ^ -1) - (-1).
                m.y = _mm_sub_epi16(_mm_xor_si128(m.y, wordFlip), wordFlip);
                if (millimetres) {
                    storeWords(millimetres + i, m.x);
                    storeWords(millimetres + n + i, m.y);
                    storeWords(millimetres + 2 * n + i, m.z);
                }
                if (vertices)
                    storeWordRecords<streamRecords>(vertices + 3 * i, m.x, m.y, m.z, i + 8 == n);
            }
        }
        if (leftHanded)
            for (std::ptrdiff_t i = start; i < end; i += 8)
                store8(planes + n + i, flipSigns(load8(planes + n + i), flip));
    }
    _mm_sfence();
}

// Records are streamed only when they outgrow the caches, as a large memcpy does: at VGA that saved a tenth
// of the walk, while at QVGA, whose records stay cached, streaming cost a third more. The millimetre planes
// are never streamed: three streams of 16-byte pieces cost more than the line reads they save.
constexpr std::size_t s_streamedRecordBytes = std::size_t{2} << 20;

void writeOutputMaps(const OutputWalk& walk, int begin, int end)
{
    const auto aligned = [](const void* map, std::uintptr_t boundary) {
        return reinterpret_cast<std::uintptr_t>(map) % boundary == 0;
    };
    const std::size_t recordBytes = static_cast<std::size_t>(walk.pixelCount) * (12 + 6);
    if (recordBytes >= s_streamedRecordBytes && aligned(walk.fpVertices, s_streamedFloatRecordAlignment) &&
        aligned(walk.vertices, 16))
        writeOutputMapsWith<true>(walk, begin, end);
    else
        writeOutputMapsWith<false>(walk, begin, end);
}

// Eight 16-bit lanes times eight 16-bit lanes as eight full 32-bit products, low and high halves.
inline void multiplyWide(__m128i a, __m128i b, __m128i& low, __m128i& high)
{
    const __m128i productLow = _mm_mullo_epi16(a, b);
    const __m128i productHigh = _mm_mulhi_epi16(a, b);
    low = _mm_unpacklo_epi16(productLow, productHigh);
    high = _mm_unpackhi_epi16(productLow, productHigh);
}

inline __m128i loadWordsUnaligned(const void* p)
{
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

// Eight words at a row offset of the phase map or the weights. The rows of a width that is a multiple of 8
// start on 16-byte boundaries; with any other width (a multiple of 4) every other row starts 8 bytes past
// one, and the accesses must not assume the boundary.
template <bool alignedRows>
inline __m128i loadRowWords(const void* p)
{
    if constexpr (alignedRows)
        return loadWords(p);
    else
        return loadWordsUnaligned(p);
}

template <bool alignedRows>
inline void storeRowWords(void* p, __m128i words)
{
    if constexpr (alignedRows)
        storeWords(p, words);
    else
        _mm_storeu_si128(static_cast<__m128i*>(p), words);
}

// Which columns a step of the running sums writes: a block of 8, or the last 4 of a row whose width is not
// a multiple of 8.
template <bool lastHalf>
struct ColumnBlock
{};

template <bool alignedRows>
void smoothPhaseMapRows(const PhaseSmoothing& smoothing, std::int16_t* phase)
{
    const std::ptrdiff_t w = smoothing.width;
    const std::ptrdiff_t h = smoothing.height;
    const std::ptrdiff_t n = smoothing.pixelCount;
    const std::int32_t s = smoothing.scale;
    const std::int32_t threshold = static_cast<std::int32_t>(32767U / static_cast<std::uint32_t>(s) + 1U);
    std::int16_t* weights = smoothing.weights;
    std::int32_t* products = smoothing.products;
    const std::ptrdiff_t entries = n + 3 * w + 16;
    // Pixel p is entry p + 2w + 8: the rows -2 and -1 read as zeros. The weights below write every entry of
    // the rows 1 ... h - 2, so only the entries around them are cleared. The bias is a multiple of 4, so
    // the 32-bit products of a block stay on 16-byte boundaries at every width.
    const std::ptrdiff_t bias = 2 * w + 8;
    const auto clear = [&](std::ptrdiff_t from, std::ptrdiff_t to) {
        for (std::ptrdiff_t e = from; e < to; ++e) {
            weights[e] = 0;
            products[e] = 0;
        }
    };
    const std::ptrdiff_t firstWritten = h >= 3 ? w + bias : entries;
    clear(0, firstWritten);
    clear(n - w + bias > firstWritten ? n - w + bias : firstWritten, entries);
    const Floats8 scale1024 = splat8(1024.0F);
    const Floats8 eighth = splat8(0.125F);
    const __m128i factor = _mm_set1_epi16(static_cast<short>(s));
    // c >= threshold as c > threshold - 1: threshold is at most 32768.
    const __m128i belowThreshold = _mm_set1_epi16(static_cast<short>(threshold - 1));
    const __m128i zero = _mm_setzero_si128();
    const __m128i lastIndex = _mm_set1_epi16(1024);
    const __m128i invalidIndex = _mm_set1_epi16(1025);
    // The rows 1 ... h - 2 in blocks of 8: their w (h - 2) pixels are a multiple of 8, since a width that is
    // not a multiple of 8 comes with a height that is a multiple of 4. The index of each pixel's weight.
    for (std::ptrdiff_t p = w; p < n - w; p += 8) {
        const __m128i centre = loadRowWords<alignedRows>(phase + p);
        const __m128i left = loadWordsUnaligned(phase + p - 1);
        const __m128i right = loadWordsUnaligned(phase + p + 1);
        const __m128i up = loadRowWords<alignedRows>(phase + p - w);
        const __m128i down = loadRowWords<alignedRows>(phase + p + w);
        const __m128i dx = _mm_sub_epi16(left, right);
        const __m128i dy = _mm_sub_epi16(up, down);
        // dx * dx + dy * dy per pixel in 32 bits, wrapping at 2^31 as the multiply-add does.
        const __m128i squaresLow = _mm_madd_epi16(_mm_unpacklo_epi16(dx, dy), _mm_unpacklo_epi16(dx, dy));
        const __m128i squaresHigh = _mm_madd_epi16(_mm_unpackhi_epi16(dx, dy), _mm_unpackhi_epi16(dx, dy));
        const Floats8 spread = fromInt32(_mm_srai_epi32(squaresLow, 9), _mm_srai_epi32(squaresHigh, 9));
        __m128i productLow, productHigh;
        multiplyWide(centre, factor, productLow, productHigh);
        const Floats8 span = fromInt32(_mm_srai_epi32(productLow, 15), _mm_srai_epi32(productHigh, 15));
        const __m128i ratio = truncateToWords(spread * scale1024 / (eighth * span * span + spread));
        const __m128i anyNegative =
                _mm_cmplt_epi16(_mm_or_si128(_mm_or_si128(left, right), _mm_or_si128(up, down)), zero);
        const __m128i usable = _mm_andnot_si128(anyNegative, _mm_cmpgt_epi16(centre, belowThreshold));
        const __m128i index =
                select16(usable, _mm_max_epi16(_mm_min_epi16(ratio, lastIndex), zero), invalidIndex);
        // The table look-up, lane by lane, in registers (a vector load of lanes just stored singly would
        // wait for the stores).
        const std::int16_t* table = smoothing.acosTable;
        __m128i weight = _mm_cvtsi32_si128(table[_mm_extract_epi16(index, 0)]);
        weight = _mm_insert_epi16(weight, table[_mm_extract_epi16(index, 1)], 1);
        weight = _mm_insert_epi16(weight, table[_mm_extract_epi16(index, 2)], 2);
        weight = _mm_insert_epi16(weight, table[_mm_extract_epi16(index, 3)], 3);
        weight = _mm_insert_epi16(weight, table[_mm_extract_epi16(index, 4)], 4);
        weight = _mm_insert_epi16(weight, table[_mm_extract_epi16(index, 5)], 5);
        weight = _mm_insert_epi16(weight, table[_mm_extract_epi16(index, 6)], 6);
        weight = _mm_insert_epi16(weight, table[_mm_extract_epi16(index, 7)], 7);
        __m128i weightedLow, weightedHigh;
        multiplyWide(weight, centre, weightedLow, weightedHigh);
        storeRowWords<alignedRows>(weights + p + bias, weight);
        storeWords(products + p + bias, weightedLow);
        storeWords(products + p + bias + 4, weightedHigh);
    }
    for (std::ptrdiff_t r = 0; r <= n; r += w) {
        weights[r - 1 + bias] = 0;
        products[r - 1 + bias] = 0;
        weights[r + bias] = 0;
        products[r + bias] = 0;
    }
    // Running 3 x 3 sums down each block of 8 columns: each row's sum over its three neighbouring columns,
    // one row added and one dropped per step. The sums wrap as 16-bit and 32-bit lanes, so the order in
    // which rows and columns are added does not change them.
    struct RowSums
    {
        __m128i weights;
        __m128i productsLow;
        __m128i productsHigh;
    };
    const auto rowSums = [&](std::ptrdiff_t entry) {
        const std::int16_t* wp = weights + entry;
        const std::int32_t* pp = products + entry;
        return RowSums{_mm_add_epi16(_mm_add_epi16(loadWordsUnaligned(wp - 1), loadRowWords<alignedRows>(wp)),
                                     loadWordsUnaligned(wp + 1)),
                       _mm_add_epi32(_mm_add_epi32(loadWordsUnaligned(pp - 1), loadWords(pp)),
                                     loadWordsUnaligned(pp + 1)),
                       _mm_add_epi32(_mm_add_epi32(loadWordsUnaligned(pp + 3), loadWords(pp + 4)),
                                     loadWordsUnaligned(pp + 5))};
    };
    // The last 4 columns of a row that is not a multiple of 8 wide sum 8 lanes as any block does (the upper
    // 4 fall on the next row's first columns, entries that exist up to the last row) and read and write
    // their own 4 pixels only.
    const auto walkColumns = [&]<bool lastHalf>(std::ptrdiff_t x0, ColumnBlock<lastHalf>) {
        // The row sums of rows y - 2, y - 1 and y, kept so that each row is summed once.
        RowSums older = rowSums(-2 * w + x0 + bias);
        RowSums above = rowSums(-w + x0 + bias);
        RowSums own = rowSums(x0 + bias);
        RowSums sum{_mm_add_epi16(above.weights, own.weights),
                    _mm_add_epi32(above.productsLow, own.productsLow),
                    _mm_add_epi32(above.productsHigh, own.productsHigh)};
        for (std::ptrdiff_t y = 0; y < h; ++y) {
            const RowSums added = rowSums((y + 1) * w + x0 + bias);
            sum.weights = _mm_sub_epi16(_mm_add_epi16(sum.weights, added.weights), older.weights);
            sum.productsLow =
                    _mm_sub_epi32(_mm_add_epi32(sum.productsLow, added.productsLow), older.productsLow);
            sum.productsHigh =
                    _mm_sub_epi32(_mm_add_epi32(sum.productsHigh, added.productsHigh), older.productsHigh);
            older = above;
            above = own;
            own = added;
            std::int16_t* out = phase + y * w + x0;
            __m128i old;
            if constexpr (lastHalf)
                old = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(out));
            else
                old = loadRowWords<alignedRows>(out);
            const __m128i keep = _mm_or_si128(_mm_cmplt_epi16(old, zero), _mm_cmpeq_epi16(sum.weights, zero));
            const __m128i mean =
                    truncateToWords(fromInt32(sum.productsLow, sum.productsHigh) / fromWords(sum.weights));
            if constexpr (lastHalf)
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out), select16(keep, old, mean));
            else
                storeRowWords<alignedRows>(out, select16(keep, old, mean));
        }
    };
    std::ptrdiff_t x0 = 0;
    for (; x0 + 8 <= w; x0 += 8)
        walkColumns(x0, ColumnBlock<false>{});
    if (x0 < w)
        walkColumns(x0, ColumnBlock<true>{});
}

void smoothPhaseMap(const PhaseSmoothing& smoothing, std::int16_t* phase)
{
    if (smoothing.width % 8 == 0)
        smoothPhaseMapRows<true>(smoothing, phase);
    else
        smoothPhaseMapRows<false>(smoothing, phase);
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
        writeOutputMaps,
        decodeRawFrame,
};

} // namespace Kestravion::Calc::KESTRAVION_SIMD_NAMESPACE
