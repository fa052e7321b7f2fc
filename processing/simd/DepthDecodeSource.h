// The decoding stage of the depth processors' main pass (raw words to confidence, phase, mask planes and the
// vertices of the formats whose path ends here), a part of DepthKernelSource.h: it is included there, inside
// the level's own namespace, and compiled with that level's flags.
//
// All arithmetic on samples is carried out without 16-bit wrap (the sums of the arctangent and |I| + |Q| are
// formed in 32 bits or in floats, where every value involved is exact), and every reciprocal is an exactly
// rounded division, so that every level and the reference give the same bits on every processor.
#if !defined(KESTRAVION_SIMD_LEVEL)
#error "DepthDecodeSource.h is a part of DepthKernelSource.h"
#endif

// Pixels a step: the AVX level handles two groups of eight a step.
constexpr int s_decodeStep = KESTRAVION_SIMD_LEVEL >= 4 ? 16 : 8;

#if KESTRAVION_SIMD_LEVEL >= 4
inline Floats8 squareRoot8(Floats8 a)
{
    return {_mm256_sqrt_ps(a.v)};
}
inline void stream8(float* p, Floats8 a)
{
    _mm256_stream_ps(p, a.v);
}
// A float mask of eight lanes as a mask of eight 16-bit lanes.
inline __m128i wordMask(Floats8 mask)
{
    const __m256i wide = _mm256_castps_si256(mask.v);
    return _mm_packs_epi32(_mm256_castsi256_si128(wide), _mm256_extractf128_si256(wide, 1));
}
inline Floats8 gather8(const float* table, const std::uint8_t* index)
{
    return {_mm256_setr_ps(table[index[0]], table[index[1]], table[index[2]], table[index[3]],
                           table[index[4]], table[index[5]], table[index[6]], table[index[7]])};
}
#else
inline Floats8 squareRoot8(Floats8 a)
{
    return {_mm_sqrt_ps(a.low), _mm_sqrt_ps(a.high)};
}
inline void stream8(float* p, Floats8 a)
{
    _mm_stream_ps(p, a.low);
    _mm_stream_ps(p + 4, a.high);
}
inline __m128i wordMask(Floats8 mask)
{
    return _mm_packs_epi32(_mm_castps_si128(mask.low), _mm_castps_si128(mask.high));
}
inline Floats8 gather8(const float* table, const std::uint8_t* index)
{
    return {_mm_setr_ps(table[index[0]], table[index[1]], table[index[2]], table[index[3]]),
            _mm_setr_ps(table[index[4]], table[index[5]], table[index[6]], table[index[7]])};
}
#endif

// Unsigned 16-bit lanes as floats.
inline Floats8 fromUnsignedWords(__m128i words)
{
    const __m128i zero = _mm_setzero_si128();
    return fromInt32(_mm_unpacklo_epi16(words, zero), _mm_unpackhi_epi16(words, zero));
}

// A word mask (all ones or zeros per 16-bit lane) as a float mask of the same eight pixels.
inline Floats8 floatMask(__m128i words)
{
    const Floats8 lanes = fromWords(words);
    return lessThan(lanes, splat8(0.0F));
}

// |x| of eight words read as unsigned: |-32768| is 32768.
inline __m128i magnitude16(__m128i x)
{
    if constexpr (s_hasSsse3) {
        return _mm_abs_epi16(x);
    } else {
        const __m128i sign = _mm_srai_epi16(x, 15);
        return _mm_sub_epi16(_mm_xor_si128(x, sign), sign);
    }
}

// The signed phase of eight words, looked up lane by lane in the cyclic-error table; the lanes move through
// registers, so the look-up needs no scratch memory.
inline __m128i lookUpCyclicTable(const short* centre, __m128i p)
{
    auto at = [centre](int word) { return centre[static_cast<std::int16_t>(word)]; };
    return _mm_setr_epi16(at(_mm_extract_epi16(p, 0)), at(_mm_extract_epi16(p, 1)),
                          at(_mm_extract_epi16(p, 2)), at(_mm_extract_epi16(p, 3)),
                          at(_mm_extract_epi16(p, 4)), at(_mm_extract_epi16(p, 5)),
                          at(_mm_extract_epi16(p, 6)), at(_mm_extract_epi16(p, 7)));
}

// Constants of the decoding, formed once a frame. The loops work on their own copy, whose pointers the map
// stores cannot change, so that nothing is read again from memory after each store.
struct DecodeConstants
{
    explicit DecodeConstants(const RawFrameDecoding& d)
        : decoding(d)
        , threshold(_mm_set1_epi16(d.confidenceThreshold))
        , offset(_mm_set1_epi16(d.phaseOffset))
        , range(splat8(d.range))
    {
        const float k = 5215.18896F;
        const float c[5] = {0.0264032613F, 0.0973442346F, 0.188137144F, 0.331661165F, 1.00007045F};
        for (int j = 0; j < 5; ++j)
            arctangent[j] = splat8(c[j] * k);
        if (d.laserGeometry) {
            for (int j = 0; j < 22; ++j)
                laser[j] = splat8(d.laserGeometry[j]);
        }
        depthScale = splat8(32768.0F / static_cast<float>(d.maxRawDepthValue));
        outputScale = splat8(d.outputScale);
    }

