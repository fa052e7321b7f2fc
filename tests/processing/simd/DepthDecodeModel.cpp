// The scalar reference of the depth main pass's decoding, one pixel at a time in plain integers and floats.
#include "DepthDecodeModel.h"

#include <cmath>
#include <cstddef>

namespace Kestravion::Test {

namespace {

// Wraps modulo 65536 into the signed range, for example 40000 to -25536. Going through unsigned
// types keeps the masking well defined for negative input.
std::int16_t low16(std::int64_t value)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(value) & 0xFFFFU));
}

// Truncation toward zero keeping the low 16 bits; a value that is not a number or lies outside the 32-bit
// range gives 0, as the processor's conversion does.
std::int16_t truncated16(float value)
{
    // This test must come before the cast, because converting such a float to an integer is
    // undefined. Values that pass may still wrap: 70000.0 gives 4464.
    if (std::isnan(value) || value >= 2147483648.0F || value < -2147483648.0F)
        return 0;
    return low16(static_cast<std::int64_t>(value));
}

bool bit(unsigned word, int n)
{
    return ((word >> n) & 1U) != 0;
}

std::int16_t maskOf(bool condition)
{
    return condition ? std::int16_t{-1} : std::int16_t{0};
}

// The spheroid correction applies only to a record made from a laser position, with finite terms.
bool usableGeometry(const float* g)
{
    // The negated comparison also rejects a g[6] that is not a number.
    if (!g || !(g[6] > 0.0F))
        return false;
    // Elements 6 to 21 are exactly those that laserCorrected reads.
    for (int j = 6; j < 22; ++j) {
        if (!std::isfinite(g[j]))
            return false;
    }
    return true;
}

struct Ray
{
    float x, y, z;
};

// Returns false where the corrected phase is negative, infinite or not a number.
bool laserCorrected(const float* g, const Ray& r, int& phase)
{
    const float f = static_cast<float>(phase);
    const float gg = f * f * 0.25F;
    // A phase of 0 makes u infinite, but w is then -1 / g[6], which is negative, so the choice of
    // result below returns the 0 unchanged.
    const float u = 1.0F / gg;
    const float w = 1.0F / (gg - g[6]);
    float m[7];
    for (int j = 1; j <= 6; ++j)
        m[j] = g[5 + 2 * j] * u + g[6 + 2 * j] * w;
    // M = ((m4, m1, m2), (m1, m5, m3), (m2, m3, m6)); c the half laser position; d the unit ray.
    const float M[3][3] = {{m[4], m[1], m[2]}, {m[1], m[5], m[3]}, {m[2], m[3], m[6]}};
    const float c[3] = {g[19], g[20], g[21]};
    const float d[3] = {32768.0F * r.x, 32768.0F * r.y, 32768.0F * r.z};
    float md[3];
    float mc[3];
    for (int row = 0; row < 3; ++row) {
        md[row] = M[row][0] * d[0] + M[row][1] * d[1] + M[row][2] * d[2];
        mc[row] = M[row][0] * c[0] + M[row][1] * c[1] + M[row][2] * c[2];
    }
    const float a = 2.0F * (d[0] * md[0] + d[1] * md[1] + d[2] * md[2]);
    const float b = 2.0F * (d[0] * mc[0] + d[1] * mc[1] + d[2] * mc[2]);
    const float e = c[0] * mc[0] + c[1] * mc[1] + c[2] * mc[2] - 1.0F;
    // With s the distance along d, (s d - c)' M (s d - c) = 1 becomes (a / 2) s² - b s + e = 0.
    // The root with the plus sign is taken and doubled, as gg was built from half the phase.
    const float t = 2.0F * (b + std::sqrt(b * b - 2.0F * a * e)) / a;
    // A negative w means that half the phase is shorter than the square root of g[6]; no spheroid
    // exists there and the phase stays as it was.
    const float result = w < 0.0F ? f : t;
    // The negated comparison catches a value that is not a number. Results between -1 and 0 pass
    // and truncate to 0.
    if (!(result > -1.0F) || std::isinf(result))
        return false;
    phase = static_cast<int>(result < 32767.0F ? result : 32767.0F);
    return true;
}

