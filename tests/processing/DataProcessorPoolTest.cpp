// The output pool of the data processor base, through the audio processor (and the depth processor for a
// grown depth stream) on test nodes with real shared memory: a pool that grows moves to new segments, holds
// from before a new pool never count, the segments go with the processor, and the logger references of the
// logging paths (of the processors, the dispatch, the generator thread and the node base) are given back.
#include "core/HandFedNodeServer.h"
#include "core/SharedMemoryScope.h"
#include "core/context/ContextServer.h"
#include "core/context/NewSampleReceivedEventsGenerator.h"
#include "foundation/SharedMemory.h"
#include "foundation/SharedMemoryManager.h"
#include "processing/DepthProcessingTesting.h"
#include "processing/FrameNodeServer.h"
#include "processing/GenericAudioNodeDataProcessor.h"
#include "processing/GenericColorNodeDataProcessor.h"
#include "processing/HostFixture.h"
#include "processing/TwoContextFixture.h"
#include "support/Eventually.h"
#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Kestravion::Test {
namespace {

constexpr int smallBuffer = 64;
constexpr int largeBuffer = 1 << 20;
// Large enough that a frame written into a segment of smallBuffer bytes runs over its page.
constexpr int rawCapacity = 64 * 1024;

class ObservedAudioProcessor : public Calc::GenericAudioNodeDataProcessor
{
public:
    using GenericAudioNodeDataProcessor::GenericAudioNodeDataProcessor;
    std::uint64_t poolId() const { return sharedMemoryId(); }
};

std::string segmentName(std::uint64_t id, int index)
{
    return Utils::SharedMemory::segmentName(Utils::SharedMemory::currentBaseName(),
                                            Utils::SharedMemoryManager::getName(id),
                                            static_cast<unsigned int>(index));
}

bool segmentExists(std::uint64_t id, int index)
{
    const int descriptor = shm_open(segmentName(id, index).c_str(), O_RDONLY, 0600);
    if (descriptor < 0)
        return false;
    close(descriptor);
    return true;
}

// A processor whose conversion fails with an exception the dispatch catches and logs.
class ThrowingProcessor : public Calc::GenericAudioNodeDataProcessor
{
public:
    using GenericAudioNodeDataProcessor::GenericAudioNodeDataProcessor;
    void processFrame(Calc::DataBuffer*, Calc::RawFrame&, bool*) override
    {
        throw std::runtime_error("conversion failed");
    }
};

// What a client process reads where an output record points: the segment it names, mapped read-only for
// the record's size (which the segment must hold), and bytes of it from offset on.
std::vector<unsigned char> clientBytes(const Core::NodeServer::DataBuffer& out, std::size_t offset,
                                       std::size_t bytes)
{
    const Utils::SharedMemory::Segment segment = Utils::SharedMemory::openSegment(
            Utils::SharedMemory::currentBaseName(), Utils::SharedMemoryManager::getName(out.sharedMemoryId),
            static_cast<unsigned int>(out.bufferIndex), static_cast<std::size_t>(out.bufferSize), false);
    const auto* begin = static_cast<const unsigned char*>(segment.address) + offset;
    std::vector<unsigned char> view(begin, begin + bytes);
    Utils::SharedMemory::closeSegment(segment);
    return view;
}

// An audio node whose context selection, dispatch or delivery fails while set, as the generator thread meets
// them.
class FailingAudioNode : public FrameNodeServer
{
public:
    FailingAudioNode()
        : FrameNodeServer(
                  3,
                  [](Calc::ProcessorHost& owner) { return std::make_unique<ObservedAudioProcessor>(owner); },
                  [] { return new Calc::AudioDataBuffer; }, 256, 4, smallBuffer)
    {}