    RawFrameDecoding decoding;
    __m128i threshold;
    __m128i offset;
    Floats8 range;
    Floats8 arctangent[5];
    Floats8 laser[22];
    Floats8 depthScale;
    Floats8 outputScale;
};

// -atan2(Q, I) in phase units (low 16 bits) for eight pixels, from the samples and their magnitudes. The
// pair is turned into the first octant (x >= y >= 0), the angle turned through kept in k, then a
// polynomial in y / x gives the rest. The turns only swap and combine |I| and |Q|: a half turn when Q > 0,
// a quarter when the x of that is negative, which swaps the two, and an eighth when y > x, which makes the
// pair (x + y, y - x).
[[gnu::always_inline]] inline __m128i arctangent8(__m128i iWords, __m128i qWords, __m128i magnitudeI,
                                                  __m128i magnitudeQ, const DecodeConstants& c)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i upper = _mm_cmpgt_epi16(qWords, zero);
    const __m128i left = select16(upper, _mm_cmpgt_epi16(iWords, zero), _mm_cmplt_epi16(iWords, zero));
    const Floats8 a = fromUnsignedWords(select16(left, magnitudeQ, magnitudeI));
    const Floats8 b = fromUnsignedWords(select16(left, magnitudeI, magnitudeQ));
    const Floats8 steep = lessThan(a, b);
    const Floats8 x = a + (steep & b);
    const Floats8 y = b - (steep & a);
    const __m128i k = _mm_add_epi16(_mm_add_epi16(_mm_and_si128(upper, _mm_set1_epi16(-16384)),
                                                  _mm_and_si128(left, _mm_set1_epi16(8192))),
                                    _mm_and_si128(wordMask(steep), _mm_set1_epi16(4096)));
    const Floats8 t = y * (splat8(1.0F) / x);
    const Floats8 t2 = t * t;
    const Floats8* p = c.arctangent;
    const Floats8 v = t * (p[4] - t2 * (p[3] - t2 * (p[2] - t2 * (p[1] - t2 * p[0]))));
    // x is 0 only for the pair (0, 0), whose term counts as 0.
    return _mm_add_epi16(truncateToWords(lessThan(splat8(0.0F), x) & v), k);
}

// Which corrections a loop applies, fixed for the loop: the cyclic-error table and the laser geometry (which
// the loop applies in stages of its own: the decoding of a group leaves the phase before it).
template <bool CyclicTable, bool LaserGeometry>
struct Corrections
{
    static constexpr bool cyclicTable = CyclicTable;
    static constexpr bool laserGeometry = LaserGeometry;
};

// Cyclic error, phase offset and gradient: the phase modulo 32768.
template <typename K>
[[gnu::always_inline]] inline __m128i correctPhase8(__m128i p, std::ptrdiff_t i, const DecodeConstants& c)
{
    if constexpr (K::cyclicTable)
        p = lookUpCyclicTable(c.decoding.cyclicTable, p);
    p = _mm_add_epi16(_mm_sub_epi16(p, c.offset), loadWords(c.decoding.gradientTable + i));
    return _mm_and_si128(p, _mm_set1_epi16(0x7FFF));
}

// The spheroid correction of eight corrected phases f (as floats), in stages so that the loops over a block
// of pixels keep many pixels' long chains of divisions and square roots in flight at once: the two
// reciprocals that scale the spheroid's matrices, the terms of the quadratic along each pixel's ray, and its
// root. invalid is set where the result is negative, infinite or not a number (a record or ray the geometry
// cannot meet), the phase elsewhere clamped to 32767.
struct LaserTerms
{
    Floats8 a, b, e;
    Floats8 behind; // the sensor lies inside the spheroid: the phase stays as it is
};

struct LaserReciprocals
{
    Floats8 u, w;
};

[[gnu::always_inline]] inline LaserReciprocals laserReciprocals8(Floats8 f, const DecodeConstants& c)
{
    const Floats8 one = splat8(1.0F);
    const Floats8 g = f * f * splat8(0.25F);
    return {one / g, one / (g - c.laser[6])};
}

