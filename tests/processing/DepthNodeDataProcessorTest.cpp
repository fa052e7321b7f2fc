// The depth data processor on a test host with real shared memory, over a depth processor that records
// its passes: configuration and its refusals, the closure of the wanted maps, both paths, handedness, the
// cycles of sub-frames and accumulation runs, frame metadata, and every way a frame can fail.
#include "processing/DepthNodeDataProcessor.h"
#include "camera-model/frames/RawDepthFrames.h"
#include "processing/DepthProcessingTesting.h"
#include "remote/ExceptionFactoryPrivate.h"
#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using Calc::DepthNodeDataProcessor;
using Map = Calc::DepthDataBuffer::Map;
using Record = Calc::DepthDataBuffer;

// Marks bytes that no conversion has written. A write that happens to store 0xa5 goes unseen, so
// the checks based on it compare long runs of bytes rather than single ones.
constexpr unsigned char canary = 0xa5;
constexpr int width = 32;
constexpr int height = 16;
constexpr int pixels = width * height;
constexpr int poolBuffers = 4;

// A processor whose scratch blocks can be refused.
class ScarceDepthProcessor : public DepthNodeDataProcessor
{
public:
    using DepthNodeDataProcessor::DepthNodeDataProcessor;
    // The flag is read at the moment of the request, so a test can refuse the blocks for one
    // setProcessorData call and grant them for the next on the same processor. Null stands for
    // memory that could not be had.
    void* allocateRawBuffer(int size) override
    {
        return refuseScratch ? nullptr : DepthNodeDataProcessor::allocateRawBuffer(size);
    }
    bool refuseScratch = false;
};

// Tests fill this with designated initialisers, so the fields have to be named in the order they
// are declared here, and a field left out keeps its default.
struct NodeOptions
{
    int width = 32;
    int height = 16;
    // 0 gives the raw path; phaseFramesFlag gives the direct path, where the frames already carry
    // phase and confidence.
    std::uint64_t depthFlags = 0;
    bool withProcessor = true;
};

// One depth node streaming for two contexts, over a recording depth processor; every pool buffer starts
// filled with the canary.
class DepthProcessing : public HostFixture
{
protected:
    // Has to run before the other helpers are used: it sets n and w, on which the record
    // capacities, the buffer size and segment() depend, and then builds the node. Calling it again
    // would replace the node and leave pointers taken from the old one behind.
    void makeNode(NodeOptions options = {})
    {
        n = options.width * options.height;
        w = options.width;
        // With withProcessor off both this pointer and recorder are null, so such a test must
        // judge by the record and the buffers and not by recorded passes.
        auto processor = options.withProcessor ? std::make_unique<RecordingProcessor>() : nullptr;
        // The raw pointer is taken before the processor is moved into the node; afterwards the
        // local pointer is empty.
        recorder = processor.get();
        // A local copy, so that the record factory below captures a plain number. The factory is
        // used for records of contexts added later, when this function's locals may be gone.
        const int count = n;
        // The first lambda captures the local processor by reference and moves from it. It
        // therefore has to be called during this construction, and once: a second call would hand
        // over a null processor.
        node = std::make_unique<FrameHost>(
                [&processor, options](Calc::ProcessorHost& owner) {
                    return std::make_unique<ScarceDepthProcessor>(owner, std::move(processor),
                                                                  options.depthFlags,
                                                                  DepthNodeDataProcessor::imuBoardCapability);
                },
                [count] { return depthRecord(count); }, 8 * n, poolBuffers, depthBufferSize(n));
        // The buffers are reached through the node's pool, so this cannot happen before the node
        // exists. Each is filled to its full length, which lets a test also notice writes behind
        // the last region.
        for (int index = 0; index < poolBuffers; ++index)
            std::memset(segment(index), canary, static_cast<std::size_t>(depthBufferSize(n)));
        for (FrameContext* context : {first.get(), second.get()}) {
            node->addContext(*context);
        }
    }

    // Finds the buffer by pool name, index and size instead of through a record, so it works
    // before the first conversion and for buffers that no record names. The size has to be the one
    // the node was created with.
    unsigned char* segment(int index)
    {
        return static_cast<unsigned char*>(Utils::SharedMemoryManager::get(
                Utils::SharedMemoryManager::getName(poolId()), static_cast<unsigned int>(index),
                static_cast<unsigned int>(depthBufferSize(n))));
    }
    std::uint64_t poolId()
    {
        // The using declaration makes the inherited member nameable from outside the class
        // hierarchy. The address taken through it is still a pointer to a member of the class that
        // declares it, which is why it can be applied to a processor that is not a Peek.
        struct Peek : DepthNodeDataProcessor
        {
            using DepthNodeDataProcessor::sharedMemoryId;
        };
        return (processor().*(&Peek::sharedMemoryId))();
    }
    // The static cast holds because makeNode builds no other kind of processor.
    ScarceDepthProcessor& processor() { return static_cast<ScarceDepthProcessor&>(node->processor()); }
    Record& record(FrameContext& context) { return *dynamic_cast<Record*>(node->record(context)); }

    // Offers the frame and has the first context take it.
    void convert(const std::vector<std::uint8_t>& frame, int counter = 1)
    {
        // A refused offer ends only this helper, not the calling test, whose later expectations
        // then run against the record as it was. The second context is left undispatched, and a
        // test that needs it dispatches it itself.
        ASSERT_TRUE(node->offer(frame, counter));
        node->dispatch(*first);
    }

    // The offset counts bytes, while the returned pointer is indexed in elements of T. The record
    // has to name a buffer, so this is for frames that were converted.
    template <typename T>
    const T* map(const Record& out, int offset)
    {
        return reinterpret_cast<const T*>(segment(out.bufferIndex) + offset);
    }

    // Where each region starts with the capacities of depthRecord.
    int regionOffset(Map map) const
    {
        // Regions in buffer order with their bytes per pixel. With 512 pixels they start at 0,
        // 1024, 2048, 6144, 9216, 15360 and 18432, and the last one ends at 24576. The order has
        // to follow the processor's layout, or the tests read one map where another lies.
        const std::vector<std::pair<Map, int>> order = {
                {Map::phaseMap, 2},         {Map::confidenceMap, 2}, {Map::uvMap, 8},
                {Map::vertices, 6},         {Map::fpVertices, 12},   {Map::planarVertices, 6},
                {Map::fpPlanarVertices, 12}};
        int offset = 0;
        for (const auto& [region, bytes] : order) {
            if (region == map)
                return offset;
            // Rounds the region up to the next multiple of 32 bytes: 100 bytes would take (100 +
            // 31) / 32 * 32 = 128, while 1024 stays 1024.
            offset += (n * bytes + 31) / 32 * 32;
        }
        // Reached for the two depth maps, which have no region in the list. Their values are read
        // through the planar vertices, from element 2 * n on.
        return -1;
    }