    bool selectContext(Core::ContextServer* context) override
    {
        if (failingSelection) {
            ++failures;
            throw std::runtime_error("selection failed");
        }
        return FrameNodeServer::selectContext(context);
    }
    // Called by the dispatch with the node selected, its data-buffer lock held.
    void resetPendingSample() override
    {
        if (failingWhileSelected) {
            ++failures;
            throw std::runtime_error("failed while selected");
        }
        FrameNodeServer::resetPendingSample();
    }
    void deliver(Core::ContextServer*) override
    {
        if (failingDelivery) {
            ++failures;
            throw std::runtime_error("delivery failed");
        }
    }

    std::atomic<bool> failingSelection{false};
    std::atomic<bool> failingDelivery{false};
    std::atomic<bool> failingWhileSelected{false};
    std::atomic<int> failures{0};
};

// A node whose plug-in cannot be released: its close logs that and goes on.
class UnreleasableNode : public HandFedNodeServer
{
public:
    UnreleasableNode()
        : HandFedNodeServer(3, "/dev/video-unreleasable", nullptr, 16)
    {}
    void releasePlugin() override { throw std::runtime_error("dispose failed"); }
    void deliver(Core::ContextServer*) override {}
    int configureDataBuffer(Core::ContextServer*) override { return 0; }
};

// An audio node streaming for two contexts, with a pool of count buffers of size bytes.
class DataProcessorPool : public TwoContextFixture<FrameNodeServer>
{
protected:
    void makeNode(int count, int size)
    {
        node = Utils::SmartPtr<FrameNodeServer>(new FrameNodeServer(
                3, [](Calc::ProcessorHost& owner) { return std::make_unique<ObservedAudioProcessor>(owner); },
                [] { return new Calc::AudioDataBuffer; }, rawCapacity, count, size));
        // At this level the samples are copied as they come.
        processor().setAudioSettings(0.1F, 0);
        for (Core::ContextServer* context : {first.get(), second.get()}) {
            context->registerNode(node.get());
            node->setStreaming(context);
        }
    }

    ObservedAudioProcessor& processor() { return static_cast<ObservedAudioProcessor&>(node->processor()); }
    Calc::AudioDataBuffer& record(Core::ContextServer& context)
    {
        return *dynamic_cast<Calc::AudioDataBuffer*>(node->getDataBuffer(&context));
    }

    // A frame of bytes samples whose value tells the frame, taken by context.
    void convert(Core::ContextServer& context, int frame, int bytes)
    {
        ASSERT_TRUE(node->offer(std::vector<unsigned char>(static_cast<std::size_t>(bytes),
                                                           static_cast<unsigned char>(frame)),
                                frame));
        context.dispatchSamples();
    }

    std::vector<unsigned char> clientView(Core::ContextServer& context, int bytes)
    {
        return clientBytes(record(context), 0, static_cast<std::size_t>(bytes));
    }

    int holdsOf(int index) { return processor().getBufferUsers(index); }

public:
    // The paths that log, each on a node of its own.
    void releaseWithoutContext()
    {
        makeNode(4, smallBuffer);
        EXPECT_EQ(node->processor().releaseContext(nullptr), -1);
    }

    void decodeAFrameThatIsNoJpeg()
    {
        constexpr int imageBytes = 64 * 48 * 3;
        node = Utils::SmartPtr<FrameNodeServer>(new FrameNodeServer(
                2,
                [](Calc::ProcessorHost& owner) {
                    return std::make_unique<Calc::GenericColorNodeDataProcessor>(owner);
                },
                [] {
                    auto* buffer = new Calc::ColorDataBuffer;
                    buffer->colorMapCapacity = imageBytes;
                    return buffer;
                },
                4096, 4, imageBytes));
        first->registerNode(node.get());
        node->setStreaming(first.get());
        node->processor().setColorSettings(Calc::GenericColorNodeDataProcessor::mjpegCompression, 64, 48,
                                           0x100);
        ASSERT_TRUE(node->offer(std::vector<unsigned char>(4096, 0x3c), 1));
        first->dispatchSamples();
        EXPECT_TRUE(node->getDataBuffer(first.get())->notReady);
    }