[[gnu::always_inline]] inline LaserTerms laserTerms8(LaserReciprocals r, std::ptrdiff_t i,
                                                     const DecodeConstants& c)
{
    const Floats8* G = c.laser;
    const std::ptrdiff_t n = c.decoding.pixelCount;
    const float* rays = c.decoding.rayPlanes;
    const Floats8 one = splat8(1.0F);
    const Floats8 two = splat8(2.0F);
    const Floats8 u = r.u;
    const Floats8 w = r.w;
    const Floats8 m1 = G[7] * u + G[8] * w;
    const Floats8 m2 = G[9] * u + G[10] * w;
    const Floats8 m3 = G[11] * u + G[12] * w;
    const Floats8 m4 = G[13] * u + G[14] * w;
    const Floats8 m5 = G[15] * u + G[16] * w;
    const Floats8 m6 = G[17] * u + G[18] * w;
    const Floats8 unit = splat8(32768.0F);
    const Floats8 dx = unit * load8(rays + i);
    const Floats8 dy = unit * load8(rays + n + i);
    const Floats8 dz = unit * load8(rays + 2 * n + i);
    const Floats8 mdX = m4 * dx + m1 * dy + m2 * dz;
    const Floats8 mdY = m1 * dx + m5 * dy + m3 * dz;
    const Floats8 mdZ = m2 * dx + m3 * dy + m6 * dz;
    const Floats8 mcX = m4 * G[19] + m1 * G[20] + m2 * G[21];
    const Floats8 mcY = m1 * G[19] + m5 * G[20] + m3 * G[21];
    const Floats8 mcZ = m2 * G[19] + m3 * G[20] + m6 * G[21];
    return {two * (dx * mdX + dy * mdY + dz * mdZ), two * (dx * mcX + dy * mcY + dz * mcZ),
            G[19] * mcX + G[20] * mcY + G[21] * mcZ - one, lessThan(w, splat8(0.0F))};
}

[[gnu::always_inline]] inline __m128i laserRoot8(Floats8 f, const LaserTerms& terms, __m128i& invalid)
{
    const Floats8 two = splat8(2.0F);
    const Floats8 t = two * (terms.b + squareRoot8(terms.b * terms.b - two * terms.a * terms.e)) / terms.a;
    const Floats8 corrected = select8(terms.behind, f, t);
    const Floats8 limit = splat8(32767.0F);
    const Floats8 distance = select8(lessThan(corrected, splat8(__builtin_inff())),
                                     lessThan(splat8(-1.0F), corrected), splat8(0.0F));
    invalid = _mm_andnot_si128(wordMask(distance), _mm_set1_epi16(-1));
    return truncateToWords(select8(lessThan(corrected, limit), corrected, limit));
}

// X, Y, Z of eight pixels by the vertex rule: a masked pixel gets (0, 0, -32768 - code), any other its ray
// times e.
[[gnu::always_inline]] inline void streamVertices8(float* planes, std::ptrdiff_t i, const RawFrameDecoding& d,
                                                   Floats8 e, __m128i masked, __m128i code)
{
    const std::ptrdiff_t n = d.pixelCount;
    const Floats8 m = floatMask(masked);
    const Floats8 zero = splat8(0.0F);
    const Floats8 codeZ = splat8(-32768.0F) - fromWords(code);
    stream8(planes + i, select8(m, zero, load8(d.rayPlanes + i) * e));
    stream8(planes + n + i, select8(m, zero, load8(d.rayPlanes + n + i) * e));
    stream8(planes + 2 * n + i, select8(m, codeZ, load8(d.rayPlanes + 2 * n + i) * e));
}

// The confidence |I| + |Q| of eight sample pairs, saturating at 32767.
inline __m128i sampleConfidence8(__m128i magnitudeI, __m128i magnitudeQ)
{
    const __m128i sum = _mm_adds_epu16(magnitudeI, magnitudeQ);
    return select16(_mm_cmplt_epi16(sum, _mm_setzero_si128()), _mm_set1_epi16(32767), sum);
}

// A computed phase of 32001, the code of a removed pixel, becomes 32000.
inline __m128i withoutRemovedCode(__m128i p)
{
    return select16(_mm_cmpeq_epi16(p, _mm_set1_epi16(32001)), _mm_set1_epi16(32000), p);
}

// What the decoding of eight pixels gives before any code is written: the confidence as written, the
// corrected phase (a computed 32001 as 32000), the masks, and the pixels whose phase the laser geometry
// could not correct.
struct DecodedPixels
{
    __m128i confidence;
    __m128i phase;
    __m128i low;
    __m128i saturated;
    __m128i marker; // the marker, or for "I8CP" the invalid phase word
    __m128i invalid;
};

// "I8IQ", "PIQ" and "M8IQ" once their samples are known.
template <typename K>
[[gnu::always_inline]] inline DecodedPixels decodeSamples8(const DecodeConstants& c, std::ptrdiff_t i,
                                                           __m128i iWords, __m128i qWords, __m128i saturated,
                                                           __m128i marker)
{
    const __m128i magnitudeI = magnitude16(iWords);
    const __m128i magnitudeQ = magnitude16(qWords);
    const __m128i written =
            _mm_andnot_si128(_mm_or_si128(saturated, marker), sampleConfidence8(magnitudeI, magnitudeQ));
    const __m128i low = _mm_cmplt_epi16(written, c.threshold);
    __m128i p = correctPhase8<K>(arctangent8(iWords, qWords, magnitudeI, magnitudeQ, c), i, c);
    if constexpr (!K::laserGeometry)
        p = withoutRemovedCode(p);
    return {written, p, low, saturated, marker, _mm_setzero_si128()};
}

