// Every depth processor class gives the same bytes for every pass on the same random input, at frame sizes
// whose rows are whole blocks of 8 pixels and at some whose rows end in half a block, with every invalid
// code present; phase smoothing also matches a plain evaluation of its formulas,
// and the one walk of the output maps the single passes run one after another. Under the sanitizers the
// frames keep their width with fewer rows (rowsInThisBuild).
#include "DepthProcessorTesting.h"
#include "GuardedMap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <string>

namespace Kestravion::Test {
namespace {

using Calc::Processor;
using Utils::Threading::RecursiveAutoLock;

using PassOutputs = std::map<std::string, std::vector<unsigned char>>;

// Keeps a pass's result as raw bytes, so later comparisons are of bits, not values: two NaNs with
// the same bits count as equal, while 0.0 and -0.0 differ. A second call with the same pass name
// replaces the first result, so each name has to be unique within one run.
template <typename T>
void keep(PassOutputs& outputs, const std::string& pass, const T* data, std::size_t count)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    outputs[pass].assign(bytes, bytes + count * sizeof(T));
}

// The input that all levels of one test case share. The generator is seeded from the frame size
// alone, so a failure at a given size comes back on the next run with the same standard library.
struct RandomInput
{
    RandomInput(int width, int height)
        : n(width * height)
    {
        std::mt19937 random(static_cast<unsigned>(width * 7919 + height));
        std::uniform_int_distribution<int> word(0, 65535);
        std::uniform_int_distribution<int> validPhase(0, 32767);
        std::uniform_int_distribution<int> choice(0, 15);
        std::uniform_real_distribution<float> metres(-3.0F, 40.0F);
        raw = alignedMap<std::uint16_t>(2 * n);
        phase = alignedMap<std::int16_t>(n);
        gradient = alignedMap<std::int16_t>(n);
        floats = alignedMap<float>(3 * n);
        for (int i = 0; i < 2 * n; ++i)
            raw[i] = static_cast<std::uint16_t>(word(random));
        // Smooth regions with every invalid code sprinkled in, so the smoothing weights vary.
        for (int i = 0; i < n; ++i) {
            // Of the 16 choices, 0 to 6 give the seven codes -32768 to -32762, 7 gives an
            // arbitrary valid phase, and 8 to 15 give a gentle ramp with c as noise. At 640 x 480
            // the ramp ends at 8000 + 1917 + 958 + 15 = 10890, well inside 16 bits. The ramp
            // matters because smoothing computes a weight only where a pixel and its four
            // neighbours are all valid.
            const int c = choice(random);
            if (c < 7)
                phase[i] = static_cast<std::int16_t>(-32768 + c);
            else if (c == 7)
                phase[i] = static_cast<std::int16_t>(validPhase(random));
            else
                phase[i] = static_cast<std::int16_t>(8000 + (i % width) * 3 + (i / width) * 2 + c);
            // The remainder is 0 to 200, so the gradients run from -100 to 100.
            gradient[i] = static_cast<std::int16_t>(word(random) % 201 - 100);
        }
        const float special[] = {std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 -1.0F,
                                 -2.0F,
                                 -3.0F,
                                 0.0F,
                                 -0.0F};
        // Both conditions hold for 8 of every 65 floats, at indices 0, 5, 15, 20 and so on. Index
        // 0 gets special[0], a NaN, and index 15 gets special[7], -0.0. As 13, 5 and 8 share no
        // factor, a run of 520 floats holds each special value eight times.
        for (int i = 0; i < 3 * n; ++i)
            floats[i] = i % 13 < 8 && i % 5 == 0 ? special[i % 8] : metres(random);
    }

