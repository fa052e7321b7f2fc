// The examples of the raw-frame helpers, the projection and output passes, phase smoothing and laser
// selection, run on every depth processor class this machine can execute.
#include "DepthProcessorTesting.h"
#include "GuardedMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Kestravion::Test {
namespace {

using Calc::Processor;
using Utils::Threading::RecursiveAutoLock;

// 32 pixels, or four blocks of 8. The tests below lay out their raw words by such blocks, so the
// width has to stay a multiple of 8.
constexpr int s_width = 16;
constexpr int s_height = 2;
constexpr int s_pixels = s_width * s_height;

// Holds a new processor of one level for each test, configured for the small frame. Tests may
// overwrite its tables and settings, since no other test sees them.
class DepthPassTest : public ::testing::TestWithParam<ProcessorLevel>
{
protected:
    void SetUp() override
    {
        processor = GetParam().make();
        // When this fails, GoogleTest does not run the test body, so the tests can use the pointer
        // without checking it.
        ASSERT_TRUE(processor);
        processor->configure(depthSettings(s_width, s_height));
        processor->setCameraParameters(cameraFor(s_width, s_height));
    }

    std::unique_ptr<Processor> processor;
};

// One pair of raw words with the offset and gradient applied to it, and the results expected at
// each pixel.
struct PassDecodeCase
{
    const char* name;
    std::uint16_t confidenceWord;
    std::uint16_t phaseWord;
    std::int16_t offset;
    std::int16_t gradient;
    std::int16_t confidence;
    std::int16_t phase;
};

TEST_P(DepthPassTest, DecodesPhaseAndConfidenceWithCodesInPriority)
{
    // Confidence is the low 13 bits, and bit 13 marks saturation, which wins over low confidence.
    // Phase is the low 14 bits doubled, minus the offset, plus the gradient: 0x0800 gives 0x1000 -
    // 20 - 4. Phase 0 with offset 1 is -1, which wraps to 32767. Only the exact word 0x8003 means
    // aliased; 0xC010 is plain phase 0x10.
    const PassDecodeCase cases[] = {
            {"saturated and below the threshold", 0x2000 | 10, 0x1000, 0, 0, 0, -32766},
            {"below the threshold keeps its confidence", 10, 0x1000, 0, 0, 10, -32767},
            {"aliased", 100, 0x8003, 0, 0, 0, -32765},
            {"valid", 100, 0x1000, 0, 0, 100, 0x2000},
            {"offset below zero wraps up a turn", 100, 0, 1, 0, 100, 32767},
            {"gradient added", 0x1FFF, 0x1000, 0, 5, 0x1FFF, 0x2005},
            // Every bit of the 13-bit confidence and of the 14-bit phase.
            {"every bit of both fields", 0x1FFF, 0x3FFF, 0, 0, 0x1FFF, 0x7FFE},
            {"offset and gradient together", 60, 0x0800, 20, -4, 60, 0x1000 - 24},
            {"upper bits of both words ignored", 0xC000 | 70, 0xC000 | 0x0010, 0, 0, 70, 0x20},
    };
    Processor& p = *processor;
    RecursiveAutoLock guard(p.lock());
    Calc::FramePass pass = p.framePass();
    // The format is set by hand on the pass, because decodePhaseConfidenceFrame writes nothing for
    // formats such as I8IQ, as the next test shows.
    pass.format.code = Core::FOURCC_I8CP;
    // Points into the processor's own table. What is written here stays for the next frame, so
    // each case fills it again, also with zeros.
    std::int16_t* gradient = Calc::ProcessorInternals::gradientTable(p, 0);
    for (const PassDecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        pass.phaseOffset = c.offset;
        for (int i = 0; i < s_pixels; ++i)
            gradient[i] = c.gradient;
        auto raw = alignedMap<std::uint16_t>(2 * s_pixels);
        // Interleaved layout: 8 confidence words, then the 8 phase words of the same pixels. Pixel
        // 9 has its confidence at word 17 and its phase at word 25.
        for (int block = 0; block < s_pixels / 8; ++block) {
            for (int i = 0; i < 8; ++i) {
                raw[16 * block + i] = c.confidenceWord;
                raw[16 * block + 8 + i] = c.phaseWord;
            }
        }
        auto confidence = alignedMap<std::int16_t>(s_pixels);
        auto phase = alignedMap<std::int16_t>(s_pixels);
        p.decodePhaseConfidenceFrame(pass, raw.get(), confidence.get(), phase.get());
        for (int i = 0; i < s_pixels; ++i) {
            // Fatal, so that a wrong case stops at its first pixel instead of reporting all 32.
            ASSERT_EQ(confidence[i], c.confidence) << "pixel " << i;
            ASSERT_EQ(phase[i], c.phase) << "pixel " << i;
        }
    }
}

TEST_P(DepthPassTest, FormatPassesWriteNothingForOtherFormats)
{
    Processor& p = *processor;
    RecursiveAutoLock guard(p.lock());
    Calc::FramePass pass = p.framePass();
    pass.format.code = Core::FOURCC_I8IQ;
    auto raw = alignedMap<std::uint16_t>(2 * s_pixels);
    auto out = alignedMap<std::uint16_t>(s_pixels);
    auto phase = alignedMap<std::int16_t>(s_pixels);
    // A value put there beforehand: if either call wrote to the maps, the first element would no
    // longer be 77.
    out[0] = 77;
    phase[0] = 77;
    p.extractUpperNibbles(pass, raw.get(), nullptr, out.get());
    // The same buffer serves as confidence map here, so one check covers both calls. Reading it
    // through the signed type is allowed, since signed and unsigned versions of a type may alias.
    p.decodePhaseConfidenceFrame(pass, raw.get(), reinterpret_cast<std::int16_t*>(out.get()), phase.get());
    EXPECT_EQ(out[0], 77);
    EXPECT_EQ(phase[0], 77);
}

TEST_P(DepthPassTest, ExtractsUpperNibblesOfOneOrTwoBlockFrames)
{
    Processor& p = *processor;
    RecursiveAutoLock guard(p.lock());
    Calc::FramePass pass = p.framePass();
    pass.format.code = Core::FOURCC_TI32;
    for (bool twoBlocks : {false, true}) {
        SCOPED_TRACE(twoBlocks ? "two blocks" : "one block");
        // The flag tells the pass which layout to read: pixels in consecutive blocks of 8, or each
        // block followed by a second one that is skipped.
        pass.format.flag = twoBlocks;
        auto raw = alignedMap<std::uint16_t>(2 * s_pixels);
        const int step = twoBlocks ? 16 : 8;
        for (int i = 0; i < s_pixels; ++i) {
            // Pixel i carries the nibble i % 16 above the filler 0xABC, which must not show in the
            // result. With two blocks, pixel 9 sits at word 17 as 0x9ABC and gives 9.
            raw[(i / 8) * step + i % 8] = static_cast<std::uint16_t>(((i % 16) << 12) | 0x0ABC);
            // The skipped block holds the nibble 15, so reading it by mistake would give 15 for
            // pixels that expect something else.
            if (twoBlocks)
                raw[(i / 8) * step + 8 + i % 8] = 0xF000; // the second block is not read
        }
        auto out = alignedMap<std::uint16_t>(s_pixels);
        p.extractUpperNibbles(pass, raw.get(), nullptr, out.get());
        for (int i = 0; i < s_pixels; ++i)
            ASSERT_EQ(out[i], i % 16) << "pixel " << i;
    }
}

TEST_P(DepthPassTest, GathersMetadataBytesFromSignBits)
{
    Processor& p = *processor;
    RecursiveAutoLock guard(p.lock());
    auto raw = alignedMap<std::int16_t>(64);
    // Word j of a group gives bit j of the byte, set when the word is negative. Words 0, 2 and 7
    // are negative here: 1 + 4 + 128 = 0x85.
    const std::int16_t first[8] = {-1, 0, -1, 0, 0, 0, 0, -1};
    for (int j = 0; j < 8; ++j) {
        raw[j] = first[j];
        raw[8 + j] = -1;               // the unread half of each group
        raw[16 + j] = j == 6 ? -2 : 5; // byte 1: bit 6
        // The extremes of the type: only the sign counts, not the size. Words 48 to 51 are
        // negative, which gives 0x0F.
        raw[48 + j] = j < 4 ? -32768 : 32767;
    }
    std::uint8_t bytes[3] = {};
    // Reads two groups of 16 words, starting at the first. The third byte is left for the call
    // below.
    p.extractMetadataBits(raw.get(), bytes, 0, 2);
    EXPECT_EQ(bytes[0], 0x85);
    EXPECT_EQ(bytes[1], 0x40);
    // Metadata byte 3 starts 3 * 16 words in: the caller passes eight times the byte index.
    p.extractMetadataBits(raw.get(), bytes + 2, 3 * 8, 1);
    EXPECT_EQ(bytes[2], 0x0F);
}

// One raw sample added to an accumulator and its count, with the values expected after a single
// call.
struct AccumulateCase
{
    const char* name;
    std::int16_t raw;
    std::int16_t accumulator;
    std::int8_t count;
    std::int16_t accumulatorAfter;
    std::int8_t countAfter;
};

TEST_P(DepthPassTest, AccumulatesSigned12BitSamples)
{
    // The low 12 bits are a signed sample: 0x801 is 2049 - 4096 = -2047. An accumulator at 0x7FFF
    // is frozen and keeps its value, though its count still goes up. The wrapping sum is 2047 +
    // 30721 = 32768, which is stored as -32768.
    const AccumulateCase cases[] = {
            {"frozen accumulator", 5, 0x7FFF, 3, 0x7FFF, 4},
            {"0x0FFF adds -1", 0x0FFF, 10, 0, 9, 1},
            {"0x1801 adds -2047", 0x1801, 0, 1, -2047, 2},
            {"upper bits ignored", static_cast<std::int16_t>(0xF005), 1, 0, 6, 1},
            {"sum wraps at 16 bits", 0x07FF, 32767 - 2047 + 1, 0, static_cast<std::int16_t>(-32768), 1},
            {"count wraps at 8 bits", 1, 0, 127, 1, -128},
    };
    Processor& p = *processor;
    RecursiveAutoLock guard(p.lock());
    // Four samples for each pixel, in the four planes that computeIQ later combines.
    const int elements = 4 * s_pixels;
    for (const AccumulateCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::int16_t> raw(elements, c.raw);
        std::vector<std::int16_t> accumulators(elements, c.accumulator);
        std::vector<std::int8_t> counts(elements, c.count);
        p.accumulateSubFrame(raw.data(), accumulators.data(), counts.data());
        // The last and the first element are checked, so a loop that starts late or stops early is
        // noticed.
        EXPECT_EQ(accumulators[elements - 1], c.accumulatorAfter);
        EXPECT_EQ(counts[elements - 1], c.countAfter);
        EXPECT_EQ(accumulators[0], c.accumulatorAfter);
    }
}

struct IQCase
{
    const char* name;
    std::int16_t a[4];
    std::int16_t i;
    std::int16_t q;
};

TEST_P(DepthPassTest, ComputesIQFromFourSamples)
{
    const IQCase cases[] = {
            {"example", {100, 50, 40, 70}, 120, -40},
            {"first frozen", {0x7FFF, 50, 40, 70}, 0x7FFF, 0x7FFF},
            {"last frozen", {100, 50, 40, 0x7FFF}, 0x7FFF, 0x7FFF},
            {"doubling wraps at 16 bits",
             {20000, -20000, 0, 0},
             static_cast<std::int16_t>(40000),
             static_cast<std::int16_t>(-40000)},
    };
    Processor& p = *processor;
    RecursiveAutoLock guard(p.lock());
    for (const IQCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto accumulators = alignedMap<std::int16_t>(4 * s_pixels);
        // Each of the four samples has its own plane of s_pixels values, so the samples of a pixel
        // lie s_pixels apart.
        for (int plane = 0; plane < 4; ++plane)
            for (int i = 0; i < s_pixels; ++i)
                accumulators[plane * s_pixels + i] = c.a[plane];
        auto iq = alignedMap<std::int16_t>(2 * s_pixels);
        auto iqScalar = alignedMap<std::int16_t>(2 * s_pixels);
        p.computeIQ(accumulators.get(), iq.get());
        p.computeIQScalar(accumulators.get(), iqScalar.get());
        for (int i = 0; i < s_pixels; ++i) {
            ASSERT_EQ(iq[i], c.i);
            ASSERT_EQ(iq[s_pixels + i], c.q);
        }
        // The size is in bytes: two planes of 32 values of 2 bytes are 128. The vector and the
        // scalar path have to agree on the whole output.
        EXPECT_EQ(std::memcmp(iq.get(), iqScalar.get(), 4 * s_pixels), 0);
    }
}

TEST_P(DepthPassTest, DeinterleavesBlocksOfSixteenWords)
{
    Processor& p = *processor;
    RecursiveAutoLock guard(p.lock());
    auto source = alignedMap<std::int16_t>(2 * s_pixels);
    for (int i = 0; i < 2 * s_pixels; ++i)
        source[i] = static_cast<std::int16_t>(i % 16 == 3 ? -i : i);
    auto vector = alignedMap<std::int16_t>(2 * s_pixels);
    auto scalar = alignedMap<std::int16_t>(2 * s_pixels);
    p.deinterleaveBlocks(source.get(), vector.get());
    p.deinterleaveBlocksScalar(source.get(), scalar.get());
    for (int block = 0; block < 2 * s_pixels / 16; ++block) {
        for (int i = 0; i < 8; ++i) {
            // Words with even index go to the first half of the block and those with odd index to
            // the second, each half keeping its order.
            ASSERT_EQ(vector[16 * block + i], source[16 * block + 2 * i]);
            ASSERT_EQ(vector[16 * block + 8 + i], source[16 * block + 2 * i + 1]);
        }
    }
    EXPECT_EQ(std::memcmp(vector.get(), scalar.get(), 4 * s_pixels), 0);
}

TEST_P(DepthPassTest, ProjectsPhasesToVerticesAndDepth)
{
    struct Case
    {
        std::int16_t phase;
        float z;            // expected float Z when invalid
        std::int16_t depth; // expected depth when invalid
    };
    // A negative phase is a code. Z is -(phase + 32768), and depth is 32000 plus that same
    // distance: -32767 gives -1 and 32001. Phase -1 is not a code in use but follows the same
    // rule: Z is -32767, and 64767 wraps to -769 in 16 bits.
    const Case invalid[] = {{-32767, -1.0F, 32001}, {-32766, -2.0F, 32002}, {-32765, -3.0F, 32003},
                            {-32764, -4.0F, 32004}, {-32768, 0.0F, 32000},  {-1, -32767.0F, -769}};
    Processor& p = *processor;
    RecursiveAutoLock guard(p.lock());
    auto phase = alignedMap<std::int16_t>(s_pixels);
    // From pixel 6 on, valid phases climb in steps of 1260 to 31500, which still fits 16 bits. The
    // first block of 8 mixes codes with valid phases.
    for (int i = 0; i < s_pixels; ++i)
        phase[i] = i < 6 ? invalid[i].phase : static_cast<std::int16_t>((i - 6) * 1260);
    auto planes = alignedMap<float>(3 * s_pixels);
    auto depth = alignedMap<std::int16_t>(s_pixels);
    p.computeFPVertexPlanes(phase.get(), planes.get());
    p.computeDepthMap(phase.get(), depth.get());
    const float f = p.settings().range;
    const float* rays = Calc::ProcessorInternals::rayPlanes(p);
    for (int i = 0; i < s_pixels; ++i) {
        SCOPED_TRACE(i);
        if (i < 6) {
            EXPECT_EQ(planes[i], 0.0F);
            EXPECT_EQ(planes[s_pixels + i], 0.0F);
            EXPECT_EQ(planes[2 * s_pixels + i], invalid[i].z);
            EXPECT_EQ(depth[i], invalid[i].depth);
            continue;
        }
        const float v = static_cast<float>(phase[i]);
        // Multiplied in the order the pass uses. The comparison is exact, and floats multiplied in
        // another order may round differently.
        const float e = f * v;
        EXPECT_EQ(planes[i], e * rays[i]);
        EXPECT_EQ(planes[s_pixels + i], e * rays[s_pixels + i]);
        EXPECT_EQ(planes[2 * s_pixels + i], e * rays[2 * s_pixels + i]);
        // Grouped differently from the vertices above: the factor 1000 * f is formed first. Depth
        // is then truncated toward zero and cut to its low 16 bits.
        const float mm = rays[2 * s_pixels + i] * v * (1000.0F * f);
        EXPECT_EQ(depth[i], static_cast<std::int16_t>(static_cast<std::int32_t>(mm)));
    }
    // Phase 0 is a valid point at the origin.
    EXPECT_EQ(planes[6], 0.0F);
    EXPECT_EQ(planes[2 * s_pixels + 6], 0.0F);
    EXPECT_EQ(depth[6], 0);
}

TEST_P(DepthPassTest, ConvertsVerticesToMillimetresWithCodesAndInterleavesWithinTheRecords)
{
    struct Case
    {
        const char* name;
        float x, y, z;
        Vertex expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Metres times 1000, truncated: 1.2345 gives 1234. A negative Z is a code, stored as 32000 - Z
    // with X and Y cleared, so -2 gives 32002. A depth of 40 m is 40000, which wraps to a negative
    // value and is then handled like a code: 32000 - 40 = 31960.
    const Case cases[] = {
            {"valid", 0.5F, -0.25F, 1.2345F, Vertex(500, -250, 1234)},
            {"saturated code", 0.0F, 0.0F, -2.0F, Vertex(0, 0, 32002)},
            {"low-confidence code", 0.0F, 0.0F, -1.0F, Vertex(0, 0, 32001)},
            {"zero depth is valid", 0.0123F, -0.0456F, 0.0F, Vertex(12, -45, 0)},
            {"truncated toward zero", -0.0019F, 0.0019F, 0.0019F, Vertex(-1, 1, 1)},
            {"beyond 32.767 m wraps negative", 0.1F, 0.1F, 40.0F, Vertex(0, 0, 32000 - 40)},
            {"not a number", nan, nan, nan, Vertex(0, 0, 0)},
    };
    Processor& p = *processor;
    RecursiveAutoLock guard(p.lock());
    auto planes = alignedMap<float>(3 * s_pixels);
    for (int i = 0; i < s_pixels; ++i) {
        // Seven cases over blocks of 8, so a case falls on a different position in the block each
        // time it comes round.
        const Case& c = cases[i % std::size(cases)];
        planes[i] = c.x;
        planes[s_pixels + i] = c.y;
        planes[2 * s_pixels + i] = c.z;
    }
    auto millimetres = alignedMap<std::int16_t>(3 * s_pixels);
    // The records end where the map ends: the vector stores write nothing past the last one.
    GuardedMap<Vertex> vertexMap(s_pixels);
    GuardedMap<FPVertex> fpVertexMap(s_pixels);
    const Vertex* vertices = vertexMap.get();
    const FPVertex* fpVertices = fpVertexMap.get();
    // Has to come first, because interleaveVertices reads the millimetre planes written here.
    // interleaveFPVertices takes the float planes directly and keeps the codes in metres form.
    p.convertVerticesToMillimetres(planes.get(), millimetres.get());
    p.interleaveVertices(millimetres.get(), vertexMap.get());
    p.interleaveFPVertices(planes.get(), fpVertexMap.get());
    EXPECT_TRUE(vertexMap.guardsIntact());
    EXPECT_TRUE(fpVertexMap.guardsIntact());
    for (int i = 0; i < s_pixels; ++i) {
        const Case& c = cases[i % std::size(cases)];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vertices[i].x, c.expected.x);
        EXPECT_EQ(vertices[i].y, c.expected.y);
        EXPECT_EQ(vertices[i].z, c.expected.z);
        // Compared as bytes, because one of the cases is NaN, which would not compare equal to
        // itself.
        EXPECT_EQ(std::memcmp(&fpVertices[i].x, &planes[i], 4), 0);
        EXPECT_EQ(std::memcmp(&fpVertices[i].z, &planes[2 * s_pixels + i], 4), 0);
    }
}

TEST_P(DepthPassTest, ProjectsIntoTheColourImageAndMarksWhatFallsOutside)
{
    struct Case
    {
        const char* name;
        float rayX, rayY, rayZ, z;
        bool valid;
        float u, v;
    };
    // Zero distortion, no translation: u = (fx * x / z + cx) / width.
    const Case cases[] = {
            {"on the colour axis", 0.0F, 0.0F, 1.0F, 2.0F, true, 0.5F, 0.5F},
            {"at u = 0", -1.0F, 0.0F, 1.0F, 1.0F, true, 0.0F, 0.5F},
            {"at u = 1", 1.0F, 0.0F, 1.0F, 1.0F, false, 0.0F, 0.0F},
            {"above the image", 0.0F, -1.5F, 1.0F, 1.0F, false, 0.0F, 0.0F},
            {"negative depth", 0.0F, 0.0F, 1.0F, -1.0F, false, 0.0F, 0.0F},
            {"on the colour camera's plane", 0.0F, 0.0F, 0.0F, 1.0F, false, 0.0F, 0.0F},
            {"not a number", std::numeric_limits<float>::quiet_NaN(), 0.0F, 1.0F, 1.0F, false, 0.0F, 0.0F},
    };
    StereoCameraParameters camera = cameraFor(s_width, s_height);
    // A colour image of 32 x 8 with its centre at (16, 4). A ray of X = -1 gives (-16 + 16) / 32 =
    // 0, which is inside, while X = 1 gives 32 / 32 = 1, which is outside: the range includes 0
    // but not 1. Y = -1.5 gives (-6 + 4) / 8 = -0.25.
    camera.colorIntrinsics = IntrinsicParameters(32, 8, 16.0F, 4.0F, 16.0F, 4.0F, 0, 0, 0, 0, 0);
    // No rotation and no shift, so a point keeps its coordinates on the way to the colour camera.
    camera.extrinsics = ExtrinsicParameters(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0);
    Processor& p = *processor;
    RecursiveAutoLock guard(p.lock());
    auto planes = alignedMap<float>(3 * s_pixels);
    for (int i = 0; i < s_pixels; ++i) {
        const Case& c = cases[i % std::size(cases)];
        // The rays are written straight into the processor's table, in place of those derived from
        // the camera, so that each pixel can have the ray its case needs.
        float* colorRays = Calc::ProcessorInternals::colorRayPlanes(p);
        colorRays[i] = c.rayX;
        colorRays[s_pixels + i] = c.rayY;
        colorRays[2 * s_pixels + i] = c.rayZ;
        // Only the Z plane is filled, since the expected positions follow from the colour rays and
        // the depth.
        planes[2 * s_pixels + i] = c.z;
    }
    auto uv = alignedMap<UV>(s_pixels);
    p.computeUVMap(planes.get(), uv.get(), &camera);
    for (int i = 0; i < s_pixels; ++i) {
        const Case& c = cases[i % std::size(cases)];
        SCOPED_TRACE(c.name);
        // Both coordinates take the marker value together, even when just one of them lies outside
        // the image.
        EXPECT_EQ(uv[i].u, c.valid ? c.u : -FLT_MAX);
        EXPECT_EQ(uv[i].v, c.valid ? c.v : -FLT_MAX);
    }
}

TEST_P(DepthPassTest, SmoothsOnlyValidPixelsAwayFromInvalidOnes)
{
    constexpr int width = 16;
    constexpr int height = 8;
    constexpr int pixels = width * height;
    Processor& p = *processor;
    RecursiveAutoLock guard(p.lock());
    // Replaces the fixture's two-row configuration with eight rows, so that pixels have neighbours
    // above and below. The camera is set again for the new size, after the configuration as in
    // SetUp.
    p.configure(depthSettings(width, height));
    p.setCameraParameters(cameraFor(width, height));
    // The smallest phase whose product with the scale passes 32767. With a scale of 100 that would
    // be 328, as 327 * 100 is still 32700. Phases below it get no weight in the smoothing.
    const int threshold = 32767 / Calc::ProcessorInternals::smoothingScale(p) + 1;

    struct Case
    {
        const char* name;
        // Plain function pointers, so the lambdas must stay without captures. They can still use
        // width and pixels, which are compile-time constants, but the threshold has to be passed
        // in.
        void (*fill)(std::int16_t* map, int threshold);
        void (*check)(const std::int16_t* before, const std::int16_t* after, int threshold);
    };
    const Case cases[] = {
            {"a constant map comes back unchanged",
             [](std::int16_t* map, int t) {
                 std::fill(map, map + pixels, static_cast<std::int16_t>(t + 1000));
             },
             [](const std::int16_t* before, const std::int16_t* after, int) {
                 EXPECT_EQ(std::memcmp(before, after, pixels * 2), 0);
             }},
            {"codes stay, and their neighbours weigh nothing",
             [](std::int16_t* map, int t) {
                 // Values well above the threshold that differ slightly, so the smoothing has
                 // something to average. The two codes lie away from the border, with valid pixels
                 // all round them.
                 for (int i = 0; i < pixels; ++i)
                     map[i] = static_cast<std::int16_t>(t + 2000 + (i % 3) * 7);
                 map[3 * width + 5] = -32767;
                 map[5 * width + 9] = -32766;
             },
             [](const std::int16_t* before, const std::int16_t* after, int) {
                 EXPECT_EQ(after[3 * width + 5], -32767);
                 EXPECT_EQ(after[5 * width + 9], -32766);
                 for (int i = 0; i < pixels; ++i) {
                     // If a code took part in the average, its large negative value could pull a
                     // neighbour below zero, and that neighbour would itself read as a code.
                     if (before[i] >= 0) {
                         EXPECT_GE(after[i], 0) << i;
                     }
                 }
             }},
            {"a pixel among zero weights keeps its value",
             [](std::int16_t* map, int t) {
                 std::fill(map, map + pixels, static_cast<std::int16_t>(t - 1)); // all below the threshold
                 // One pixel that stands out from the rest. If its neighbours had any weight it
                 // would move toward them. It is held at 0 or above, since a negative value would
                 // be a code.
                 map[4 * width + 4] = static_cast<std::int16_t>(t - 1000 > 0 ? t - 1000 : 0);
             },
             [](const std::int16_t* before, const std::int16_t* after, int) {
                 EXPECT_EQ(std::memcmp(before, after, pixels * 2), 0);
             }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto map = alignedMap<std::int16_t>(pixels);
        c.fill(map.get(), threshold);
        // Copied beforehand because smoothPhaseMap works in place.
        std::vector<std::int16_t> before(map.get(), map.get() + pixels);
        p.smoothPhaseMap(map.get());
        c.check(before.data(), map.get(), threshold);
    }
}

// Runs each test once for each level that this machine offers, with the level's name as suffix.
// The names therefore have to be unique and fit for a test name.
INSTANTIATE_TEST_SUITE_P(Levels, DepthPassTest, ::testing::ValuesIn(availableLevels()),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace Kestravion::Test