    // Compares the whole buffer and not just the regions, so a stray byte in the tail counts as
    // well.
    bool untouched(int index)
    {
        const unsigned char* bytes = segment(index);
        return std::all_of(bytes, bytes + depthBufferSize(n), [](unsigned char b) { return b == canary; });
    }

    // The row count is derived as n / w, so the frame has the size the node was made for. Tests
    // that build a frame before makeNode would get the default 32 by 16.
    std::vector<std::uint8_t> frameOf(Core::FourCCs code, const DepthScene& scene = {},
                                      const FrameMetadata& metadata = {})
    {
        return rawDepthFrame(code, w, n / w, scene, metadata);
    }

    // Not owned. It points into the node's processor and is valid as long as the node made by
    // makeNode lives.
    RecordingProcessor* recorder = nullptr;
    int n = pixels;
    int w = width;
};

// --- configuration -------------------------------------------------------------------------------------

struct ClosureCase
{
    const char* name;
    bool direct;
    EnabledOutputMaps wanted;
    // Written positionally in the instantiation, so its nine values follow the declaration order
    // of EnabledOutputMaps, while the wanted maps are named.
    EnabledOutputMaps closed;
};

class DepthClosure : public DepthProcessing, public ::testing::WithParamInterface<ClosureCase>
{};

// Fields: phase, depth, confidence, vertices, FP vertices, planar, FP planar, UV, FP depth.
TEST_P(DepthClosure, AddsTheMapsTheWantedOnesAreDerivedFrom)
{
    const ClosureCase& c = GetParam();
    makeNode({.depthFlags = c.direct ? DepthNodeDataProcessor::phaseFramesFlag : 0});
    DepthProcessorData data = depthStream(Core::FOURCC_PIQ, width, height);
    data.enabledOutputMaps = c.wanted;
    processor().setProcessorData(data);
    // The closure is settled by the configuration alone, so it can be read back without a frame.
    // Each field is compared separately, so a failure names the map that differs.
    const EnabledOutputMaps got = processor().enabledMaps();
    const EnabledOutputMaps& want = c.closed;
    EXPECT_EQ(got.doPhasemap, want.doPhasemap);
    EXPECT_EQ(got.doDepthmap, want.doDepthmap);
    EXPECT_EQ(got.doConfidence, want.doConfidence);
    EXPECT_EQ(got.doVertices, want.doVertices);
    EXPECT_EQ(got.doVerticesFP, want.doVerticesFP);
    EXPECT_EQ(got.doVerticesPlanar, want.doVerticesPlanar);
    EXPECT_EQ(got.doVerticesPlanarFP, want.doVerticesPlanarFP);
    EXPECT_EQ(got.doUVMap, want.doUVMap);
    EXPECT_EQ(got.doDepthmapFP, want.doDepthmapFP);
}

