// A colour node streaming real frames to two contexts while they switch their outputs and the controlling
// context changes controls and the power-line frequency: every delivery names what its context chose at
// some moment, and nothing races.
#include "camera-model/frames/ColorFrames.h"
#include "core/ColorAudioNodes.h"
#include "core/SharedMemoryScope.h"
#include "device-io/support/ScriptedFrameSource.h"
#include "foundation/counting/MakeCounted.h"
#include "kit/support/CameraKitTest.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace Kestravion::Test {
namespace {

using namespace std::chrono_literals;

class ColorStream : public CameraKitTest
{
protected:
    ~ColorStream() override
    {
        for (NotedContext* context : {&controller, &viewer})
            context->dispose();
        node->close();
        ScriptedFrameSource::clear();
    }

    SharedMemoryScope sharedMemory;
    NotedContext controller;
    NotedContext viewer;
    Utils::SmartPtr<TestColorNode> node{Utils::makeCounted<TestColorNode>(nullptr, true)};
};

TEST_F(ColorStream, ContextsSwitchOutputsWhileTheControllerChangesControlsAndPowerLine)
{
    const std::vector<uint8_t> frame = yuy2Frame(ColorBars(640, 480));
    FrameSourceScript frames;
    frames.framesPerSecond = 100.0;
    frames.content = [&frame](int, long long) { return frame; };
    ScriptedFrameSource::set(IMPL_TYPE_VIDEO_DEVICE, frames);
    node->open();
    for (NotedContext* context : {&controller, &viewer}) {
        node->enableEvent(Kestravion::ColorNode::NewSampleReceivedEvent::eventID, context, true);
        context->registerNode(node.get());
        context->setRunning(true);
        context->startNodes();
    }
    controller.requestControl(node.get(), 0);

    std::atomic<bool> done{false};
    auto switcher = [&](NotedContext& context) {
        for (int round = 0; !done; ++round) {
            node->setEnableColorMap(&context, round % 2 == 0);
            node->setEnableCompressedData(&context, round % 3 == 0);
            // Each change waits for the node's data-buffer lock, which a dispatch holds while it converts a
            // frame: changes at a user's pace, not a tight loop that would starve the dispatches.
            std::this_thread::sleep_for(10ms);
        }
    };
    std::thread first(switcher, std::ref(controller));
    std::thread second(switcher, std::ref(viewer));
    std::thread controls([&] {
        const ColorNodeValues::Configuration at50{FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_50HZ,
                                                  COMPRESSION_TYPE_YUY2};
        const ColorNodeValues::Configuration at60{FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_60HZ,
                                                  COMPRESSION_TYPE_YUY2};
        for (int round = 0; !done; ++round) {
            node->setBrightness(&controller, round % 2 == 0 ? 55 : 60);
            node->setExposure(&controller, round % 2 == 0 ? 20 : 25);
            node->setConfiguration(&controller, round % 2 == 0 ? at50 : at60);
            std::this_thread::sleep_for(10ms);
        }
    });
    const bool delivered = eventually([&] { return controller.count() >= 10 && viewer.count() >= 10; });
    // The changes race the deliveries a while longer.
    std::this_thread::sleep_for(200ms);
    done = true;
    for (std::thread* thread : {&first, &second, &controls})
        thread->join();
    for (NotedContext* context : {&controller, &viewer})
        context->stopNodes();
    ASSERT_TRUE(delivered);

    for (NotedContext* context : {&controller, &viewer}) {
        for (const ColorSampleNotice& sample : colorSamples(context->take())) {
            if (sample.colorMap.set) {
                EXPECT_EQ(sample.colorMap.size, 640 * 480 * 2);
            }
            EXPECT_FALSE(sample.compressedData.set) << "a YUY2 stream has no compressed frame";
        }
    }
}

} // namespace
} // namespace Kestravion::Test
