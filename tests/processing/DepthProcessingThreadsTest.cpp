// Configuration calls from another thread while the depth data processor converts frames: each frame is
// converted whole with one configuration, and the output record matches it.
#include "processing/DepthProcessingTesting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace Kestravion::Test {
namespace {

using Map = Calc::DepthDataBuffer::Map;
using Record = Calc::DepthDataBuffer;

constexpr int largest = 64 * 16;
// Bytes a pixel of each map, in the order of Map.
constexpr int bytesPerPixel[Map::mapCount] = {2, 2, 2, 4, 6, 12, 6, 12, 8};

// Two configurations that differ in size, format and filters; the threshold tells them apart.
DepthProcessorData configuration(bool second)
{
    DepthProcessorData data =
            second ? depthStream(Core::FOURCC_I8IQ, 64, 16) : depthStream(Core::FOURCC_PIQ, 32, 16);
    data.confidenceThreshold = second ? 22 : 11;
    data.tapFilterArgs.enabled = second;
    data.enableDenoising = !second;
    return data;
}

TEST(DepthProcessingThreads, ConfigurationCallsNeverMeetAFrameHalfWay)
{
    SharedMemoryScope sharedMemory;
    FrameContext context;
    auto owned = std::make_unique<RecordingProcessor>();
    RecordingProcessor* recorder = owned.get();
    std::atomic<int> inconsistent{0};
    // Halfway through the decoding the settings must still be those the frame started with.
    recorder->onRawFrame = [&inconsistent](RecordingProcessor& processor) {
        processor.lock().assertHeld();
        const int pixels = processor.pixelCount();
        const std::int32_t threshold = processor.settings().confidenceThreshold;
        const std::uint32_t code = processor.settings().fourCC.code;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        const bool matches = (threshold == 11 && pixels == 512 && code == Core::FOURCC_PIQ) ||
                             (threshold == 22 && pixels == largest && code == Core::FOURCC_I8IQ);
        if (!matches || processor.pixelCount() != pixels ||
            processor.settings().confidenceThreshold != threshold)
            ++inconsistent;
    };
    auto node = std::make_unique<FrameHost>(
            [&owned](Calc::ProcessorHost& owner) {
                return std::make_unique<Calc::DepthNodeDataProcessor>(owner, std::move(owned), 0, 0);
            },
            [] { return depthRecord(largest); }, 4 * largest, 4, depthBufferSize(largest));
    node->addContext(context);
    depthProcessorOf(*node).setProcessorData(configuration(false));

    std::atomic<bool> done{false};
    std::thread configurer([&node, &done] {
        Calc::DepthNodeDataProcessor& processor = depthProcessorOf(*node);
        bool second = false;
        while (!done.load()) {
            second = !second;
            processor.setProcessorData(configuration(second));
            processor.setCameraParameters(StereoCameraParameters());
            DepthProcessorData maps = configuration(second);
            maps.enabledOutputMaps = {.doPhasemap = second, .doDepthmap = true};
            processor.updateProcessorData(maps);
            std::this_thread::yield();
        }
    });

    const std::vector<std::uint8_t> frame(4 * largest, 0);
    int converted = 0;
    for (int k = 1; k <= 300; ++k) {
        ASSERT_TRUE(node->offer(frame, k));
        node->dispatch(context);
        const Record& out = *dynamic_cast<Record*>(node->record(context));
        if (out.notReady || out.bufferSize == 0)
            continue;
        ++converted;
        // Every map of the record is of one configuration's pixel count, or absent.
        const int pixels = out.maps[Map::confidenceMap].size / 2;
        EXPECT_TRUE(pixels == 512 || pixels == largest) << pixels;
        for (int map = 0; map < Map::mapCount; ++map) {
            const int size = out.maps[static_cast<std::size_t>(map)].size;
            EXPECT_TRUE(size == 0 || size == bytesPerPixel[map] * pixels)
                    << "map " << map << ": " << size << " bytes for " << pixels << " pixels";
        }
    }
    done = true;
    configurer.join();
    EXPECT_GT(converted, 0);
    EXPECT_EQ(inconsistent.load(), 0);
    EXPECT_EQ(node->freeSampleCount(), FrameHost::samples);
}

} // namespace
} // namespace Kestravion::Test