    int n;
    Calc::AlignedBuffer<std::uint16_t> raw;
    Calc::AlignedBuffer<std::int16_t> phase;
    Calc::AlignedBuffer<std::int16_t> gradient;
    Calc::AlignedBuffer<float> floats;
};

// Which maps a frame asks for together, and in which coordinate system. offsetRecords: the two record maps
// start one record past a 32-byte boundary, which the walk's streamed records cannot take.
struct OutputChoice
{
    const char* name;
    bool fpVertices, uv, millimetres, vertices, leftHanded;
    bool offsetRecords = false;
};

// The rows cover maps asked for without the ones they could be built from: "vertices without their
// planes" wants the 16-bit records but passes no millimetre map, and "planes alone left-handed"
// passes no output map except the planes themselves. The names become part of the result keys, so
// they must differ from each other.
const OutputChoice s_outputChoices[] = {
        {"every map", true, true, true, true, false},
        {"every map left-handed", true, true, true, true, true},
        {"float records left-handed", true, false, false, false, true},
        {"millimetre planes only", false, false, true, false, false},
        {"vertices without their planes", false, true, false, true, true},
        {"planes alone left-handed", false, false, false, false, true},
        {"every map, records off their alignment", true, true, true, true, true, true},
};

// The maps of one walk, and the same maps from the single passes one after another (the base class's
// form) on copies of the same planes: the walk must write the same bytes, and nothing past its maps.
void keepOutputWalk(PassOutputs& outputs, Processor& p, const StereoCameraParameters& camera,
                    const float* source, std::size_t n, const OutputChoice& choice, const std::string& name)
        KESTRAVION_REQUIRES(p.lock())
{
    // One full set of maps with its own copy of the planes, so that nothing one form does to its
    // planes can reach the other. Maps that are not asked for are allocated all the same and keep
    // their fill pattern, so a stray write by only one of the two forms shows up as a difference.
    struct Maps
    {
        explicit Maps(const float* source, std::size_t n, bool offsetRecords)
            : planes(alignedMap<float>(3 * n))
            , offset(offsetRecords ? 1 : 0)
            , fpVertices(n + offset)
            , uv(n)
            , millimetres(3 * n)
            , vertices(n + offset)
        {
            std::memcpy(planes.get(), source, 12 * n);
        }

        FPVertex* fpRecords() { return fpVertices.get() + offset; }
        Vertex* records() { return vertices.get() + offset; }

        Calc::OutputMaps request(const OutputChoice& choice, const StereoCameraParameters& camera)
        {
            // A null pointer stands for a map that is not wanted; the planes and the camera are
            // passed for every choice.
            return {planes.get(),
                    choice.fpVertices ? fpRecords() : nullptr,
                    choice.uv ? uv.get() : nullptr,
                    &camera,
                    choice.millimetres ? millimetres.get() : nullptr,
                    choice.vertices ? records() : nullptr,
                    choice.leftHanded};
        }

        Calc::AlignedBuffer<float> planes;
        // Must stay declared before fpVertices and vertices: members are initialised in
        // declaration order, and both sizes use the offset. The extra record makes room for n
        // records after the shift.
        std::size_t offset;
        GuardedMap<FPVertex> fpVertices;
        GuardedMap<UV> uv;
        GuardedMap<std::int16_t> millimetres;
        GuardedMap<Vertex> vertices;
    };
    Maps walked(source, n, choice.offsetRecords);
    Maps single(source, n, choice.offsetRecords);
    p.writeOutputMaps(walked.request(choice, camera));
    // The qualified name switches off virtual dispatch, so this runs the base class's form even
    // when p is a derived class that overrides it. Without the qualifier both sides would run the
    // same override and the comparison would prove nothing.
    p.Processor::writeOutputMaps(single.request(choice, camera));
    SCOPED_TRACE(name);
    // The sizes are bytes per pixel: 12 for three floats, 8 for a UV pair, 6 for three 16-bit
    // values.
    EXPECT_EQ(std::memcmp(walked.planes.get(), single.planes.get(), 12 * n), 0);
    EXPECT_EQ(std::memcmp(walked.fpRecords(), single.fpRecords(), 12 * n), 0);
    EXPECT_EQ(std::memcmp(walked.uv.get(), single.uv.get(), 8 * n), 0);
    EXPECT_EQ(std::memcmp(walked.millimetres.get(), single.millimetres.get(), 6 * n), 0);
    EXPECT_EQ(std::memcmp(walked.records(), single.records(), 6 * n), 0);
    EXPECT_TRUE(walked.fpVertices.guardsIntact() && walked.uv.guardsIntact() &&
                walked.millimetres.guardsIntact() && walked.vertices.guardsIntact());
    // Kept as well, so that the walks are compared between levels and not only with the base form
    // at the same level. Maps that were not requested are kept too, as unchanged fill pattern.
    keep(outputs, "walk planes " + name, walked.planes.get(), 3 * n);
    keep(outputs, "walk float vertices " + name, walked.fpRecords(), n);
    keep(outputs, "walk UV " + name, walked.uv.get(), n);
    keep(outputs, "walk millimetres " + name, walked.millimetres.get(), 3 * n);
    keep(outputs, "walk vertices " + name, walked.records(), n);
}

// Configures the processor, then runs the passes one by one and keeps each result under its own
// name. Most passes read the shared input instead of an earlier result, so a difference points at
// the pass that caused it; the exceptions are the vertex passes, which also run on planes computed
// here.
PassOutputs runEveryPass(Processor& p, const RandomInput& in, int width, int height)
        KESTRAVION_REQUIRES(p.lock())
{
    const std::size_t n = static_cast<std::size_t>(in.n);
    PassOutputs outputs;
    DepthProcessorData data = depthSettings(width, height);
    data.confidenceThreshold = 700;
    p.configure(data);
    const StereoCameraParameters camera = cameraFor(width, height);
    p.setCameraParameters(camera);
    Calc::FramePass pass = p.framePass();
    pass.phaseOffset = 1234;
    // Overwrites the processor's table in place with n 16-bit values, so it has to come after
    // configure and before the passes below.
    std::memcpy(Calc::ProcessorInternals::gradientTable(p, 0), in.gradient.get(), n * 2);

    auto confidence = alignedMap<std::int16_t>(n);
    auto phase = alignedMap<std::int16_t>(n);
    pass.format = {Core::FOURCC_I8CP, false, 4};
    p.decodePhaseConfidenceFrame(pass, in.raw.get(), confidence.get(), phase.get());
    keep(outputs, "decoded confidence", confidence.get(), n);
    keep(outputs, "decoded phase", phase.get(), n);

    auto nibbles = alignedMap<std::uint16_t>(n);
    pass.format = {Core::FOURCC_TI32, true, 4};
    p.extractUpperNibbles(pass, in.raw.get(), nullptr, nibbles.get());
    keep(outputs, "upper nibbles", nibbles.get(), n);

    // One bit a pixel: a 12 x 4 frame has 48 pixels and gives 6 bytes.
    std::vector<std::uint8_t> metadata(n / 8);
    p.extractMetadataBits(reinterpret_cast<const std::int16_t*>(in.raw.get()), metadata.data(), 0,
                          static_cast<unsigned>(n / 8));
    keep(outputs, "metadata bits", metadata.data(), metadata.size());

    auto words = alignedMap<std::int16_t>(2 * n);
    p.deinterleaveBlocks(reinterpret_cast<const std::int16_t*>(in.raw.get()), words.get());
    keep(outputs, "deinterleaved", words.get(), 2 * n);

    auto accumulators = alignedMap<std::int16_t>(4 * n);
    // Fills the 4n words in three parts: 4n bytes are the first 2n words from the raw data, then
    // come n phases and n gradients.
    std::memcpy(accumulators.get(), in.raw.get(), 4 * n);
    std::memcpy(accumulators.get() + 2 * n, in.phase.get(), 2 * n);
    std::memcpy(accumulators.get() + 3 * n, in.gradient.get(), 2 * n);
    // Puts the largest 16-bit value in at a fixed place, so that this extreme occurs at every
    // frame size and not just by chance.
    accumulators[5] = 0x7FFF;
    auto iq = alignedMap<std::int16_t>(2 * n);
    p.computeIQ(accumulators.get(), iq.get());
    keep(outputs, "I and Q", iq.get(), 2 * n);

    auto planes = alignedMap<float>(3 * n);
    p.computeFPVertexPlanes(in.phase.get(), planes.get());
    keep(outputs, "float vertex planes", planes.get(), 3 * n);
    auto depth = alignedMap<std::int16_t>(n);
    p.computeDepthMap(in.phase.get(), depth.get());
    keep(outputs, "depth map", depth.get(), n);

    // Each vertex pass runs on planes of plausible geometry and on the random floats with their
    // NaNs, infinities and signed zeros. interleaveVertices reads the millimetres made just before
    // it, so a fault in the conversion shows under both names.
    for (const auto& [name, source] :
         {std::pair{"from phases", planes.get()}, std::pair{"random", in.floats.get()}}) {
        auto millimetres = alignedMap<std::int16_t>(3 * n);
        p.convertVerticesToMillimetres(source, millimetres.get());
        keep(outputs, std::string("millimetres ") + name, millimetres.get(), 3 * n);
        auto vertices = alignedMap<Vertex>(n);
        p.interleaveVertices(millimetres.get(), vertices.get());
        keep(outputs, std::string("vertices ") + name, vertices.get(), n);
        auto fpVertices = alignedMap<FPVertex>(n);
        p.interleaveFPVertices(source, fpVertices.get());
        keep(outputs, std::string("float vertices ") + name, fpVertices.get(), n);
        auto uv = alignedMap<UV>(n);
        p.computeUVMap(source, uv.get(), &camera);
        keep(outputs, std::string("UV ") + name, uv.get(), n);
    }

    for (const auto& [name, source] :
         {std::pair{"from phases", planes.get()}, std::pair{"random", in.floats.get()}})
        for (const OutputChoice& choice : s_outputChoices)
            keepOutputWalk(outputs, p, camera, source, n, choice, std::string(choice.name) + " " + name);

    // Smoothing works in place, so it gets a copy: the input has to stay unchanged for the next
    // level and for smoothReference.
    auto smoothed = alignedMap<std::int16_t>(n);
    std::memcpy(smoothed.get(), in.phase.get(), n * 2);
    p.smoothPhaseMap(smoothed.get());
    keep(outputs, "smoothed phase", smoothed.get(), n);
    return outputs;
}

// The smoothing pass as written: weights over the interior rows, then 3 x 3 sums from running column sums.
std::vector<std::int16_t> smoothReference(const std::int16_t* map, int w, int h, int s,
                                          const std::int16_t* acos)
{
    const int n = w * h;
    // The smallest centre phase for which (c * s) >> 15 is at least 1, that is 32768 / s rounded
    // up. With s = 100, t is 327 + 1 = 328: 328 * 100 = 32800 shifts to 1, while 327 * 100 = 32700
    // shifts to 0. This keeps span, and with it the divisor below, above zero. s itself must not
    // be 0.
    const int t = static_cast<int>(32767U / static_cast<unsigned>(s) + 1U);
    std::vector<std::int32_t> weight(n + 2 * w + 2, 0);
    // One product fits in 32 bits, but the sum of nine may not: 9 * 32767 * 32767 is about 9.7
    // billion.
    std::vector<std::int64_t> product(n + 2 * w + 2, 0);
    auto at = [w](int x, int y) { return (y + 1) * w + x + 1; }; // one zero row and column around
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            const int c = map[y * w + x], l = map[y * w + x - 1], r = map[y * w + x + 1];
            const int u = map[(y - 1) * w + x], d = map[(y + 1) * w + x];
            // Table index for pixels that are too small, invalid or next to an invalid one.
            // Computed indices stay within 0 to 1024, so 1025 is an entry of its own and the table
            // needs at least 1026 entries.
            int k = 1025;
            if (c >= t && l >= 0 && r >= 0 && u >= 0 && d >= 0) {
                // The neighbours are known to be 0 to 32767 here, so the two squares add up to at
                // most 2147352578, which just fits in an int.
                const float spread = static_cast<float>(((l - r) * (l - r) + (u - d) * (u - d)) >> 9);
                const float span = static_cast<float>((c * s) >> 15);
                // A flat neighbourhood gives 0, and the index grows with the local slope. With l -
                // r = 32, u = d and span = 4, spread is 1024 >> 9 = 2 and k is 2 * 1024 / (2 + 2)
                // = 512.
                k = static_cast<int>(spread * 1024.0F / (0.125F * span * span + spread));
            }
            weight[at(x, y)] = acos[k];
            product[at(x, y)] = static_cast<std::int64_t>(acos[k]) * c;
        }
    }
    // Starts as a copy, so invalid pixels and those with no weight around them keep their value.
    std::vector<std::int16_t> out(map, map + n);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::int64_t ws = 0, ps = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int yy = y + dy, xx = x + dx;
                    if (yy < 0 || yy >= h || xx < 0 || xx >= w)
                        continue;
                    ws += weight[at(xx, yy)];
                    ps += product[at(xx, yy)];
                }
            }
            // The weighted mean, cut to an integer: weights 100 and 300 on phases 8000 and 8040
            // give 3212000 / 400 = 8030. Border pixels have no weight of their own but still take
            // the mean of their interior neighbours. The sums must be divided as floats, since the
            // result is compared bit for bit and another precision could round differently.
            if (map[y * w + x] >= 0 && ws != 0)
                out[y * w + x] = static_cast<std::int16_t>(static_cast<float>(ps) / static_cast<float>(ws));
        }
    }
    return out;
}

