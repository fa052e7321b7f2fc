// The output pool of the data processor base, through the audio processor (and the depth processor for a
// grown depth stream) on test hosts with real shared memory: a pool that grows moves to new segments, holds
// from before a new pool never count, the segments go with the processor, and the processors' logging paths
// give their logger references back.
#include "foundation/SegmentUser.h"
#include "foundation/system/SharedMemory.h"
#include "foundation/system/SharedMemoryLock.h"
#include "foundation/system/SharedMemoryManager.h"
#include "processing/DepthProcessingTesting.h"
#include "processing/GenericAudioNodeDataProcessor.h"
#include "processing/GenericColorNodeDataProcessor.h"
#include "processing/HostFixture.h"
#include "support/LoggingPath.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Kestravion::Test {
namespace {

constexpr int smallBuffer = 64;
constexpr int largeBuffer = 1 << 20;
// Large enough that a frame written into a segment of smallBuffer bytes runs over its page.
constexpr int rawCapacity = 64 * 1024;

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

// What a client process reads where an output record points: the segment it names, mapped read-only for
// the record's size (which the segment must hold), and bytes of it from offset on.
std::vector<unsigned char> clientBytes(const Calc::DataBuffer& out, std::size_t offset, std::size_t bytes)
{
    const Utils::SharedMemory::Segment segment = Utils::SharedMemory::openSegment(
            Utils::SharedMemory::currentBaseName(), Utils::SharedMemoryManager::getName(out.sharedMemoryId),
            static_cast<unsigned int>(out.bufferIndex), static_cast<std::size_t>(out.bufferSize), false);
    const auto* begin = static_cast<const unsigned char*>(segment.address) + offset;
    std::vector<unsigned char> view(begin, begin + bytes);
    Utils::SharedMemory::closeSegment(segment);
    return view;
}

// An audio processor's host with two contexts, with a pool of count buffers of size bytes.
class DataProcessorPool : public HostFixture
{
protected:
    void makeNode(int count, int size)
    {
        node = std::make_unique<FrameHost>(
                [](Calc::ProcessorHost& owner) {
                    return std::make_unique<Calc::GenericAudioNodeDataProcessor>(owner);
                },
                [] { return new Calc::AudioDataBuffer; }, rawCapacity, count, size);
        // At this level the samples are copied as they come.
        processor().setAudioSettings(0.1F, 0);
        node->addContext(*first);
        node->addContext(*second);
    }

    Calc::DataProcessor& processor() { return node->processor(); }
    Calc::AudioDataBuffer& record(const FrameContext& context)
    {
        return *dynamic_cast<Calc::AudioDataBuffer*>(node->record(context));
    }

    // A frame of bytes samples whose value tells the frame, taken by context.
    void convert(const FrameContext& context, int frame, int bytes)
    {
        ASSERT_TRUE(node->offer(std::vector<unsigned char>(static_cast<std::size_t>(bytes),
                                                           static_cast<unsigned char>(frame)),
                                frame));
        node->dispatch(context);
    }

    std::vector<unsigned char> clientView(const FrameContext& context, int bytes)
    {
        return clientBytes(record(context), 0, static_cast<std::size_t>(bytes));
    }

    int holdsOf(int index) { return processor().getBufferUsers(index); }

public:
    // The paths that log, each on a host of its own.
    void releaseWithoutContext()
    {
        makeNode(4, smallBuffer);
        EXPECT_EQ(node->processor().releaseContext(nullptr), -1);
    }

    void decodeAFrameThatIsNoJpeg()
    {
        constexpr int imageBytes = 64 * 48 * 3;
        node = std::make_unique<FrameHost>(
                [](Calc::ProcessorHost& owner) {
                    return std::make_unique<Calc::GenericColorNodeDataProcessor>(owner);
                },
                [] {
                    auto* buffer = new Calc::ColorDataBuffer;
                    buffer->colorMapCapacity = imageBytes;
                    return buffer;
                },
                4096, 4, imageBytes);
        node->addContext(*first);
        node->processor().setColorSettings(Calc::GenericColorNodeDataProcessor::mjpegCompression, 64, 48,
                                           0x100);
        ASSERT_TRUE(node->offer(std::vector<unsigned char>(4096, 0x3c), 1));
        node->dispatch(*first);
        EXPECT_TRUE(node->record(*first)->notReady);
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
    node.reset();
    EXPECT_FALSE(segmentExists(id, 0));
    EXPECT_FALSE(segmentExists(id, 1));
    EXPECT_EQ(Utils::SharedMemoryManager::get("other", 0, smallBuffer), other) << "only its own segments go";
    Utils::SharedMemoryManager::decref();
}

// Buffer ids are unique within a process namespace only: a live producer of another one may hold the name
// of the id the pool got. The pool takes the next id and leaves that producer's segment as it was.
TEST_F(DataProcessorPool, APoolLeavesANameThatALiveProducerHoldsForTheNextId)
{
    const std::uint64_t taken = Utils::SharedMemoryManager::getUniqueID() + 1;
    const SegmentName name{Utils::SharedMemory::currentBaseName(), Utils::SharedMemoryManager::getName(taken),
                           0};
    SegmentUser producer(SegmentUser::Role::Producer, name);
    ASSERT_TRUE(producer.ready());
    struct stat made = {};
    ASSERT_EQ(stat(("/dev/shm" + name.system()).c_str(), &made), 0);

    makeNode(4, smallBuffer);
    convert(*first, 1, smallBuffer);
    ASSERT_FALSE(record(*first).notReady);
    EXPECT_EQ(record(*first).sharedMemoryId, taken + 1);
    EXPECT_EQ(clientView(*first, smallBuffer), std::vector<unsigned char>(smallBuffer, 1));
    struct stat kept = {};
    ASSERT_EQ(stat(("/dev/shm" + name.system()).c_str(), &kept), 0);
    EXPECT_EQ(kept.st_ino, made.st_ino);
    EXPECT_EQ(kept.st_size, made.st_size);
    EXPECT_FALSE(Utils::SharedMemoryLock(name.system()).take()) << "its producer's lock is held";
}

using Path = LoggingPath<DataProcessorPool>;

class LoggerReferences : public DataProcessorPool, public ::testing::WithParamInterface<Path>
{};

// Each path logs its line and gives the logger reference back, so the last release closes the log.
TEST_P(LoggerReferences, AreGivenBackByEveryLoggingPath)
{
    GetParam().check(*this);
}

// The processors' own logging paths; those of the dispatch, the generator thread and the node base are
// tested with the core.
INSTANTIATE_TEST_SUITE_P(Paths, LoggerReferences,
                         ::testing::Values(Path{"contextReleaseWithoutContext",
                                                "context release with no context provided",
                                                &DataProcessorPool::releaseWithoutContext},
                                           Path{"colourFrameThatIsNoJpeg", "Got exception: ",
                                                &DataProcessorPool::decodeAFrameThatIsNoJpeg}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace Kestravion::Test