    void dispatchAFailingConversion()
    {
        node = Utils::SmartPtr<FrameNodeServer>(new FrameNodeServer(
                3, [](Calc::ProcessorHost& owner) { return std::make_unique<ThrowingProcessor>(owner); },
                [] { return new Calc::AudioDataBuffer; }, 256, 4, smallBuffer));
        first->registerNode(node.get());
        node->setStreaming(first.get());
        ASSERT_TRUE(node->offer(std::vector<unsigned char>(16, 1), 1));
        first->dispatchSamples();
    }

    // The generator thread of the first context runs one pass into a node that fails at the point the
    // failure sets; its end joins the pass, logged line and all.
    void generatorPassThatFails(std::atomic<bool> FailingAudioNode::*failure)
    {
        Utils::SmartPtr<FailingAudioNode> failing(new FailingAudioNode);
        first->registerNode(failing.get());
        failing->setStreaming(first.get());
        failing.get()->*failure = true;
        ASSERT_TRUE(failing->offer(std::vector<unsigned char>(16, 1), 1));
        {
            Core::NewSampleReceivedEventsGenerator generator(first.get());
            generator.start();
            ASSERT_TRUE(eventually([&] { return failing->failures > 0; }));
        }
        node = std::move(failing);
    }
    void generatorDispatchThatFails() { generatorPassThatFails(&FailingAudioNode::failingSelection); }
    void generatorDeliveryThatFails() { generatorPassThatFails(&FailingAudioNode::failingDelivery); }

