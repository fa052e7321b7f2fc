// The depth node streaming over the kit's depth plug-in with the real data processor: a context receives
// samples of a synthesised plane at its distance; and a stress of setters, switches, frame-reported
// configurations and periodic polls on a streaming node, the kit plug-in reading the whole settings record
// in every call.
#include <Kestravion/DepthNode.h>

#include "core/DepthNodes.h"
#include "core/RestartPause.h"
#include "core/SharedMemoryScope.h"
#include "foundation/serialisation/BinaryReader.h"
#include "foundation/system/SharedMemoryManager.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <optional>
#include <thread>
#include <vector>

namespace Kestravion::Test {
namespace {

using namespace std::chrono_literals;
using Op = NodeOperation;

constexpr int pixels = KitPlane::pixels;

// The floating-point depth map a NewSampleReceived notification references; empty for another event or an
// unset map.
// The floating-point depth map a NewSampleReceived payload refers to, if it carries one of the frame's size.
std::optional<WireReference> fpDepthMapReference(const std::vector<unsigned char>& payload)
{
    Utils::BinaryReader reader = readerOf(payload);
    if (readHead(reader) != DepthNode::NewSampleReceivedEvent::eventID)
        return std::nullopt;
    WireReference map;
    // Confidence, phase, depth, then the floating-point depth map.
    for (int field = 0; field < 4; ++field)
        map = WireReference::read(reader);
    if (!map.set || map.size != 4 * pixels)
        return std::nullopt;
    return map;
}

// The map's values; read once the node no longer streams, as it writes its next frames into the same pool.
std::vector<float> fpDepthMapOf(const WireReference& map)
{
    const auto* base = static_cast<const unsigned char*>(Utils::SharedMemoryManager::get(
            Utils::SharedMemoryManager::getName(map.segment), static_cast<unsigned int>(map.buffer),
            static_cast<unsigned int>(map.bufferSize)));
    if (!base)
        return {};
    const auto* values = reinterpret_cast<const float*>(base + map.offset);
    return std::vector<float>(values, values + pixels);
}

class DepthStream : public CameraKitTest
{
protected:
    ~DepthStream() override
    {
        for (NotedContext* context : {&controller, &viewer})
            context->dispose();
        if (node)
            node->close();
        ScriptedFrameSource::clear();
    }

    // Opens the real node (real processor) on the plane's configuration, streaming it to both contexts.
    void startPlane(double framesPerSecond, const KitCamera& camera = mainCamera)
    {
        plane.script(framesPerSecond);
        node = Utils::makeCounted<Core::DepthNodeServer>(kitDepthNodeEvent(camera), nullptr);
        node->open();
        controller.registerNode(node.get());
        controller.requestControl(node.get(), 0);
        node->setConfiguration(&controller, plane.values());
        for (NotedContext* context : {&controller, &viewer}) {
            node->enableEvent(DepthNode::NewSampleReceivedEvent::eventID, context, true);
            if (context != &controller)
                context->registerNode(node.get());
            node->setOutput(context, Core::DepthOutput::EnableDepthMapFloatingPoint, true);
            context->setRunning(true);
            context->startNodes();
        }
    }

    void stopBoth()
    {
        for (NotedContext* context : {&controller, &viewer})
            context->stopNodes();
    }