template <typename K>
[[gnu::always_inline]] inline DecodedPixels
decodeInPhaseQuadrature8(const DecodeConstants& c, std::ptrdiff_t i, __m128i iWords, __m128i qWords)
{
    const __m128i full = _mm_set1_epi16(0x7FFF);
    const __m128i markerWord = _mm_set1_epi16(0x7FFD);
    const __m128i saturated = _mm_or_si128(_mm_cmpeq_epi16(iWords, full), _mm_cmpeq_epi16(qWords, full));
    const __m128i marker =
            _mm_or_si128(_mm_cmpeq_epi16(iWords, markerWord), _mm_cmpeq_epi16(qWords, markerWord));
    return decodeSamples8<K>(c, i, iWords, qWords, saturated, marker);
}

// "M8IQ": bit 15 of the second word marks both words as extended (a 14-bit sample and two status bits).
template <typename K>
[[gnu::always_inline]] inline DecodedPixels decodeStatusWords8(const DecodeConstants& c, std::ptrdiff_t i,
                                                               __m128i a, __m128i b)
{
    const __m128i extended = _mm_srai_epi16(b, 15);
    const __m128i statusA = _mm_srai_epi16(_mm_slli_epi16(a, 1), 15);
    const __m128i statusB = _mm_and_si128(extended, _mm_srai_epi16(_mm_slli_epi16(b, 1), 15));
    const __m128i saturated = _mm_and_si128(statusB, statusA);
    const __m128i marker = _mm_andnot_si128(statusA, statusB);
    const __m128i iWords = select16(extended, _mm_slli_epi16(a, 2), _mm_slli_epi16(a, 1));
    const __m128i qWords = select16(extended, _mm_slli_epi16(b, 2), _mm_slli_epi16(b, 1));
    return decodeSamples8<K>(c, i, iWords, qWords, saturated, marker);
}

// "I8CP": a 13-bit confidence with a saturation bit, and a 14-bit phase of half resolution.
template <typename K>
[[gnu::always_inline]] inline DecodedPixels decodeConfidencePhase8(const DecodeConstants& c, std::ptrdiff_t i,
                                                                   __m128i words, __m128i phaseWords)
{
    const __m128i saturationBit = _mm_set1_epi16(0x2000);
    const __m128i saturated = _mm_cmpeq_epi16(_mm_and_si128(words, saturationBit), saturationBit);
    const __m128i invalidWord = _mm_cmpeq_epi16(phaseWords, _mm_set1_epi16(static_cast<short>(0x8003)));
    const __m128i value = _mm_and_si128(words, _mm_set1_epi16(0x1FFF));
    const __m128i low = _mm_cmplt_epi16(value, c.threshold);
    __m128i p = _mm_slli_epi16(_mm_and_si128(phaseWords, _mm_set1_epi16(0x3FFF)), 1);
    p = withoutRemovedCode(correctPhase8<K>(p, i, c));
    return {_mm_andnot_si128(_mm_or_si128(saturated, invalidWord), value),
            p,
            low,
            saturated,
            invalidWord,
            _mm_setzero_si128()};
}

// The interim form, for the filter stage and the output codes: confidence, the masks and the phase with its
// interim codes.
template <bool phaseWords>
[[gnu::always_inline]] inline __m128i interimPhase(const DecodedPixels& d)
{
    if constexpr (phaseWords) {
        __m128i p = select16(d.marker, _mm_set1_epi16(32005), d.phase);
        p = select16(d.low, _mm_set1_epi16(32002), p);
        return select16(d.saturated, _mm_set1_epi16(32003), p);
    } else {
        __m128i p = select16(d.invalid, _mm_set1_epi16(32001), d.phase);
        p = select16(d.low, _mm_set1_epi16(32002), p);
        p = select16(d.saturated, _mm_set1_epi16(32003), p);
        return select16(d.marker, _mm_set1_epi16(32004), p);
    }
}

// The confidence and the masks; the phase is the caller's.
template <bool phaseWords>
[[gnu::always_inline]] inline void storeConfidenceAndMasks(const DecodeConstants& c, std::ptrdiff_t i,
                                                           const DecodedPixels& d, std::int16_t* confidence)
{
    storeWords(confidence + i, d.confidence);
    storeWords(c.decoding.lowConfidenceMask + i, d.low);
    storeWords(c.decoding.saturationMask + i, d.saturated);
    storeWords((phaseWords ? c.decoding.invalidWordMask : c.decoding.markerMask) + i, d.marker);
}

template <bool phaseWords>
[[gnu::always_inline]] inline void storeInterim(const DecodeConstants& c, std::ptrdiff_t i,
                                                const DecodedPixels& d, std::int16_t* confidence,
                                                std::int16_t* phase)
{
    storeConfidenceAndMasks<phaseWords>(c, i, d, confidence);
    storeWords(phase + i, interimPhase<phaseWords>(d));
}

// The final codes and vertices the output stage writes from the interim form when no filter runs between:
// an interim 32001 (a phase the laser geometry could not correct) is a low-confidence pixel there.
struct FinalPixels
{
    __m128i phase;
    Floats8 x, y, z;
};

