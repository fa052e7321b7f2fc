// A streaming depth node under load: the controlling context's node-wide setters, another context's map
// switches, frame callbacks that change the configuration on the fly and by section, button and LED reports,
// and the periodic polls the streamer runs as the test's clock moves, all at once. Run under
// ThreadSanitizer in CI; here it checks that every setter's last value stands and nothing hangs.
#include "core/DepthNodes.h"
#include "core/SharedMemoryScope.h"
#include "device-io/support/ScriptedFrameSource.h"
#include "kit/support/CameraKitTest.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace Kestravion::Test {
namespace {

using Core::DepthOutput;

// Delivers as the node does; the configuration tests' node stands in for it.
class StreamingDepthNode : public TestDepthNode
{
public:
    using TestDepthNode::TestDepthNode;

    int configureDataBuffer(Core::ContextServer* context) override
    {
        return DepthNodeServer::configureDataBuffer(context);
    }
};

const KitCamera& sectionCamera()
{
    for (const KitCamera& camera : kitCameras) {
        if (camera.name == "sectionuid")
            return camera;
    }
    return mainCamera;
}

class DepthNodeStress : public CameraKitTest
{};

TEST_F(DepthNodeStress, SettersSwitchesAndFrameCallbacksRunTogetherOnAStreamingNode)
{
    SharedMemoryScope sharedMemory;
    FrameSourceScript frames;
    frames.framesPerSecond = 400.0;
    ScriptedFrameSource::set(IMPL_TYPE_VIDEO_DEVICE, frames);
    auto node = Utils::makeCounted<StreamingDepthNode>(sectionCamera());
    node->open();
    NotedContext controller;
    NotedContext other;
    controller.registerNode(node.get());
    controller.requestControl(node.get(), 0);
    other.registerNode(node.get());
    node->setEnableDepthMap(&controller, true);
    node->startStreaming(&controller);
    node->startStreaming(&other);

    constexpr int rounds = 1000;
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        for (int round = 0; round < rounds; ++round) {
            node->setFilter1Parameter1(&controller, round);
            node->setEnableFilter1(&controller, round % 2 == 0);
            node->setFilter3Parameter1(&controller, static_cast<float>(round % 10) / 10.0F);
            node->setCoordinateSystemType(&controller, static_cast<CoordinateSystemType>(round % 2));
            node->setConfidenceThreshold(&controller, round);
        }
    });
    threads.emplace_back([&] {
        for (int round = 0; round < rounds; ++round) {
            const bool on = round % 2 == 0;
            node->setEnableConfidenceMap(&other, on);
            node->setEnableVertices(&other, !on);
            node->setDepthMap3Planes(&other, on);
            node->setOutput(&other, DepthOutput::EnableDepthMapFloatingPoint, on);
            (void)node->getEnableConfidenceMap(&other);
        }
    });
    // What the processor reports from its frames, on its thread and with the data-buffer lock held.
    threads.emplace_back([&] {
        for (int round = 0; round < rounds; ++round) {
            Core::DataProcessorHold hold(*node);
            node->applyOnTheFlyConfiguration(static_cast<std::uint8_t>(round % 3));
            node->selectConfigurationBySectionUID(static_cast<std::uint16_t>(1 + round % 2));
            std::vector<Meta::ButtonData> buttons(5);
            buttons[round % 5].state = 1;
            buttons[round % 5].pressCount = static_cast<std::uint16_t>(round);
            node->updateButtons(buttons, round);
            node->setImuLedsColor({static_cast<std::uint32_t>(round), 0, 0});
            node->setImuFwVersion(static_cast<std::uint8_t>(round));
        }
    });
    // The periodic polls run when a frame finds 50 ms of the node's clock gone.
    std::thread clock([&] {
        while (!done) {
            node->advance(60000);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (std::thread& thread : threads)
        thread.join();
    // The streamer ran the polls meanwhile.
    EXPECT_TRUE(eventually(
            [] { return !NodeScript::calls(IMPL_TYPE_DEPTH_NODE, NodeOperation::ReadTemperature).empty(); }));
    done = true;
    clock.join();

    EXPECT_EQ(node->getFilter1Parameter1(), rounds - 1);
    EXPECT_EQ(node->getConfidenceThreshold(), rounds - 1);
    EXPECT_FALSE(node->getEnableConfidenceMap(&other));
    EXPECT_TRUE(node->getEnableVertices(&other));
    EXPECT_EQ(node->getProcessorData().confidenceFilterArgs.yMax, rounds - 1);
    node->stopStreaming(&other);
    node->stopStreaming(&controller);
    for (NotedContext* context : {&controller, &other})
        context->dispose();
    node->close();
    ScriptedFrameSource::clear();
}

} // namespace
} // namespace Kestravion::Test