// Decodes one pixel per call into vectors that decodeModel has already sized. It holds references
// only, so both structures must outlive it.
struct Frame
{
    const DecodeModelInput& in;
    DecodeModelOutput& out;

    std::size_t n() const { return static_cast<std::size_t>(in.pixelCount); }

    // Interleaved data alternates 8 words of each stream: pixel 9 has its first word at 17 and its
    // second at 25. secondWords is not read then and may be null.
    std::uint16_t first(std::size_t i) const { return in.firstWords[in.interleaved ? i + (i & ~7U) : i]; }
    std::uint16_t second(std::size_t i) const
    {
        return in.interleaved ? in.firstWords[i + (i & ~7U) + 8] : in.secondWords[i];
    }
    Ray ray(std::size_t i) const { return {in.rays[i], in.rays[n() + i], in.rays[2 * n() + i]}; }
    bool low(int confidence) const
    {
        // The threshold wraps to 16 bits as well, so 40000 acts as -25536 and no pixel counts as
        // low. A confidence equal to the threshold is not low.
        return confidence < static_cast<std::int16_t>(low16(in.confidenceThreshold));
    }

    // Cyclic error, offset and gradient, modulo one turn.
    int corrected(std::size_t i, int phase) const
    {
        // The table is indexed by the uncorrected phase, so this step comes before offset and
        // gradient. The index can be negative after modelArctangent, hence a pointer to the
        // table's centre.
        if (in.cyclicCentre)
            phase = in.cyclicCentre[phase];
        // One turn is 32768. Phase 100 with offset 37 and gradient -150 gives -87, which becomes
        // 32681; a sum of 32966 wraps to -32570 and ends at 198.
        int p = low16(phase - in.phaseOffset + in.gradient[i]);
        return p < 0 ? p + 32768 : p;
    }

    void vertex(std::size_t i, bool masked, float e, int code)
    {
        if (!in.wantVertices || !in.rays)
            return;
        const Ray r = ray(i);
        out.vertices[i] = masked ? 0.0F : r.x * e;
        out.vertices[n() + i] = masked ? 0.0F : r.y * e;
        // A masked point carries its reason in z: code -32767 gives -1 and -32766 gives -2.
        out.vertices[2 * n() + i] = masked ? -32768.0F - static_cast<float>(code) : r.z * e;
    }

    void samples(std::size_t i, int I, int Q, bool saturated, bool marker)
    {
        const int sum = std::abs(I) + std::abs(Q);
        // Zeroing happens before the threshold test, so with a positive threshold a saturated or
        // marked pixel is also set in the low-confidence mask. The masks can overlap; the code
        // below keeps one reason by priority.
        const int confidence = saturated || marker ? 0 : (sum > 32767 ? 32767 : sum);
        const bool isLow = low(confidence);
        out.confidence[i] = static_cast<std::int16_t>(confidence);
        out.masks[LowConfidenceMask][i] = maskOf(isLow);
        out.masks[SaturationMask][i] = maskOf(saturated);
        out.masks[MarkerMask][i] = maskOf(marker);
        int p = corrected(i, modelArctangent(I, Q));
        bool geometryFailed = false;
        if (in.fourCC == Core::FOURCC_M8IQ && usableGeometry(in.laserGeometry) && in.rays)
            geometryFailed = !laserCorrected(in.laserGeometry, ray(i), p);
        // 32001 is reserved for a failed laser correction, so a measured phase of that value moves
        // to 32000.
        int code = p == 32001 ? 32000 : p;
        if (marker)
            code = 32004;
        else if (saturated)
            code = 32003;
        else if (isLow)
            code = 32002;
        else if (geometryFailed)
            code = 32001;
        out.phase[i] = static_cast<std::int16_t>(code);
    }

    void decodeIQ(std::size_t i)
    {
        const int I = static_cast<std::int16_t>(first(i));
        const int Q = static_cast<std::int16_t>(second(i));
        samples(i, I, Q, I == 0x7FFF || Q == 0x7FFF, I == 0x7FFD || Q == 0x7FFD);
    }