// Eight pixels' final codes stored, and their vertices into planes n values apart when asked for.
template <bool vertices>
[[gnu::always_inline]] inline void storeFinal(std::int16_t* phase, float* vertexPlanes, std::ptrdiff_t n,
                                              std::ptrdiff_t i, const FinalPixels& f)
{
    storeWords(phase + i, f.phase);
    if constexpr (vertices) {
        store8(vertexPlanes + i, f.x);
        store8(vertexPlanes + n + i, f.y);
        store8(vertexPlanes + 2 * n + i, f.z);
    }
}

// The same from the interim form that the output stage reads back: the masks, with the pixels the filters
// removed (32001) counted as low-confidence ones. rays are the ray planes, n values apart.
template <bool phaseWords, bool vertices>
[[gnu::always_inline]] inline FinalPixels finalPixels(const float* rays, std::ptrdiff_t n, Floats8 range,
                                                      std::ptrdiff_t i, const DecodedPixels& d)
{
    const __m128i low = phaseWords ? d.low : _mm_or_si128(d.low, d.invalid);
    // The invalid phase word ranks below low confidence and saturation; the marker above them.
    __m128i r = phaseWords ? select16(d.marker, _mm_set1_epi16(-32765), d.phase) : d.phase;
    r = select16(d.saturated, _mm_set1_epi16(-32766), select16(low, _mm_set1_epi16(-32767), r));
    if constexpr (!phaseWords)
        r = select16(d.marker, _mm_set1_epi16(-32764), r);
    FinalPixels f{r, {}, {}, {}};
    if constexpr (vertices) {
        const Floats8 masked = floatMask(_mm_or_si128(_mm_or_si128(low, d.saturated), d.marker));
        const Floats8 value = fromWords(r);
        const Floats8 e = value * range;
        const Floats8 zero = splat8(0.0F);
        f.x = select8(masked, zero, load8(rays + i) * e);
        f.y = select8(masked, zero, load8(rays + n + i) * e);
        f.z = select8(masked, splat8(-32768.0F) - value, load8(rays + 2 * n + i) * e);
    }
    return f;
}

template <bool phaseWords, bool vertices>
[[gnu::always_inline]] inline FinalPixels finalPixels(const DecodeConstants& c, std::ptrdiff_t i,
                                                      const DecodedPixels& d)
{
    return finalPixels<phaseWords, vertices>(c.decoding.rayPlanes, c.decoding.pixelCount, c.range, i, d);
}

inline __m128i bitSet(__m128i words, int bit)
{
    const __m128i mask = _mm_set1_epi16(static_cast<short>(1U << bit));
    return _mm_cmpeq_epi16(_mm_and_si128(words, mask), mask);
}

// "I8CD": a 13-bit confidence with three flag bits, and a 14-bit depth scaled to a turn at maxRawDepthValue.
[[gnu::always_inline]] inline void decodeConfidenceDepth8(const DecodeConstants& c, std::ptrdiff_t i,
                                                          __m128i words, __m128i depthWords,
                                                          std::int16_t* confidence, std::int16_t* phase,
                                                          float* vertexPlanes)
{
    const RawFrameDecoding& d = c.decoding;
    const __m128i value = _mm_and_si128(words, _mm_set1_epi16(0x1FFF));
    const __m128i b13 = bitSet(words, 13);
    const __m128i b14 = bitSet(words, 14);
    const __m128i b15 = bitSet(words, 15);
    const __m128i depth = _mm_and_si128(depthWords, _mm_set1_epi16(0x3FFF));
    const __m128i zero = _mm_setzero_si128();
    const __m128i above = _mm_xor_si128(
            _mm_cmpeq_epi16(_mm_subs_epu16(depth, _mm_set1_epi16(static_cast<short>(d.maxRawDepthValue))),
                            zero),
            _mm_set1_epi16(-1));
    const __m128i invalid = _mm_or_si128(_mm_or_si128(b13, b14), _mm_or_si128(b15, above));
    const __m128i low = _mm_cmplt_epi16(value, c.threshold);
    streamWords(confidence + i, _mm_andnot_si128(invalid, value));
    // A depth of 0 is 0 whatever the scale, also with a maximum of 0 (an infinite scale).
    const Floats8 v = fromWords(depth);
    const Floats8 q = select8(lessThan(splat8(0.0F), v), v * c.depthScale, splat8(0.0F));
    // The maximum depth is a whole turn: its phase stays 32767 rather than wrapping to a negative code.
    const Floats8 lastPhase = splat8(32767.0F);
    const __m128i phaseOfDepth = truncateToWords(select8(lessThan(q, lastPhase), q, lastPhase));
    __m128i p = select16(above, _mm_set1_epi16(-32762), phaseOfDepth);
    p = select16(b14, _mm_set1_epi16(-32763), p);
    p = select16(b15, _mm_set1_epi16(-32764), p);
    p = select16(low, _mm_set1_epi16(-32767), p);
    p = select16(b13, _mm_set1_epi16(-32766), p);
    streamWords(phase + i, p);
    if (vertexPlanes)
        streamVertices8(vertexPlanes, i, d, q * c.range, _mm_or_si128(invalid, low), p);
}