// A non-empty wish brings in phase and confidence. The raw path takes depth from the planar
// vertices, in both number formats, while the direct path gets by without them. Vertices on the
// direct path need both planar forms, and the UV map needs the floating-point one. An empty wish
// stays empty, so nothing is switched on by default.
INSTANTIATE_TEST_SUITE_P(
        Rules, DepthClosure,
        ::testing::Values(ClosureCase{"rawDepth",
                                      false,
                                      {.doDepthmap = true},
                                      {true, true, true, false, false, true, true, false, false}},
                          ClosureCase{"directDepth",
                                      true,
                                      {.doDepthmap = true},
                                      {true, true, true, false, false, false, false, false, false}},
                          ClosureCase{"confidenceOnly",
                                      false,
                                      {.doConfidence = true},
                                      {true, false, true, false, false, false, false, false, false}},
                          ClosureCase{"phaseOnly",
                                      false,
                                      {.doPhasemap = true},
                                      {true, false, true, false, false, false, false, false, false}},
                          ClosureCase{"directVertices",
                                      true,
                                      {.doVertices = true},
                                      {true, false, true, true, false, true, true, false, false}},
                          ClosureCase{"uvMap",
                                      false,
                                      {.doUVMap = true},
                                      {true, false, true, false, false, false, true, true, false}},
                          ClosureCase{"nothing", false, {}, {}}),
        [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase
{
    const char* name;
    // Applied to a configuration that is otherwise accepted, so the exception can only come from
    // this one change.
    std::function<void(DepthProcessorData&)> change;
};

class DepthRefusals : public DepthProcessing, public ::testing::WithParamInterface<RefusedCase>
{};

// A refused configuration changes nothing: the one before goes on converting.
TEST_P(DepthRefusals, LeaveThePreviousConfigurationInForce)
{
    makeNode();
    processor().setProcessorData(depthStream(Core::FOURCC_PIQ, width, height));
    // The refused configuration differs from the one in force in format and dealiasing, so a
    // setting that leaked through before the refusal would show in how the next frame is decoded.
    DepthProcessorData data = depthStream(Core::FOURCC_D8IQ, width, height);
    data.dealiasingMode = 1;
    GetParam().change(data);
    EXPECT_THROW(processor().setProcessorData(data), ConfigurationException);
    convert(frameOf(Core::FOURCC_PIQ));
    EXPECT_FALSE(record(*first).notReady);
    // One decode as PIQ is the mark of the old configuration. A dual-frequency frame with
    // dealiasing takes three decodes, the last of them as I8CP.
    ASSERT_EQ(recorder->count("processRawFrame"), 1);
    EXPECT_EQ(recorder->calls().back().fourCC, Core::FOURCC_PIQ);
}

// 128 is refused both as run length and as number of sub-frames. A sub-frame count of 0 is refused
// too, whereas DepthAccumulation shows that run lengths of 0 and below are accepted. The sub-frame
// cases also switch to ABAB, a format that is converted in cycles of sub-frames. NaN needs its own
// case because a test such as f <= 0 is false for it. A width of 34 leaves 2 over when divided by
// 4.
INSTANTIATE_TEST_SUITE_P(
        Settings, DepthRefusals,
        ::testing::Values(
                RefusedCase{"runOf128", [](DepthProcessorData& d) { d.frameAccumulationCount = 128; }},
                RefusedCase{"subFrames0",
                            [](DepthProcessorData& d) {
                                d.fourCC = Core::createFourCC(Core::FOURCC_ABAB);
                                d.microframeFilterArgs.maxCount = 0;
                            }},
                RefusedCase{"subFrames128",
                            [](DepthProcessorData& d) {
                                d.fourCC = Core::createFourCC(Core::FOURCC_ABAB);
                                d.microframeFilterArgs.maxCount = 128;
                            }},
                RefusedCase{"frequencyZero", [](DepthProcessorData& d) { d.mf2_mhz = 0.0F; }},
                RefusedCase{"frequencyNegative", [](DepthProcessorData& d) { d.mf1_mhz = -80.0F; }},
                RefusedCase{"frequencyNaN", [](DepthProcessorData& d) { d.mf1_mhz = std::nanf(""); }},
                RefusedCase{"frequencyInfinite", [](DepthProcessorData& d) { d.mf2_mhz = INFINITY; }},
                RefusedCase{"widthNotMultipleOf4", [](DepthProcessorData& d) { d.width = 34; }}),
        [](const auto& info) { return std::string(info.param.name); });

TEST_F(DepthProcessing, WithoutDepthProcessorConfigurationFailsAndFramesAreNotReady)
{
    makeNode({.withProcessor = false});
    EXPECT_THROW(processor().setProcessorData(depthStream(Core::FOURCC_PIQ, width, height)),
                 ConfigurationException);
    // Has to be harmless without a depth processor to pass the parameters to.
    processor().setCameraParameters(StereoCameraParameters());
    convert(frameOf(Core::FOURCC_PIQ));
    EXPECT_TRUE(record(*first).notReady);
    EXPECT_EQ(record(*first).bufferSize, 0);
    // Checks the first pool buffer, which a conversion from a fresh pool would be expected to use.
    // The sample must be back in any case, or a stream without a processor would run out of
    // samples.
    EXPECT_TRUE(untouched(0));
    EXPECT_EQ(node->freeSampleCount(), FrameHost::samples);
}

TEST_F(DepthProcessing, AFailedScratchAllocationFailsTheConfigurationUntilOneSucceeds)
{
    makeNode();
    processor().refuseScratch = true;
    // ABAB is used because its sub-frames are gathered in scratch blocks, so the configuration
    // cannot succeed without them.
    DepthProcessorData data = depthStream(Core::FOURCC_ABAB, width, height);
    EXPECT_THROW(processor().setProcessorData(data), ConfigurationException);
    // Unlike in DepthRefusals there is no earlier configuration to fall back on, so the frame has
    // to come out not ready, and no sub-frame may be written into the missing block.
    convert(frameOf(Core::FOURCC_ABAB));
    EXPECT_TRUE(record(*first).notReady);
    EXPECT_EQ(recorder->count("accumulateSubFrame"), 0);

    processor().refuseScratch = false;
    // The failure must leave no state behind that blocks a later configuration, here one of
    // another format.
    processor().setProcessorData(depthStream(Core::FOURCC_PIQ, width, height));
    convert(frameOf(Core::FOURCC_PIQ), 2);
    EXPECT_FALSE(record(*first).notReady);
}

TEST_F(DepthProcessing, BinningIsOffForSizesItsBlocksCannotTileWithOneLogLine)
{
    // The log is opened before the node is configured, so that a line written during the
    // configuration is counted as well.
    WarningLog log(WarningLog::ExceptionLines::Skipped);
    makeNode({.width = 32, .height = 12});
    DepthProcessorData data = depthStream(Core::FOURCC_PIQ, 32, 12);
    data.binningArgs = {Calc::PixelBinning::adaptiveMode, 100, 8};
    processor().setProcessorData(data);
    convert(rawDepthFrame(Core::FOURCC_PIQ, 32, 12, {}));
    EXPECT_FALSE(record(*first).notReady);
    // Each comparison adds 0 or 1. Exactly one match after a configuration and a frame means that
    // the line is not written again by the conversion.
    int lines = 0;
    for (const std::string& line : log.warnings())
        lines +=
                line.find("binning mode 2 is off: its blocks do not tile 32x12 samples") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

// The binning values are positional, with the mode first; the third-party view of a case is that
// its frame is valid and converts, but without binning.
struct UnbinnedCase
{
    const char* name;
    Core::FourCCs code;
    int width;
    int height;
    BinningArgs binning;
    std::uint64_t depthFlags = 0;
};

class DepthUnbinned : public DepthProcessing, public ::testing::WithParamInterface<UnbinnedCase>
{};

// Binning that the frames do not get is off for the depth processor too: its flying-pixel filter would
// otherwise take the walks of binned blocks over single pixels.
TEST_P(DepthUnbinned, FramesThatAreNotBinnedReachPassesConfiguredUnbinned)
{
    const UnbinnedCase& c = GetParam();
    makeNode({.width = c.width, .height = c.height, .depthFlags = c.depthFlags});
    DepthProcessorData data = depthStream(c.code, c.width, c.height);
    data.binningArgs = c.binning;
    data.flyingPixelRemovalFilterArgs1.enabled = true;
    processor().setProcessorData(data);
    // Camera parameters let the passes behind the decoding run too, so the binning mode is also
    // checked for the passes that compute depth and vertices.
    processor().setCameraParameters(StereoCameraParameters());
    convert(rawDepthFrame(c.code, c.width, c.height, {}));
    EXPECT_FALSE(record(*first).notReady);
    const auto calls = recorder->calls();
    // Without this the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(calls.empty());
    for (const auto& call : calls)
        EXPECT_EQ(call.binningMode, 0) << call.pass;
}

// Four separate reasons for not binning: 3 rows cannot be paired, 12 rows do not fit the adaptive
// blocks, I8CD is a format that binning does not take, and the direct path decodes phase frames
// unbinned. Modes 1 and 2 are both covered.
INSTANTIATE_TEST_SUITE_P(
        Frames, DepthUnbinned,
        ::testing::Values(UnbinnedCase{"fixedModeOnAnOddRowCount", Core::FOURCC_PIQ, 16, 3, {1, 100, 4}},
                          UnbinnedCase{
                                  "adaptiveModeBlocksThatDoNotTile", Core::FOURCC_PIQ, 32, 12, {2, 100, 8}},
                          UnbinnedCase{"aFormatBinningDoesNotTake", Core::FOURCC_I8CD, 32, 16, {1, 100, 4}},
                          UnbinnedCase{"phaseFrames",
                                       Core::FOURCC_I8CP,
                                       32,
                                       16,
                                       {1, 100, 4},
                                       DepthNodeDataProcessor::phaseFramesFlag}),
        [](const auto& info) { return std::string(info.param.name); });

// An unknown mode is no reason to refuse the configuration: setProcessorData returns normally, one
// critical line is written, and the frames are converted in the stream's own format.
TEST_F(DepthProcessing, AnUnsupportedBinningModeIsLoggedOnceAtCriticalAndForcesNoFormat)
{
    WarningLog log;
    makeNode();
    DepthProcessorData data = depthStream(Core::FOURCC_I8CP, width, height);
    data.binningArgs.mode = 3;
    processor().setProcessorData(data);
    // Three frames, so that a line written per frame would be counted three times.
    for (int frame = 1; frame <= 3; ++frame)
        convert(frameOf(Core::FOURCC_I8CP), frame);
    int critical = 0;
    for (const LogEntry& entry : log.entries())
        critical += entry.level == "CRITICAL:" && entry.text == "UNSUPPORTED BINNING MODE SELECTED";
    EXPECT_EQ(critical, 1);
    // Covers the first recorded pass whatever it is; the loop then covers the raw decodes.
    EXPECT_EQ(recorder->calls().front().fourCC, Core::FOURCC_I8CP);
    for (const auto& call : recorder->calls()) {
        if (call.pass == "processRawFrame") {
            EXPECT_EQ(call.fourCC, Core::FOURCC_I8CP);
        }
    }
}

// --- the two paths and the output record ------------------------------------------------------------------

TEST_F(DepthProcessing, RawPathFillsEveryRegionAndTheRecord)
{
    makeNode();
    processor().setProcessorData(depthStream(Core::FOURCC_PIQ, width, height));
    processor().setCameraParameters(StereoCameraParameters());
    convert(frameOf(Core::FOURCC_PIQ));
    const Record& out = record(*first);
    ASSERT_FALSE(out.notReady);
    EXPECT_EQ(out.bufferSize, depthBufferSize(n));
    EXPECT_EQ(out.timeOfArrival, 1000);
    EXPECT_EQ(out.timeOfCapture, 1001);
    // Sizes in bytes, indexed by Map value. With 512 pixels a 16-bit map has 1024 and the
    // floating-point vertices 6144. Together they make 54 bytes a pixel although the regions take
    // 48, because the two depth maps, 2 and 4 bytes a pixel, have no region of their own.
    const int sizes[] = {2 * n, 2 * n, 2 * n, 4 * n, 6 * n, 12 * n, 6 * n, 12 * n, 8 * n};
    for (int map = 0; map < Map::mapCount; ++map)
        EXPECT_EQ(out.maps[static_cast<std::size_t>(map)].size, sizes[map]) << "map " << map;
    EXPECT_EQ(map<std::int16_t>(out, regionOffset(Map::phaseMap))[3], 1003);
    EXPECT_EQ(map<std::int16_t>(out, regionOffset(Map::confidenceMap))[3], 500);
    // The depth map is the Z plane of the planar vertices.
    EXPECT_EQ(map<std::int16_t>(out, regionOffset(Map::planarVertices))[2 * n + 5], 1500);
    // Planar data holds n X values, then n Y values, then n Z values, so element 2 * n + 5 is the
    // Z of pixel 5. The integer maps carry a thousand times the floating-point value: 1500 against
    // 1.5.
    EXPECT_FLOAT_EQ(map<float>(out, regionOffset(Map::fpPlanarVertices))[2 * n + 5], 1.5F);
    EXPECT_EQ(map<Vertex>(out, regionOffset(Map::vertices))[7].z, 1500);
    EXPECT_FLOAT_EQ(map<FPVertex>(out, regionOffset(Map::fpVertices))[7].z, 1.5F);
    // The UV map is the vertex divided by its depth, here x / z = 0.25 / 1.5.
    EXPECT_FLOAT_EQ(map<UV>(out, regionOffset(Map::uvMap))[7].u, 0.25F / 1.5F);
    // Nothing behind the last region.
    const unsigned char* bytes = segment(out.bufferIndex);
    // 18432 + 6144 = 24576 with 512 pixels, the first byte that belongs to no region.
    const int end = regionOffset(Map::fpPlanarVertices) + 12 * n;
    EXPECT_TRUE(std::all_of(bytes + end, bytes + depthBufferSize(n),
                            [](unsigned char b) { return b == canary; }));
}

// With the depth map as the only wish, two passes are enough: decode, then compute depth. The raw
// path would go through the planar vertices for the same result.
TEST_F(DepthProcessing, DirectPathDecodesPhaseFramesAndComputesTheDepthMapItself)
{
    makeNode({.depthFlags = DepthNodeDataProcessor::phaseFramesFlag});
    DepthProcessorData data = depthStream(Core::FOURCC_I8CP, width, height);
    data.enabledOutputMaps = {.doDepthmap = true};
    processor().setProcessorData(data);
    processor().setCameraParameters(StereoCameraParameters());
    convert(frameOf(Core::FOURCC_I8CP));
    std::vector<std::string> passes;
    // rfind with position 0 tests for a prefix. Laser selection is left out because it is not part
    // of converting the frame.
    for (const auto& call : recorder->calls())
        if (call.pass.rfind("selectLaser", 0) != 0)
            passes.push_back(call.pass);
    EXPECT_EQ(passes, (std::vector<std::string>{"decodePhaseConfidenceFrame", "computeDepthMap"}));
    const Record& out = record(*first);
    EXPECT_EQ(out.maps[Map::depthMap].size, 2 * n);
    EXPECT_EQ(out.maps[Map::fpPlanarVertices].size, 0);
    // The depth map keeps its place in the Z plane even when planar vertices are not produced, so
    // readers find it at the same offset on both paths.
    EXPECT_EQ(map<std::int16_t>(out, regionOffset(Map::planarVertices))[2 * n], 1500);
}

struct HandednessCase
{
    const char* name;
    bool direct;
    int coordinateSystem;
    // The factor expected on Y: -1 for left-handed output, 1 for right-handed.
    float ySign;
};

class DepthHandedness : public DepthProcessing, public ::testing::WithParamInterface<HandednessCase>
{};

// Left-handed output negates Y of the vertices and both Y planes; the UV map is the same either way.
TEST_P(DepthHandedness, FlipsYButNotTheUvMap)
{
    const HandednessCase& c = GetParam();
    makeNode({.depthFlags = c.direct ? DepthNodeDataProcessor::phaseFramesFlag : 0});
    DepthProcessorData data = depthStream(c.direct ? Core::FOURCC_I8CP : Core::FOURCC_PIQ, width, height);
    data.coordinateSystemType = c.coordinateSystem;
    processor().setProcessorData(data);
    processor().setCameraParameters(StereoCameraParameters());
    convert(frameOf(c.direct ? Core::FOURCC_I8CP : Core::FOURCC_PIQ));
    const Record& out = record(*first);
    ASSERT_FALSE(out.notReady);
    EXPECT_EQ(out.coordinateSystemType, c.coordinateSystem);
    EXPECT_FLOAT_EQ(map<FPVertex>(out, regionOffset(Map::fpVertices))[9].y, c.ySign * 0.5F);
    // Element n + 9 lies in the Y plane and element 9, checked below, in the X plane. X must keep
    // its sign in both systems.
    EXPECT_FLOAT_EQ(map<float>(out, regionOffset(Map::fpPlanarVertices))[n + 9], c.ySign * 0.5F);
    EXPECT_EQ(map<std::int16_t>(out, regionOffset(Map::planarVertices))[n + 9],
              static_cast<int>(c.ySign * 500));
    EXPECT_EQ(map<Vertex>(out, regionOffset(Map::vertices))[9].y, static_cast<int>(c.ySign * 500));
    EXPECT_FLOAT_EQ(map<float>(out, regionOffset(Map::fpPlanarVertices))[9], 0.25F);
    // v is y / z with the unflipped Y, 0.5 / 1.5. Deriving the UV map from vertices that were
    // already negated would give -1/3 for left-handed output.
    EXPECT_FLOAT_EQ(map<UV>(out, regionOffset(Map::uvMap))[9].v, 0.5F / 1.5F);
}

// Both systems on both paths, since the two paths run different passes and each has to apply the
// flip once.
INSTANTIATE_TEST_SUITE_P(
        Paths, DepthHandedness,
        ::testing::Values(HandednessCase{"rawLeft", false, COORDINATE_SYSTEM_TYPE_LEFT_HANDED, -1.0F},
                          HandednessCase{"rawRight", false, COORDINATE_SYSTEM_TYPE_RIGHT_HANDED, 1.0F},
                          HandednessCase{"directLeft", true, COORDINATE_SYSTEM_TYPE_LEFT_HANDED, -1.0F},
                          HandednessCase{"directRight", true, COORDINATE_SYSTEM_TYPE_RIGHT_HANDED, 1.0F}),
        [](const auto& info) { return std::string(info.param.name); });

TEST_F(DepthProcessing, ASecondContextSharesTheConvertedBufferWithoutAConversion)
{
    makeNode();
    processor().setProcessorData(depthStream(Core::FOURCC_PIQ, width, height));
    processor().setCameraParameters(StereoCameraParameters());
    convert(frameOf(Core::FOURCC_PIQ));
    // Remembered after the first context's conversion, so the comparison below covers the second
    // dispatch alone.
    const int conversions = recorder->count("processRawFrame");
    node->dispatch(*second);
    EXPECT_EQ(recorder->count("processRawFrame"), conversions);
    const Record& a = record(*first);
    const Record& b = record(*second);
    EXPECT_FALSE(b.notReady);
    // Both records have to name the same buffer in the same pool, with the same map sizes and
    // capture time, since the second is filled without a pass of its own.
    EXPECT_EQ(b.bufferIndex, a.bufferIndex);
    EXPECT_EQ(b.bufferSize, a.bufferSize);
    EXPECT_EQ(b.sharedMemoryId, a.sharedMemoryId);
    EXPECT_EQ(b.timeOfCapture, a.timeOfCapture);
    for (int map = 0; map < Map::mapCount; ++map)
        EXPECT_EQ(b.maps[static_cast<std::size_t>(map)].size, a.maps[static_cast<std::size_t>(map)].size);
    EXPECT_EQ(node->freeSampleCount(), FrameHost::samples);
    // Two contexts take the same sample, yet it may go back to the pool once only; a double return
    // would let one sample be handed out twice.
    EXPECT_EQ(node->returnedTwice(), 0);
}

TEST_F(DepthProcessing, PhaseStepSubFramesGiveMapsOnceACycleIsComplete)
{
    makeNode();
    processor().setProcessorData(depthStream(Core::FOURCC_ABAB, width, height));
    const std::vector<std::uint8_t> frame = frameOf(Core::FOURCC_ABAB);
    // A cycle is four sub-frames, so maps are due with the 4th and the 8th. The second cycle shows
    // that the state starts afresh after the first.
    const bool expectMaps[] = {false, false, false, true, false, false, false, true};
    for (int k = 0; k < 8; ++k) {
        convert(frame, k + 1);
        const Record& out = record(*first);
        // A sub-frame inside a cycle is no failure. It is told apart from one by having no buffer
        // while notReady stays false.
        EXPECT_FALSE(out.notReady) << "sub-frame " << k + 1;
        EXPECT_EQ(out.bufferSize != 0, expectMaps[k]) << "sub-frame " << k + 1;
    }
    EXPECT_EQ(recorder->count("accumulateSubFrame"), 8);
    // Every sub-frame is accumulated, but the result is computed once per cycle: 8 / 4 = 2.
    EXPECT_EQ(recorder->count("computeIQ"), 2);
    for (const auto& call : recorder->calls()) {
        // What the sub-frames add up to is decoded as PIQ, not in the format the camera delivers.
        if (call.pass == "processRawFrame") {
            EXPECT_EQ(call.fourCC, Core::FOURCC_PIQ);
        }
    }
}

struct RunCase
{
    const char* name;
    int runLength;
    // One expectation per frame, so its length also sets how many frames the test offers.
    std::vector<bool> maps;
};

class DepthAccumulation : public DepthProcessing, public ::testing::WithParamInterface<RunCase>
{};

TEST_P(DepthAccumulation, DualFrequencyFramesGiveMapsAtTheEndOfEachRun)
{
    makeNode();
    DepthProcessorData data = depthStream(Core::FOURCC_D8IQ, width, height);
    data.dealiasingMode = 1;
    data.frameAccumulationCount = GetParam().runLength;
    processor().setProcessorData(data);
    const std::vector<std::uint8_t> frame = frameOf(Core::FOURCC_D8IQ);
    int frames = 0;
    for (bool expected : GetParam().maps) {
        convert(frame, ++frames);
        EXPECT_EQ(record(*first).bufferSize != 0, expected) << "frame " << frames;
        EXPECT_FALSE(record(*first).notReady) << "frame " << frames;
    }
    // Each frame with maps is decoded at both frequencies, then combined.
    const auto withMaps = std::count(GetParam().maps.begin(), GetParam().maps.end(), true);
    // In the case with a run of three, six frames give maps twice and are decoded 3 * 2 = 6 times.
    // Frames within a run are not decoded at all, so a decode per frame would show here as 18.
    EXPECT_EQ(recorder->count("processRawFrame"), 3 * withMaps);
    EXPECT_EQ(node->freeSampleCount(), FrameHost::samples);
}

// Run lengths of 0 and below act like 1: maps come with each frame. Two runs of three show that
// the count restarts at the end of a run.
INSTANTIATE_TEST_SUITE_P(Runs, DepthAccumulation,
                         ::testing::Values(RunCase{"three", 3, {false, false, true, false, false, true}},
                                           RunCase{"one", 1, {true, true, true}},
                                           RunCase{"zero", 0, {true, true}},
                                           RunCase{"negative", -5, {true, true}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DepthProcessing, DealiasingDecodesEachFrequencyUnfilteredThenTheCombinedFrame)
{
    makeNode();
    DepthProcessorData data = depthStream(Core::FOURCC_D8IQ, width, height);
    data.dealiasingMode = 1;
    // An arbitrary value other than 0, so the decode that gets the configured threshold can be
    // told from those that get none.
    data.confidenceThreshold = 77;
    processor().setProcessorData(data);
    convert(frameOf(Core::FOURCC_D8IQ));
    std::vector<RecordingProcessor::Call> decodes;
    for (const auto& call : recorder->calls())
        if (call.pass == "processRawFrame")
            decodes.push_back(call);
    ASSERT_EQ(decodes.size(), 3U);
    EXPECT_EQ(decodes[0].fourCC, Core::FOURCC_PIQ);
    // The two single-frequency decodes run with threshold 0, and the configured one takes effect
    // on the combined frame alone. Filtering earlier would take pixels away before the frequencies
    // are combined.
    EXPECT_EQ(decodes[0].confidenceThreshold, 0);
    EXPECT_EQ(decodes[1].confidenceThreshold, 0);
    // The distances count 16-bit elements. With n = 512 the second decode's first pointer lies 512
    // elements behind that of the first decode, and the first decode's second pointer lies 1024
    // behind. The blocks of the two frequencies thus alternate, and one frequency must step over
    // the other's block.
    EXPECT_EQ(static_cast<const std::int16_t*>(decodes[1].first) -
                      static_cast<const std::int16_t*>(decodes[0].first),
              n);
    EXPECT_EQ(static_cast<const std::int16_t*>(decodes[0].second) -
                      static_cast<const std::int16_t*>(decodes[0].first),
              2 * n);
    EXPECT_EQ(decodes[2].fourCC, Core::FOURCC_I8CP);
    EXPECT_EQ(decodes[2].confidenceThreshold, 77);
    // In the combined frame the two pointers are just 8 elements apart, against whole blocks of n
    // before.
    EXPECT_EQ(static_cast<const std::int16_t*>(decodes[2].second) -
                      static_cast<const std::int16_t*>(decodes[2].first),
              8);
}

TEST_F(DepthProcessing, ModeBitChangesAreReportedOnce)
{
    makeNode();
    DepthProcessorData data = depthStream(Core::FOURCC_D8IQ, width, height);
    data.dealiasingMode = 1;
    data.autoModeSwitchEnabled = true;
    processor().setProcessorData(data);
    DepthScene scene;
    int counter = 0;
    // The opening 0 equals the state at the start and is not reported. After it come the changes
    // to 1, to 0 and to 1; the repeated bits in between are silent.
    for (int bit : {0, 1, 1, 0, 0, 1}) {
        scene.modeBit = bit;
        convert(frameOf(Core::FOURCC_D8IQ, scene), ++counter);
    }
    EXPECT_EQ(node->reports().onTheFlyConfigurations, (std::vector<int>{1, 0, 1}));
}

// --- frame metadata
// -----------------------------------------------------------------------------------------

class DepthMetadata : public DepthProcessing
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, since makeNode dereferences the two contexts.
        DepthProcessing::SetUp();
        // A larger frame than the default, so that the metadata stream is long enough for a block.
        // A 16 by 16 frame, by contrast, has just 32 bytes of it.
        makeNode({.width = 128, .height = 64});
        DepthProcessorData data = depthStream(Core::FOURCC_M8IQ, 128, 64);
        // The section in force at the start, so a frame that carries 7 first reports nothing.
        data.sectionUID = 7;
        processor().setProcessorData(data);
    }
    std::vector<std::uint8_t> m8iq(const FrameMetadata& metadata)
    {
        return rawDepthFrame(Core::FOURCC_M8IQ, 128, 64, {}, metadata);
    }
};

// Changes are judged against the last frame and not against the configuration, which names section
// 7 throughout. So 9 is reported once for its four frames, and the return to 7 is reported
// although the configuration never left it. Lasers follow the same rule: 0 is already selected,
// then 2 and 65535 are selected once each.
TEST_F(DepthMetadata, SectionAndLaserChangesAreActedOnOnce)
{
    FrameMetadata metadata;
    const std::pair<std::uint16_t, std::uint16_t> frames[] = {{7, 0}, {9, 0}, {9, 0},
                                                              {9, 2}, {9, 2}, {7, 65535}};
    int counter = 0;
    for (const auto& [uid, laser] : frames) {
        metadata.sectionUID = uid;
        metadata.laser = laser;
        convert(m8iq(metadata), ++counter);
        EXPECT_FALSE(record(*first).notReady);
    }
    EXPECT_EQ(node->reports().sectionUIDs, (std::vector<int>{9, 7}));
    std::vector<std::string> lasers;
    for (const auto& call : recorder->calls())
        if (call.pass.rfind("selectLaser", 0) == 0)
            lasers.push_back(call.pass);
    // The first from the configuration.
    EXPECT_EQ(lasers, (std::vector<std::string>{"selectLaser:0", "selectLaser:2", "selectLaser:65535"}));
    // 65535 is the largest 16-bit value and has to arrive unsigned; through a signed 16-bit
    // variable it would become -1.
    EXPECT_EQ(record(*first).activeLasers, 65535);
}

struct TemperatureCase
{
    const char* name;
    std::int16_t sensor112;
    float expected;
};

class DepthTemperatures : public DepthMetadata, public ::testing::WithParamInterface<TemperatureCase>
{};

TEST_P(DepthTemperatures, ReachTheNodeWithSensor112SignExtended)
{
    FrameMetadata metadata;
    metadata.sensor112 = GetParam().sensor112;
    metadata.sensor103B = -5;
    metadata.imuFirmwareVersion = 3;
    convert(m8iq(metadata));
    const auto& reports = node->reports();
    // One frame gives one report. The assertion also guards the indexing below.
    ASSERT_EQ(reports.sensorValues.size(), 1U);
    // Key 274 carries the value of sensor112 and key 11 that of sensor103B, which is negative to
    // show that its sign survives as well.
    EXPECT_FLOAT_EQ(reports.sensorValues[0].get(274).value, GetParam().expected);
    EXPECT_FLOAT_EQ(reports.sensorValues[0].get(11).value, -5.0F);
    EXPECT_FLOAT_EQ(reports.sensorValues[0].get(66).value, 35.0F);
    EXPECT_EQ(reports.imuFirmwareVersions, (std::vector<int>{3}));
    EXPECT_EQ(reports.buttons.size(), 1U);
    EXPECT_TRUE(record(*first).metadata.valid);
}

// The value is a 12-bit two's complement number: 0x0FFF is 4095 - 4096 = -1, 0x07FF is 2047 and
// 0x0800 is 2048 - 4096 = -2048. In 0x7028 the top four bits are dropped, which leaves 0x028 = 40;
// taken as 16 bits it would read 28712.
INSTANTIATE_TEST_SUITE_P(Sensor112, DepthTemperatures,
                         ::testing::Values(TemperatureCase{"allOnes", 0x0FFF, -1.0F},
                                           TemperatureCase{"largest", 0x07FF, 2047.0F},
                                           TemperatureCase{"smallest", 0x0800, -2048.0F},
                                           TemperatureCase{"upperBitsIgnored", 0x7028, 40.0F}),
                         [](const auto& info) { return std::string(info.param.name); });

// 16 by 16 pixels at 4 bytes make the 1024 bytes. Too little metadata is no reason to drop the
// frame: the maps are delivered, the record's metadata is marked invalid, and neither the
// extraction nor a report to the node takes place.
TEST_F(DepthProcessing, AFrameOf1024BytesHasAMetadataStreamOf32BytesTooShortForABlock)
{
    makeNode({.width = 16, .height = 16});
    processor().setProcessorData(depthStream(Core::FOURCC_M8IQ, 16, 16));
    convert(std::vector<std::uint8_t>(1024, 0));
    EXPECT_FALSE(record(*first).notReady);
    EXPECT_FALSE(record(*first).metadata.valid);
    EXPECT_EQ(recorder->count("extractMetadataBits"), 0);
    EXPECT_TRUE(node->reports().sensorValues.empty());
}

// --- configurations a frame selects ----------------------------------------------------------------------

TEST_F(DepthMetadata, AConfigurationTheFrameSelectsAppliesToThatFrameWhenSizeAndFormatStay)
{
    // The callback runs inside the conversion and calls setProcessorData from there. The processor
    // therefore has to allow this re-entry and look up its configuration again afterwards. The new
    // configuration names the reported section, so the two agree from then on.
    node->onSectionUID = [this](std::uint16_t uid) {
        DepthProcessorData data = depthStream(Core::FOURCC_M8IQ, 128, 64);
        data.sectionUID = uid;
        data.confidenceThreshold = 123;
        processor().setProcessorData(data);
    };
    FrameMetadata metadata;
    metadata.sectionUID = 9;
    convert(m8iq(metadata));
    EXPECT_FALSE(record(*first).notReady);
    const auto calls = recorder->calls();
    const auto decode = std::find_if(calls.begin(), calls.end(),
                                     [](const auto& c) { return c.pass == "processRawFrame"; });
    ASSERT_NE(decode, calls.end());
    // 123 can only come from the configuration set in the callback, so the frame that caused the
    // switch was decoded with it.
    EXPECT_EQ(decode->confidenceThreshold, 123);
}

TEST_F(DepthMetadata, AConfigurationOfAnotherFormatDropsTheFrameAndStartsWithTheNext)
{
    // The frame at hand is laid out as M8IQ, but after the callback PIQ is in force. Decoding its
    // bytes under the new format would give wrong maps, so the frame is given up.
    node->onSectionUID = [this](std::uint16_t) {
        processor().setProcessorData(depthStream(Core::FOURCC_PIQ, 128, 64));
    };
    FrameMetadata metadata;
    metadata.sectionUID = 9;
    convert(m8iq(metadata));
    EXPECT_TRUE(record(*first).notReady);
    EXPECT_EQ(record(*first).bufferSize, 0);
    EXPECT_EQ(recorder->count("processRawFrame"), 0);
    EXPECT_EQ(node->freeSampleCount(), FrameHost::samples);
    convert(rawDepthFrame(Core::FOURCC_PIQ, 128, 64, {}), 2);
    EXPECT_FALSE(record(*first).notReady);
    // The count covers both frames: none for the dropped one, one for the PIQ frame after it.
    EXPECT_EQ(recorder->count("processRawFrame"), 1);
}

// --- frames that cannot be converted ----------------------------------------------------------------------

struct UnfitCase
{
    const char* name;
    Core::FourCCs code;
    std::size_t cut; // bytes taken off the frame
    // Changes the context's record before the conversion, which takes the capacities from there.
    // Null leaves the record as it was made.
    std::function<void(Record&)> change;
    std::uint64_t depthFlags = 0;
};

class DepthUnfit : public DepthProcessing, public ::testing::WithParamInterface<UnfitCase>
{};

// After a good frame, an unfit one names no buffer, writes nothing and still releases its sample.
TEST_P(DepthUnfit, IsNotReadyAndWritesNothing)
{
    const UnfitCase& c = GetParam();
    makeNode({.depthFlags = c.depthFlags});
    processor().setProcessorData(depthStream(c.code, width, height));
    processor().setCameraParameters(StereoCameraParameters());
    std::vector<std::uint8_t> frame = frameOf(c.code == Core::FOURCC_DPIQ ? Core::FOURCC_DPIQ : c.code);
    frame.resize(frame.size() - c.cut);
    // Done before convert, because the capacities have to be in the record when the layout is
    // worked out.
    if (c.change)
        c.change(record(*first));
    for (int index = 0; index < poolBuffers; ++index)
        std::memset(segment(index), canary, static_cast<std::size_t>(depthBufferSize(n)));
    convert(frame);
    const Record& out = record(*first);
    EXPECT_TRUE(out.notReady);
    EXPECT_EQ(out.bufferSize, 0);
    EXPECT_EQ(out.sharedMemoryId, 0U);
    // The pool may hand out any of its buffers, so all are checked, whichever one the frame would
    // have been given.
    for (int index = 0; index < poolBuffers; ++index)
        EXPECT_TRUE(untouched(index)) << "buffer " << index;
    EXPECT_EQ(node->freeSampleCount(), FrameHost::samples);
    EXPECT_EQ(node->returnedTwice(), 0);
}

// The cases meet different checks. One byte too few is enough to refuse a frame; 2 * 512 = 1024
// bytes is half of an I8IQ frame. DPIQ has its full length but no decoder. A phase capacity of
// 1022 bytes is one 16-bit value short of the 1024 needed, -1 must not pass as a large unsigned
// size, and 1 << 30 is a valid number that pushes the later regions far beyond the buffer.
INSTANTIATE_TEST_SUITE_P(
        Frames, DepthUnfit,
        ::testing::Values(UnfitCase{"shortByOneByte", Core::FOURCC_PIQ, 1, nullptr},
                          UnfitCase{"shortByHalf", Core::FOURCC_I8IQ, 2 * pixels, nullptr},
                          UnfitCase{"notDecoded", Core::FOURCC_DPIQ, 0, nullptr},
                          UnfitCase{"phaseCapacityTooSmall", Core::FOURCC_PIQ, 0,
                                    [](Record& r) { r.maps[Map::phaseMap].capacity = 2 * pixels - 2; }},
                          UnfitCase{"planarCapacityNegative", Core::FOURCC_PIQ, 0,
                                    [](Record& r) { r.maps[Map::planarVertices].capacity = -1; }},
                          UnfitCase{"layoutBeyondTheBuffer", Core::FOURCC_PIQ, 0,
                                    [](Record& r) { r.maps[Map::uvMap].capacity = 1 << 30; }},
                          // Only phase-and-confidence words are decoded there.
                          UnfitCase{"phaseFramesOfAnotherFormat", Core::FOURCC_I8IQ, 0, nullptr,
                                    DepthNodeDataProcessor::phaseFramesFlag}),
        [](const auto& info) { return std::string(info.param.name); });

// The configuration itself is accepted, since nothing in it is out of range. It is the frame that
// cannot be used, because two frequencies need dealiasing to be combined.
TEST_F(DepthProcessing, DualFrequencyFramesWithoutDealiasingAreNotReady)
{
    makeNode();
    processor().setProcessorData(depthStream(Core::FOURCC_D8IQ, width, height));
    convert(frameOf(Core::FOURCC_D8IQ));
    EXPECT_TRUE(record(*first).notReady);
    EXPECT_EQ(recorder->count("processRawFrame"), 0);
}

TEST_F(DepthProcessing, DepthTableFramesReportNoPhaseOrConfidence)
{
    makeNode();
    processor().setProcessorData(depthStream(Core::FOURCC_STLR, width, height));
    processor().setCameraParameters(StereoCameraParameters());
    convert(frameOf(Core::FOURCC_STLR));
    const Record& out = record(*first);
    EXPECT_FALSE(out.notReady);
    // These frames deliver depth without phase or confidence, so both maps report size 0 even
    // though the closure enables them. A reader must go by the size in the record and not by the
    // enabled maps.
    EXPECT_EQ(out.maps[Map::phaseMap].size, 0);
    EXPECT_EQ(out.maps[Map::confidenceMap].size, 0);
    EXPECT_EQ(out.maps[Map::depthMap].size, 2 * n);
}

// The maps that need the camera geometry are reported empty, and the frame still counts as ready.
// Once parameters are set, the same stream gives the full set, as in the raw path test.
TEST_F(DepthProcessing, WithoutCameraParametersOnlyPhaseAndConfidenceAreReported)
{
    makeNode();
    processor().setProcessorData(depthStream(Core::FOURCC_PIQ, width, height));
    convert(frameOf(Core::FOURCC_PIQ));
    const Record& out = record(*first);
    EXPECT_FALSE(out.notReady);
    EXPECT_EQ(out.maps[Map::phaseMap].size, 2 * n);
    for (Map map : {Map::depthMap, Map::fpDepthMap, Map::vertices, Map::fpVertices, Map::planarVertices,
                    Map::fpPlanarVertices, Map::uvMap})
        EXPECT_EQ(out.maps[map].size, 0) << "map " << map;
}

struct ThrowCase
{
    const char* name;
    std::function<void()> raise;
};

class DepthExceptions : public DepthProcessing, public ::testing::WithParamInterface<ThrowCase>
{};

TEST_P(DepthExceptions, NeverLeaveProcessFrame)
{
    WarningLog log;
    makeNode();
    processor().setProcessorData(depthStream(Core::FOURCC_PIQ, width, height));
    // The hook makes the exception arise in the middle of a conversion, when a buffer and a sample
    // are already in use. The function is copied into the lambda, so it does not depend on the
    // parameter's lifetime.
    recorder->onRawFrame = [raise = GetParam().raise](RecordingProcessor&) { raise(); };
    EXPECT_NO_THROW(convert(frameOf(Core::FOURCC_PIQ)));
    EXPECT_TRUE(record(*first).notReady);
    EXPECT_EQ(record(*first).bufferSize, 0);
    EXPECT_EQ(node->freeSampleCount(), FrameHost::samples);
    bool logged = false;
    // A match at position 0 means the entry starts with this text; what follows depends on the
    // exception.
    for (const LogEntry& entry : log.entries())
        logged = logged || (entry.level == "ERROR:" && entry.text.find("depth frame not converted") == 0);
    EXPECT_TRUE(logged);
    // The next frame converts again.
    recorder->onRawFrame = nullptr;
    // Shows that the failed frame left neither a held sample nor a broken configuration behind,
    // without configuring again.
    convert(frameOf(Core::FOURCC_PIQ), 2);
    EXPECT_FALSE(record(*first).notReady);
}

// The SDK's own exception, a standard one and a failed allocation. The last is not a
// std::runtime_error, so a handler for that class alone would let it out.
INSTANTIATE_TEST_SUITE_P(
        Kinds, DepthExceptions,
        ::testing::Values(ThrowCase{"sdk", [] { throw PStreamingException::create("pass failed"); }},
                          ThrowCase{"standard", [] { throw std::runtime_error("pass failed"); }},
                          ThrowCase{"memory", [] { throw std::bad_alloc(); }}),
        [](const auto& info) { return std::string(info.param.name); });

TEST_F(DepthMetadata, AnExceptionFromANodeCallbackMakesTheFrameNotReady)
{
    // Raised before the decoding, in code that belongs to the node and not to the depth processor.
    // It must be contained in the same way, with the sample returned.
    node->onSectionUID = [](std::uint16_t) { throw PConfigurationException::create("no such section"); };
    FrameMetadata metadata;
    metadata.sectionUID = 9;
    EXPECT_NO_THROW(convert(m8iq(metadata)));
    EXPECT_TRUE(record(*first).notReady);
    EXPECT_EQ(node->freeSampleCount(), FrameHost::samples);
}

} // namespace
} // namespace Kestravion::Test