    void decodeM8IQ(std::size_t i)
    {
        const unsigned A = first(i);
        const unsigned B = second(i);
        const bool extended = bit(B, 15);
        const int status = (bit(A, 14) ? 1 : 0) + (bit(B, 14) ? 2 : 0);
        const int scale = extended ? 4 : 2;
        // Scaling shifts the flag bits out of the word: by 4 it drops bits 15 and 14, by 2 only
        // bit 15. With A = 0x3FFF and B = 0x8001 the samples are -4 and 4.
        samples(i, low16(static_cast<std::int16_t>(A) * scale), low16(static_cast<std::int16_t>(B) * scale),
                extended && status == 3, extended && status == 2);
    }

    void decodeI8CP(std::size_t i)
    {
        const unsigned C = first(i);
        const unsigned P = second(i);
        const bool saturated = bit(C, 13);
        const bool invalidWord = P == 0x8003;
        const int c = static_cast<int>(C & 0x1FFF);
        // Judged on the transmitted confidence, not on the zero stored for an invalid word. Such a
        // word with low confidence therefore gets 32002, while its own mask is still set.
        const bool isLow = low(c);
        out.confidence[i] = static_cast<std::int16_t>(saturated || invalidWord ? 0 : c);
        out.masks[LowConfidenceMask][i] = maskOf(isLow);
        out.masks[SaturationMask][i] = maskOf(saturated);
        out.masks[InvalidWordMask][i] = maskOf(invalidWord);
        const int p = corrected(i, static_cast<int>(P & 0x3FFF) * 2);
        int code = p == 32001 ? 32000 : p;
        if (saturated)
            code = 32003;
        else if (isLow)
            code = 32002;
        else if (invalidWord)
            code = 32005;
        out.phase[i] = static_cast<std::int16_t>(code);
    }

    void decodeI8CD(std::size_t i, float scale)
    {
        const unsigned W = first(i);
        const unsigned v = second(i) & 0x3FFFU;
        const int c = static_cast<int>(W & 0x1FFF);
        const bool above = v > in.maxRawDepthValue;
        const bool invalid = bit(W, 13) || bit(W, 14) || bit(W, 15) || above;
        const bool isLow = low(c);
        out.confidence[i] = static_cast<std::int16_t>(invalid ? 0 : c);
        // The test for 0 matters when maxRawDepthValue is 0: the scale is then infinite, and 0
        // times infinity is not a number.
        const float q = v == 0 ? 0.0F : static_cast<float>(v) * scale;
        // Only the stored phase is capped. With a maximum of 8192 the scale is 4, so v = 8192
        // gives q = 32768, phase 32767 and a vertex from 32768.
        int code = truncated16(q < 32767.0F ? q : 32767.0F);
        if (bit(W, 13))
            code = -32766;
        else if (isLow)
            code = -32767;
        else if (bit(W, 15))
            code = -32764;
        else if (bit(W, 14))
            code = -32763;
        else if (above)
            code = -32762;
        out.phase[i] = static_cast<std::int16_t>(code);
        vertex(i, invalid || isLow, q * in.range, code);
    }

    void decodeTI32(std::size_t i)
    {
        const unsigned C = first(i);
        const unsigned P = second(i);
        const int c = static_cast<int>(C & 0x0FFF);
        const bool saturated = bit(P, 15);
        const bool isLow = low(c);
        out.confidence[i] = static_cast<std::int16_t>(saturated ? 0 : c);
        // The 12-bit phase times 8 reaches 32760. A scale of 1.7 makes that 55692, which wraps to
        // -9844 and, after the addition below, to 22924.
        int p = truncated16(static_cast<float>(static_cast<int>(P & 0x0FFF) * 8) * in.outputScale);
        if (p < 0)
            p += 32768;
        const int code = saturated ? -32766 : (isLow ? -32767 : p);
        out.phase[i] = static_cast<std::int16_t>(code);
        // Unlike decodeI8CD, the vertex uses the truncated and wrapped phase.
        vertex(i, isLow || saturated, static_cast<float>(code) * in.range, code);
    }