// "TI32": a 12-bit confidence, and a 12-bit phase with a saturation bit, scaled by outputScale.
[[gnu::always_inline]] inline void decodeTiWords8(const DecodeConstants& c, std::ptrdiff_t i, __m128i words,
                                                  __m128i phaseWords, std::int16_t* confidence,
                                                  std::int16_t* phase, float* vertexPlanes)
{
    const RawFrameDecoding& d = c.decoding;
    const __m128i twelveBits = _mm_set1_epi16(0x0FFF);
    const __m128i value = _mm_and_si128(words, twelveBits);
    const __m128i saturated = _mm_srai_epi16(phaseWords, 15);
    const __m128i low = _mm_cmplt_epi16(value, c.threshold);
    streamWords(confidence + i, _mm_andnot_si128(saturated, value));
    const Floats8 scaled =
            fromWords(_mm_slli_epi16(_mm_and_si128(phaseWords, twelveBits), 3)) * c.outputScale;
    __m128i p = _mm_and_si128(truncateToWords(scaled), _mm_set1_epi16(0x7FFF));
    p = select16(low, _mm_set1_epi16(-32767), p);
    p = select16(saturated, _mm_set1_epi16(-32766), p);
    streamWords(phase + i, p);
    if (vertexPlanes)
        streamVertices8(vertexPlanes, i, d, fromWords(p) * c.range, _mm_or_si128(saturated, low), p);
}

// Depth in metres of each 8-bit stereo code; code 0 (no depth) holds the Z of an invalid pixel.
struct StereoDepthTable
{
    float metres[256];
};

constexpr StereoDepthTable makeStereoDepthTable()
{
    StereoDepthTable table{};
    table.metres[0] = -1.0F;
    for (int b = 1; b < 256; ++b) {
        int millimetres = 10000;
        if (b == 255)
            millimetres = 170;
        else if (b >= 5)
            millimetres = static_cast<int>(43111.25 / b + 0.5);
        table.metres[b] = static_cast<float>(millimetres) * 0.001F;
    }
    return table;
}

constexpr StereoDepthTable s_stereoDepth = makeStereoDepthTable();

// "STLR": one byte a pixel, vertices only.
[[gnu::always_inline]] inline void decodeStereoCodes8(const RawFrameDecoding& d, std::ptrdiff_t i,
                                                      const std::uint8_t* codes, float* planes)
{
    const std::ptrdiff_t n = d.pixelCount;
    const Floats8 z = gather8(s_stereoDepth.metres, codes + i);
    const Floats8 none = lessThan(z, splat8(0.0F));
    const Floats8 zero = splat8(0.0F);
    const Floats8 rz = load8(d.rayPlanes + 2 * n + i);
    stream8(planes + i, select8(none, zero, load8(d.rayPlanes + i) * z / rz));
    stream8(planes + n + i, select8(none, zero, load8(d.rayPlanes + n + i) * z / rz));
    stream8(planes + 2 * n + i, z);
}

// One raw format's loop over the pixels begin ... end - 1: DecodeGroup for every group of 8 pixels,
// s_decodeStep pixels a step while a whole step remains. The group's decoding is inlined into each format's
// own loop, so that its constants stay in registers; the loop takes its own copy of them.
template <auto DecodeGroup>
void decodeGroups(DecodeConstants c, const std::uint16_t* firstWords, const std::uint16_t* secondWords,
                  std::int16_t* confidence, std::int16_t* phase, float* vertexPlanes)
{
    const std::ptrdiff_t wordStep = c.decoding.interleaved ? 2 : 1;
    const std::ptrdiff_t end = c.decoding.end;
    std::ptrdiff_t step = c.decoding.begin;
    for (; step + s_decodeStep <= end; step += s_decodeStep) {
        for (std::ptrdiff_t i = step; i < step + s_decodeStep; i += 8)
            DecodeGroup(c, i, loadWords(firstWords + wordStep * i), loadWords(secondWords + wordStep * i),
                        confidence, phase, vertexPlanes);
    }
    for (std::ptrdiff_t i = step; i < end; i += 8)
        DecodeGroup(c, i, loadWords(firstWords + wordStep * i), loadWords(secondWords + wordStep * i),
                    confidence, phase, vertexPlanes);
}

// A group of a format that goes on to the filter stage, stored in the interim form or, with vertices when
// asked for, in the final one.
template <auto Decode, bool phaseWords, bool final, bool vertices>
[[gnu::always_inline]] inline void decodeAndStore8(const DecodeConstants& c, std::ptrdiff_t i, __m128i first,
                                                   __m128i second, std::int16_t* confidence,
                                                   std::int16_t* phase, float* vertexPlanes)
{
    const DecodedPixels d = Decode(c, i, first, second);
    if constexpr (!final) {
        storeInterim<phaseWords>(c, i, d, confidence, phase);
    } else {
        storeWords(confidence + i, d.confidence);
        storeFinal<vertices>(phase, vertexPlanes, c.decoding.pixelCount, i,
                             finalPixels<phaseWords, vertices>(c, i, d));
    }
}