    void nodeClosedWithAPlugInThatCannotBeReleased()
    {
        Utils::SmartPtr<UnreleasableNode> unreleasable(new UnreleasableNode);
        unreleasable->close();
    }
};

// A restart into a larger frame size allocates the pool again; the segments already made keep their size.
TEST_F(DataProcessorPool, AGrownPoolWritesIntoNewSegmentsThatClientsMapWhole)
{
    makeNode(16, smallBuffer);
    convert(*first, 1, smallBuffer);
    const std::uint64_t before = record(*first).sharedMemoryId;
    ASSERT_TRUE(segmentExists(before, 0));

    // Stopped, the context holds nothing: buffer 0 takes the next frame again.
    ASSERT_EQ(processor().releaseContext(first.get()), 0);
    ASSERT_EQ(processor().allocateBuffers(16, largeBuffer), 0);
    convert(*first, 2, rawCapacity);
    const Calc::AudioDataBuffer& out = record(*first);
    ASSERT_FALSE(out.notReady);
    EXPECT_NE(out.sharedMemoryId, before);
    EXPECT_EQ(out.bufferSize, largeBuffer);
    EXPECT_EQ(out.audioDataSize, rawCapacity);
    EXPECT_EQ(clientView(*first, rawCapacity), std::vector<unsigned char>(rawCapacity, 2));
    EXPECT_FALSE(segmentExists(before, 0)) << "the segments of the old size are removed";

    // A smaller pool fits the segments that exist: they stay.
    ASSERT_EQ(processor().allocateBuffers(16, smallBuffer), 0);
    convert(*first, 3, smallBuffer);
    EXPECT_EQ(record(*first).sharedMemoryId, out.sharedMemoryId);
    EXPECT_EQ(clientView(*first, smallBuffer), std::vector<unsigned char>(smallBuffer, 3));
}

using DepthPool = HostFixture;

// The depth stream's restart from 32x16 into 320x240 frames: a pool buffer grows from 24 KiB to 3.5 MiB,
// and the maps of the larger frame reach the end of a new segment that a client maps whole.
TEST_F(DepthPool, AGrownPoolTakesTheLargerFramesMapsIntoNewSegments)
{
    constexpr int smallPixels = 32 * 16;
    constexpr int largePixels = 320 * 240;
    constexpr int rawBytesPerPixel = 4;
    node = std::make_unique<FrameHost>(
            [](Calc::ProcessorHost& owner) {
                return std::make_unique<Calc::DepthNodeDataProcessor>(
                        owner, std::make_unique<RecordingProcessor>(), 0, 0);
            },
            [] { return depthRecord(smallPixels); }, rawBytesPerPixel * largePixels, 4,
            depthBufferSize(smallPixels));
    node->addContext(*first);
    Calc::DepthNodeDataProcessor& processor = depthProcessorOf(*node);
    processor.setProcessorData(depthStream(Core::FOURCC_PIQ, 32, 16));
    processor.setCameraParameters(StereoCameraParameters());
    const auto convert = [&](int pixels, int frame) {
        ASSERT_TRUE(node->offer(
                std::vector<unsigned char>(static_cast<std::size_t>(rawBytesPerPixel * pixels)), frame));
        node->dispatch(*first);
    };
    convert(smallPixels, 1);
    auto& out = dynamic_cast<Calc::DepthDataBuffer&>(*node->record(*first));
    ASSERT_FALSE(out.notReady);
    const std::uint64_t before = out.sharedMemoryId;

    // The restart as the node runs it: the context's hold goes, the pool and the record take the new size.
    ASSERT_EQ(processor.releaseContext(first.get()), 0);
    ASSERT_EQ(processor.allocateBuffers(4, depthBufferSize(largePixels)), 0);
    const std::unique_ptr<Calc::DepthDataBuffer> larger(depthRecord(largePixels));
    out.maps = larger->maps;
    processor.setProcessorData(depthStream(Core::FOURCC_PIQ, 320, 240));
    processor.setCameraParameters(StereoCameraParameters());
    convert(largePixels, 2);
    ASSERT_FALSE(out.notReady);
    EXPECT_NE(out.sharedMemoryId, before);
    EXPECT_EQ(out.bufferSize, depthBufferSize(largePixels));
    EXPECT_EQ(out.maps[Calc::DepthDataBuffer::Map::fpPlanarVertices].size, 12 * largePixels);
    // The Z plane of the floating-point planar vertices is the last map of the buffer: its last value lies
    // just before the end.
    const std::vector<unsigned char> last = clientBytes(
            out, static_cast<std::size_t>(depthBufferSize(largePixels)) - sizeof(float), sizeof(float));
    float z = 0.0F;
    std::memcpy(&z, last.data(), sizeof z);
    EXPECT_FLOAT_EQ(z, 1.5F);
}

// The contexts keep their buffer indices across a new pool; those indices name buffers of the old one.
TEST_F(DataProcessorPool, HoldsTakenBeforeANewPoolNeverCountInIt)
{
    makeNode(4, smallBuffer);
    convert(*first, 1, smallBuffer);
    convert(*second, 2, smallBuffer);
    ASSERT_EQ(record(*first).bufferIndex, 0);
    ASSERT_EQ(record(*second).bufferIndex, 1);

    ASSERT_EQ(processor().allocateBuffers(4, smallBuffer), 0);
    // The second context, which held buffer 1, now takes buffer 0; the first one's old index 0 must not
    // give that hold back.
    convert(*second, 3, smallBuffer);
    convert(*first, 4, smallBuffer);
    EXPECT_EQ(record(*second).bufferIndex, 0);
    EXPECT_EQ(record(*first).bufferIndex, 1);
    EXPECT_EQ(clientView(*second, smallBuffer), std::vector<unsigned char>(smallBuffer, 3));
    for (int index = 0; index < 4; ++index)
        EXPECT_EQ(holdsOf(index), index < 2 ? 1 : 0) << "buffer " << index;

    // One context alone keeps converting into the buffer it holds.
    ASSERT_EQ(processor().allocateBuffers(4, smallBuffer), 0);
    for (int frame = 5; frame < 8; ++frame) {
        convert(*first, frame, smallBuffer);
        EXPECT_EQ(record(*first).bufferIndex, 0) << "frame " << frame;
    }
    for (int index = 0; index < 4; ++index)
        EXPECT_EQ(holdsOf(index), index == 0 ? 1 : 0) << "buffer " << index;
    EXPECT_EQ(node->processor().releaseContext(second.get()), 0);
    EXPECT_EQ(holdsOf(0), 1) << "a context whose hold was forgotten gives nothing back";
}

// A dispatch that fails while it has the node selected gives the node's data-buffer lock back: another
// thread selects the node afterwards instead of waiting on a lock the ended generator thread kept.
TEST_F(DataProcessorPool, ADispatchThatFailsWithTheNodeSelectedGivesItsLockBack)
{
    // Started first, so it cannot be given the ended generator thread's id and with it the lock.
    std::promise<Utils::SmartPtr<FrameNodeServer>> go;
    std::promise<void> selected;
    std::future<void> answer = selected.get_future();
    std::thread selector([&go, &selected, context = first.get()] {
        Utils::SmartPtr<FrameNodeServer> failed = go.get_future().get();
        if (failed->selectContext(context))
            failed->selectContext(nullptr);
        selected.set_value();
    });
    generatorPassThatFails(&FailingAudioNode::failingWhileSelected);
    go.set_value(node);
    if (answer.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the node's data-buffer lock was never given back";
        std::_Exit(1);
    }
    selector.join();
}

TEST_F(DataProcessorPool, TheProcessorRemovesItsSegmentsWhenItGoes)
{
    // Another context of the process lives on, so the manager keeps its segments.
    Utils::SharedMemoryManager::incref();
    makeNode(4, smallBuffer);
    convert(*first, 1, smallBuffer);
    convert(*second, 2, smallBuffer);
    const std::uint64_t id = record(*first).sharedMemoryId;
    ASSERT_TRUE(segmentExists(id, 0));
    ASSERT_TRUE(segmentExists(id, 1));
    void* other = Utils::SharedMemoryManager::get("other", 0, smallBuffer);
    first.reset();
    second.reset();
    node = {};
    EXPECT_FALSE(segmentExists(id, 0));
    EXPECT_FALSE(segmentExists(id, 1));
    EXPECT_EQ(Utils::SharedMemoryManager::get("other", 0, smallBuffer), other) << "only its own segments go";
    Utils::SharedMemoryManager::decref();
}

struct LoggingPath
{
    const char* name;
    const char* line;
    void (DataProcessorPool::*run)();
};

class LoggerReferences : public DataProcessorPool, public ::testing::WithParamInterface<LoggingPath>
{};

// Each path logs its line and gives the logger reference back, so the last release closes the log.
TEST_P(LoggerReferences, AreGivenBackByEveryLoggingPath)
{
    const LoggingPath& path = GetParam();
    WarningLog log;
    (this->*path.run)();
    bool logged = false;
    for (const LogEntry& entry : log.entries())
        logged = logged || entry.text.find(path.line) != std::string::npos;
    EXPECT_TRUE(logged) << path.line;
    EXPECT_TRUE(log.releaseAndSeeClosingBanner()) << "a logger reference was kept";
}

INSTANTIATE_TEST_SUITE_P(
        Paths, LoggerReferences,
        ::testing::Values(LoggingPath{"contextReleaseWithoutContext",
                                      "context release with no context provided",
                                      &DataProcessorPool::releaseWithoutContext},
                          LoggingPath{"colourFrameThatIsNoJpeg",
                                      "Got exception: ", &DataProcessorPool::decodeAFrameThatIsNoJpeg},
                          LoggingPath{"dispatchOfAFailingConversion", "processing a frame of node",
                                      &DataProcessorPool::dispatchAFailingConversion},
                          LoggingPath{"generatorDispatchThatFails",
                                      "NsrEventGenerator: dispatch failed: selection failed",
                                      &DataProcessorPool::generatorDispatchThatFails},
                          LoggingPath{"generatorDeliveryThatFails", "NsrEventGenerator: delivery of node ",
                                      &DataProcessorPool::generatorDeliveryThatFails},
                          LoggingPath{"nodeClosedWithAPlugInThatCannotBeReleased",
                                      "NodeServer: releasing the plug-in of "
                                      "/dev/video-unreleasable failed: dispose failed",
                                      &DataProcessorPool::nodeClosedWithAPlugInThatCannotBeReleased}),
        [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace Kestravion::Test