    void decodeSTLR(std::size_t i)
    {
        if (!in.wantVertices || !in.rays)
            return;
        // Here the stream holds one byte per pixel, so the index counts bytes and interleaving
        // plays no part.
        const std::uint8_t b = reinterpret_cast<const std::uint8_t*>(in.firstWords)[i];
        const Ray r = ray(i);
        if (b == 0) {
            out.vertices[i] = 0.0F;
            out.vertices[n() + i] = 0.0F;
            out.vertices[2 * n() + i] = -1.0F;
            return;
        }
        // The ends are fixed: bytes 1 to 4 give 10 m, and 255 gives 170 where the formula would
        // round to 169. Byte 100 gives 431 mm.
        const long millimetres = b < 5 ? 10000 : (b == 255 ? 170 : std::lround(43111.25 / b));
        const float z = static_cast<float>(millimetres) * 0.001F;
        // Dividing by r.z stretches the ray until its depth equals z.
        out.vertices[i] = r.x * z / r.z;
        out.vertices[n() + i] = r.y * z / r.z;
        out.vertices[2 * n() + i] = z;
    }
};

} // namespace

// Angle of (i, -q) at 32768 per turn. Half, quarter and eighth turns are folded into k until 0 <=
// y <= x, where the polynomial applies. For i = q = 100, k ends at -8192, the polynomial gives
// 4097 and the result is -4095.
std::int16_t modelArctangent(int i, int q)
{
    int x = i;
    int y = -q;
    int k = 0;
    if (-q < 0) {
        x = -i;
        y = q;
        k = -16384;
    }
    if (x < 0) {
        const int turned = y;
        y = -x;
        x = turned;
        k += 8192;
    }
    if (y > x) {
        const int sum = x + y;
        y -= x;
        x = sum;
        k += 4096;
    }
    float v = 0.0F;
    // x is 0 here only when both samples are 0; v then stays 0 and the result is 0.
    if (x != 0) {
        const float K = 5215.18896F;
        const float C0 = 0.0264032613F * K;
        const float C1 = 0.0973442346F * K;
        const float C2 = 0.188137144F * K;
        const float C3 = 0.331661165F * K;
        const float C4 = 1.00007045F * K;
        // Multiplying by the reciprocal can round differently from y / x, which may change the
        // truncated result.
        const float t = static_cast<float>(y) * (1.0F / static_cast<float>(x));
        const float t2 = t * t;
        v = t * (C4 - t2 * (C3 - t2 * (C2 - t2 * (C1 - t2 * C0))));
    }
    return low16(static_cast<std::int64_t>(v) + k);
}

DecodeModelOutput decodeModel(const DecodeModelInput& in)
{
    DecodeModelOutput out;
    Frame frame{in, out};
    const std::size_t n = frame.n();
    const std::uint32_t f = in.fourCC;
    const bool iq = f == Core::FOURCC_I8IQ || f == Core::FOURCC_PIQ;
    const bool m8iq = f == Core::FOURCC_M8IQ;
    const bool i8cp = f == Core::FOURCC_I8CP;
    const bool i8cd = f == Core::FOURCC_I8CD;
    const bool ti32 = f == Core::FOURCC_TI32;
    const bool stlr = f == Core::FOURCC_STLR;
    // These formats leave interim phase codes and masks; the others end here and get no masks.
    out.continuesToFilterStage = iq || m8iq || i8cp;
    if (iq || m8iq || i8cp || i8cd || ti32) {
        out.confidence.assign(n, 0);
        out.phase.assign(n, 0);
    }
    if (out.continuesToFilterStage) {
        out.masks[LowConfidenceMask].assign(n, 0);
        out.masks[SaturationMask].assign(n, 0);
        out.masks[i8cp ? InvalidWordMask : MarkerMask].assign(n, 0);
    }
    // Must match the conditions under which vertex and decodeSTLR write, or they would index an
    // empty vector. The three planes x, y and z follow one another, n values each.
    if ((i8cd || ti32 || stlr) && in.wantVertices && in.rays)
        out.vertices.assign(3 * n, 0.0F);
    const float depthScale = 32768.0F / static_cast<float>(in.maxRawDepthValue);
    // An unknown format matches no branch and returns with its vectors empty.
    for (std::size_t i = 0; i < n; ++i) {
        if (iq)
            frame.decodeIQ(i);
        else if (m8iq)
            frame.decodeM8IQ(i);
        else if (i8cp)
            frame.decodeI8CP(i);
        else if (i8cd)
            frame.decodeI8CD(i, depthScale);
        else if (ti32)
            frame.decodeTI32(i);
        else if (stlr)
            frame.decodeSTLR(i);
    }
    return out;
}

} // namespace Kestravion::Test