// The final form of whole rows, mirrored as it is written: the groups from both ends of a row meet in the
// middle, each stored reversed in the place of the other, its X negated.
template <auto Decode, bool phaseWords, bool vertices>
void decodeMirrored(const DecodeConstants& c, const std::uint16_t* firstWords,
                    const std::uint16_t* secondWords, std::int16_t* confidence, std::int16_t* phase,
                    float* vertexPlanes)
{
    const std::ptrdiff_t wordStep = c.decoding.interleaved ? 2 : 1;
    const std::ptrdiff_t width = c.decoding.mirrorWidth;
    const std::ptrdiff_t n = c.decoding.pixelCount;
    const Floats8 sign = splat8(-0.0F);
    const auto store = [&](std::ptrdiff_t at, const DecodedPixels& d, const FinalPixels& f) {
        storeWords(confidence + at, reverseWords(d.confidence));
        storeWords(phase + at, reverseWords(f.phase));
        if constexpr (vertices) {
            store8(vertexPlanes + at, flipSigns(reverse8(f.x), sign));
            store8(vertexPlanes + n + at, reverse8(f.y));
            store8(vertexPlanes + 2 * n + at, reverse8(f.z));
        }
    };
    for (std::ptrdiff_t row = c.decoding.begin; row < c.decoding.end; row += width) {
        for (std::ptrdiff_t left = row, right = row + width - 8; left <= right; left += 8, right -= 8) {
            const DecodedPixels fromLeft = Decode(c, left, loadWords(firstWords + wordStep * left),
                                                  loadWords(secondWords + wordStep * left));
            const DecodedPixels fromRight = Decode(c, right, loadWords(firstWords + wordStep * right),
                                                   loadWords(secondWords + wordStep * right));
            const FinalPixels leftFinal = finalPixels<phaseWords, vertices>(c, left, fromLeft);
            const FinalPixels rightFinal = finalPixels<phaseWords, vertices>(c, right, fromRight);
            store(left, fromRight, rightFinal);
            store(right, fromLeft, leftFinal);
        }
    }
}

// A format that goes on to the filter stage, decoded by a loop whose groups leave the laser geometry to it:
// blocks of s_laserBlock pixels go through the decoding before the correction (the confidence, the masks
// and the phase before the correction stored), then through each stage of the correction in turn, the last
// of which stores the phase in the interim or the final form; the final form is not mirrored here. What a
// stage leaves for the next waits in the loop's own scratch.
constexpr std::ptrdiff_t s_laserBlock = 64;

template <auto Decode, bool final, bool vertices>
void decodeWithLaser(const DecodeConstants& c, const std::uint16_t* firstWords,
                     const std::uint16_t* secondWords, std::int16_t* confidence, std::int16_t* phase,
                     float* vertexPlanes)
{
    const std::ptrdiff_t wordStep = c.decoding.interleaved ? 2 : 1;
    const std::ptrdiff_t n = c.decoding.pixelCount;
    alignas(32) float scratch[4][s_laserBlock];
    for (std::ptrdiff_t start = c.decoding.begin; start < c.decoding.end; start += s_laserBlock) {
        const std::ptrdiff_t stop =
                start + s_laserBlock < c.decoding.end ? start + s_laserBlock : c.decoding.end;
        for (std::ptrdiff_t i = start; i < stop; i += 8) {
            const DecodedPixels d =
                    Decode(c, i, loadWords(firstWords + wordStep * i), loadWords(secondWords + wordStep * i));
            storeConfidenceAndMasks<false>(c, i, d, confidence);
            storeWords(phase + i, d.phase);
        }
        for (std::ptrdiff_t i = start; i < stop; i += 8) {
            const LaserReciprocals r = laserReciprocals8(fromWords(loadWords(phase + i)), c);
            store8(scratch[0] + (i - start), r.u);
            store8(scratch[1] + (i - start), r.w);
        }
        for (std::ptrdiff_t i = start; i < stop; i += 8) {
            const LaserTerms terms =
                    laserTerms8({load8(scratch[0] + (i - start)), load8(scratch[1] + (i - start))}, i, c);
            store8(scratch[0] + (i - start), terms.a);
            store8(scratch[1] + (i - start), terms.b);
            store8(scratch[2] + (i - start), terms.e);
            store8(scratch[3] + (i - start), terms.behind);
        }
        for (std::ptrdiff_t i = start; i < stop; i += 8) {
            const LaserTerms terms{load8(scratch[0] + (i - start)), load8(scratch[1] + (i - start)),
                                   load8(scratch[2] + (i - start)), load8(scratch[3] + (i - start))};
            DecodedPixels d{{},
                            {},
                            loadWords(c.decoding.lowConfidenceMask + i),
                            loadWords(c.decoding.saturationMask + i),
                            loadWords(c.decoding.markerMask + i),
                            {}};
            d.phase = withoutRemovedCode(laserRoot8(fromWords(loadWords(phase + i)), terms, d.invalid));
            if constexpr (!final) {
                storeWords(phase + i, interimPhase<false>(d));
            } else {
                storeFinal<vertices>(phase, vertexPlanes, n, i, finalPixels<false, vertices>(c, i, d));
            }
        }
    }
}