struct FrameSize
{
    int width;
    int height;

    // GoogleTest finds this by argument-dependent lookup and prints sizes such as 12x4 in its
    // messages.
    friend void PrintTo(const FrameSize& size, std::ostream* stream)
    {
        *stream << size.width << "x" << size.height;
    }
};

class LevelEqualityTest : public ::testing::TestWithParam<FrameSize>
{};

// The first available level supplies the reference for all passes, and its smoothing is also
// checked against the plain formulas. The other levels are then compared with that first one.
TEST_P(LevelEqualityTest, EveryLevelWritesTheSameBytes)
{
    const auto [width, height] = GetParam();
    const RandomInput input(width, height);
    const std::vector<ProcessorLevel> levels = availableLevels();
    // With no levels the loop would not run and the test would pass without comparing anything.
    ASSERT_FALSE(levels.empty());
    PassOutputs reference;
    for (const ProcessorLevel& level : levels) {
        SCOPED_TRACE(level.name);
        const std::unique_ptr<Processor> processor = level.make();
        Processor& p = *processor;
        // Declared after the processor, so the lock is released before the processor that owns it
        // is destroyed.
        RecursiveAutoLock guard(p.lock());
        const PassOutputs outputs = runEveryPass(p, input, width, height);
        if (reference.empty()) {
            reference = outputs;
            const std::vector<std::int16_t> expected = smoothReference(
                    input.phase.get(), width, height, Calc::ProcessorInternals::smoothingScale(p),
                    Calc::ProcessorInternals::acosTable(p));
            // Stored in the reference only. The loop below goes over a level's own outputs, so
            // this extra entry is not looked for there.
            keep(reference, "smoothing reference", expected.data(), expected.size());
            EXPECT_EQ(reference["smoothed phase"], reference["smoothing reference"]);
            continue;
        }
        for (const auto& [pass, bytes] : outputs)
            EXPECT_TRUE(bytes == reference[pass]) << pass << " differs from " << levels.front().name;
    }
}

// The widths 636, 324 and 12 leave 4 pixels after their whole blocks of 8, for example 636 = 79 *
// 8 + 4. The smallest frame, 12 x 4, has just 10 x 2 interior pixels.
INSTANTIATE_TEST_SUITE_P(Sizes, LevelEqualityTest,
                         ::testing::Values(FrameSize{160, rowsInThisBuild(160, 120)},
                                           FrameSize{320, rowsInThisBuild(320, 240)},
                                           FrameSize{640, rowsInThisBuild(640, 480)},
                                           FrameSize{636, rowsInThisBuild(636, 480)},
                                           FrameSize{324, rowsInThisBuild(324, 240)}, FrameSize{12, 4}),
                         [](const auto& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, and they must be unique, so no two sizes in the list may be
                             // equal.
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

} // namespace
} // namespace Kestravion::Test