    KitPlane plane;
    SharedMemoryScope sharedMemory;
    NotedContext controller;
    NotedContext viewer;
    Utils::SmartPtr<Core::DepthNodeServer> node;
};

TEST_F(DepthStream, AContextReceivesThePlaneAtItsDistance)
{
    startPlane(30.0);
    std::optional<WireReference> map;
    const bool received = eventually([&] {
        for (const auto& payload : viewer.take()) {
            if (std::optional<WireReference> found = fpDepthMapReference(payload))
                map = found;
        }
        return map.has_value();
    });
    stopBoth();
    ASSERT_TRUE(received);
    // Every frame shows the same plane, so whichever frame the buffer holds now shows it too.
    plane.expectSeenIn(fpDepthMapOf(*map));
}

// A context whose loop starts while a change of configuration has the node's streams stopped finds no node
// streaming for it, so its dispatch stays idle; the restart of the node's streams must set it going again.
// The change comes from the running context itself (a program's other thread) or from another context
// (another client of the server, whose loop's start reaches the context the same way).
TEST_F(DepthStream, ALoopStartedWhileAChangeHasTheStreamStoppedGetsSamplesOnceItStreamsAgain)
{
    startPlane(30.0);
    const struct
    {
        const char* name;
        NotedContext* runner;
    } cases[] = {
            {"the running context changes the configuration", &controller},
            {"another context changes it", &viewer},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(eventually([&] { return c.runner->count() > 0; }));
        c.runner->setRunning(false);
        // A pass under way may still deliver; then the generator waits for a start.
        ASSERT_TRUE(eventually([&] { return c.runner->isGeneratorParked(); }));
        c.runner->take();

        const KitDepthConfiguration& next =
                kitDepthConfigurations[round++ % 2 == 0 ? 0 : KitPlane::configuration];
        RestartPause pause(*node);
        std::thread change([&] {
            node->setConfiguration(&controller, {next.frameFormat, next.framerate, next.cameraMode, false});
        });
        const bool paused = pause.reached();
        if (paused)
            c.runner->setRunning(true);
        pause.release();
        change.join();
        ASSERT_TRUE(paused) << "the change restarts the node's streams";
        EXPECT_TRUE(eventually([&] { return c.runner->count() > 0; }));
    }
    stopBoth();
}

// A context that leaves while a change has the node's streams stopped has nothing to resume; the change
// succeeds and the context that stays streams on.
TEST_F(DepthStream, AContextThatLeavesWhileAChangeHasTheStreamStoppedLeavesTheOthersStreaming)
{
    startPlane(30.0);
    ASSERT_TRUE(eventually([&] { return controller.count() > 0 && viewer.count() > 0; }));
    const KitDepthConfiguration& next = kitDepthConfigurations[0];
    RestartPause pause(*node);
    std::exception_ptr failure;
    std::thread change([&] {
        try {
            node->setConfiguration(&controller, {next.frameFormat, next.framerate, next.cameraMode, false});
        } catch (...) {
            failure = std::current_exception();
        }
    });
    const bool paused = pause.reached();
    if (paused)
        viewer.unregisterNode(node.get());
    pause.release();
    change.join();
    ASSERT_TRUE(paused) << "the change restarts the node's streams";
    EXPECT_FALSE(failure) << "the change failed for the context that stays";
    controller.take();
    EXPECT_TRUE(eventually([&] { return controller.count() > 0; }));
    EXPECT_TRUE(node->isStreamingFor(&controller));
    stopBoth();
}

// Settings, switches, the two configuration reports of frames and the periodic polls, all at once on a
// streaming node; the thread sanitizer judges the record's locking, the test that nothing stalls.
TEST_F(DepthStream, SettersSwitchesFrameReportsAndPollsRaceFreeWhileStreaming)
{
    // The camera switches fast, so that restarts come often. Its descriptor asks for the configurations
    // that frames report by section.
    NodeScript::set(IMPL_TYPE_DEPTH_NODE, Op::TryFastConfigurationSwitch, OperationScript().answers(true));
    startPlane(60.0, kitCameras[5]);
    std::atomic<bool> done{false};
    std::atomic<int> rounds{0};
    // Each thread paces its rounds as a user would: tight loops would starve the dispatch of the lock.
    std::thread setters([&] {
        for (int round = 0; !done; ++round) {
            node->setConfidenceThreshold(&controller, 40 + round % 20);
            node->setEnableFilter2(&controller, round % 2 == 0);
            node->setOutput(&viewer, Core::DepthOutput::EnableUvMap, round % 3 == 0);
            node->setOutput(&viewer, Core::DepthOutput::EnableConfidenceMap, round % 2 == 1);
            ++rounds;
            std::this_thread::sleep_for(2ms);
        }
    });
    std::thread switches([&] {
        const KitDepthConfiguration& first = kitDepthConfigurations[KitPlane::configuration];
        const KitDepthConfiguration& second = kitDepthConfigurations[0];
        for (int round = 0; !done; ++round) {
            const KitDepthConfiguration& next = round % 2 == 0 ? second : first;
            node->setConfiguration(&controller, {next.frameFormat, next.framerate, next.cameraMode, false});
            std::this_thread::sleep_for(10ms);
        }
    });
    std::thread reports([&] {
        for (int round = 0; !done; ++round) {
            {
                // As the processor calls them: on a converting thread, with the data-buffer lock.
                Core::DataProcessorHold hold(*node);
                node->applyOnTheFlyConfiguration(static_cast<std::uint8_t>(round % 2));
                node->selectConfigurationBySectionUID(kitDepthConfigurations[round % 3].sectionUID);
                std::vector<Meta::ButtonData> buttons(5);
                buttons[round % 5].state = 1;
                buttons[round % 5].pressCount = static_cast<std::uint16_t>(round);
                node->updateButtons(buttons, round);
                node->setImuLedsColor({static_cast<std::uint32_t>(round), 0, 0});
                node->setImuFwVersion(static_cast<std::uint8_t>(round));
            }
            std::this_thread::sleep_for(3ms);
        }
    });
    std::thread readers([&] {
        while (!done) {
            const DepthProcessorData data = node->getProcessorData();
            EXPECT_GE(data.confidenceThreshold, 40);
            node->getSensorValues();
            node->getAccelerometerData();
            std::this_thread::sleep_for(1ms);
        }
    });
    // Setters wait for the data-buffer lock, which a dispatch holds while it converts a frame and a restart
    // takes several times: a round can take most of a second under the thread sanitizer on a busy machine.
    // The sanitizer judges the locking; the test asks only that every side keeps moving.
    const auto deadline = std::chrono::steady_clock::now() + 90s;
    bool progressed = false;
    while (!progressed && std::chrono::steady_clock::now() < deadline) {
        progressed = rounds >= 12 && viewer.count() >= 5;
        std::this_thread::sleep_for(10ms);
    }
    done = true;
    for (std::thread* thread : {&setters, &switches, &reports, &readers})
        thread->join();
    stopBoth();
    EXPECT_TRUE(progressed) << "rounds " << rounds << ", samples " << viewer.count();
    // The polls ran on the streamer thread meanwhile.
    EXPECT_GT(NodeScript::calls(IMPL_TYPE_DEPTH_NODE, Op::ReadTemperature).size(), 0U);
}

} // namespace
} // namespace Kestravion::Test