// A format that goes on to the filter stage, decoded as the call asks.
template <auto Decode, bool phaseWords>
void decodeFormat(const DecodeConstants& c, const std::uint16_t* firstWords, const std::uint16_t* secondWords,
                  std::int16_t* confidence, std::int16_t* phase, float* vertexPlanes)
{
    if (!c.decoding.finalCodes) {
        decodeGroups<decodeAndStore8<Decode, phaseWords, false, false>>(c, firstWords, secondWords,
                                                                        confidence, phase, vertexPlanes);
    } else if (c.decoding.mirrorWidth != 0) {
        if (vertexPlanes)
            decodeMirrored<Decode, phaseWords, true>(c, firstWords, secondWords, confidence, phase,
                                                     vertexPlanes);
        else
            decodeMirrored<Decode, phaseWords, false>(c, firstWords, secondWords, confidence, phase,
                                                      vertexPlanes);
    } else if (vertexPlanes) {
        decodeGroups<decodeAndStore8<Decode, phaseWords, true, true>>(c, firstWords, secondWords, confidence,
                                                                      phase, vertexPlanes);
    } else {
        decodeGroups<decodeAndStore8<Decode, phaseWords, true, false>>(c, firstWords, secondWords, confidence,
                                                                       phase, vertexPlanes);
    }
}

// The formats whose phases are corrected, with the corrections K.
template <typename K>
void decodeCorrected(const DecodeConstants& c, const std::uint16_t* firstWords,
                     const std::uint16_t* secondWords, std::int16_t* confidence, std::int16_t* phase,
                     float* vertexPlanes)
{
    switch (c.decoding.format) {
    case RawFormat::inPhaseQuadrature:
        decodeFormat<decodeInPhaseQuadrature8<K>, false>(c, firstWords, secondWords, confidence, phase,
                                                         vertexPlanes);
        break;
    case RawFormat::statusInPhaseQuadrature:
        decodeFormat<decodeStatusWords8<K>, false>(c, firstWords, secondWords, confidence, phase,
                                                   vertexPlanes);
        break;
    case RawFormat::confidencePhase:
        decodeFormat<decodeConfidencePhase8<K>, true>(c, firstWords, secondWords, confidence, phase,
                                                      vertexPlanes);
        break;
    default:
        break;
    }
}

// "M8IQ" with the laser geometry, with the corrections K.
template <typename K>
void decodeWithLaserAsAsked(const DecodeConstants& c, const std::uint16_t* firstWords,
                            const std::uint16_t* secondWords, std::int16_t* confidence, std::int16_t* phase,
                            float* vertexPlanes)
{
    if (!c.decoding.finalCodes)
        decodeWithLaser<decodeStatusWords8<K>, false, false>(c, firstWords, secondWords, confidence, phase,
                                                             vertexPlanes);
    else if (vertexPlanes)
        decodeWithLaser<decodeStatusWords8<K>, true, true>(c, firstWords, secondWords, confidence, phase,
                                                           vertexPlanes);
    else
        decodeWithLaser<decodeStatusWords8<K>, true, false>(c, firstWords, secondWords, confidence, phase,
                                                            vertexPlanes);
}

void decodeRawFrame(const RawFrameDecoding& d, const std::uint16_t* firstWords,
                    const std::uint16_t* secondWords, std::int16_t* confidence, std::int16_t* phase,
                    float* vertexPlanes)
{
    if (!d.rayPlanes)
        vertexPlanes = nullptr;
    const DecodeConstants c(d);
    switch (d.format) {
    case RawFormat::inPhaseQuadrature:
    case RawFormat::statusInPhaseQuadrature:
    case RawFormat::confidencePhase:
        // The laser geometry corrects "M8IQ" phases only.
        if (d.laserGeometry && d.format == RawFormat::statusInPhaseQuadrature) {
            if (d.cyclicTable)
                decodeWithLaserAsAsked<Corrections<true, true>>(c, firstWords, secondWords, confidence, phase,
                                                                vertexPlanes);
            else
                decodeWithLaserAsAsked<Corrections<false, true>>(c, firstWords, secondWords, confidence,
                                                                 phase, vertexPlanes);
        } else if (d.cyclicTable) {
            decodeCorrected<Corrections<true, false>>(c, firstWords, secondWords, confidence, phase,
                                                      vertexPlanes);
        } else {
            decodeCorrected<Corrections<false, false>>(c, firstWords, secondWords, confidence, phase,
                                                       vertexPlanes);
        }
        break;
    case RawFormat::confidenceDepth:
        decodeGroups<decodeConfidenceDepth8>(c, firstWords, secondWords, confidence, phase, vertexPlanes);
        break;
    case RawFormat::tiConfidencePhase:
        decodeGroups<decodeTiWords8>(c, firstWords, secondWords, confidence, phase, vertexPlanes);
        break;
    case RawFormat::stereoCodes:
        if (vertexPlanes) {
            const auto* codes = reinterpret_cast<const std::uint8_t*>(firstWords);
            for (std::ptrdiff_t i = d.begin; i < d.end; i += 8)
                decodeStereoCodes8(d, i, codes, vertexPlanes);
        }
        break;
    case RawFormat::none:
        break;
    }
    _mm_sfence();
}
