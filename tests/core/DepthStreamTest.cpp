// The depth node streaming over the kit's depth plug-in with the real data processor: a context receives
// samples of a synthesised plane at its distance; and a stress of setters, switches, frame-reported
// configurations and periodic polls on a streaming node, the kit plug-in reading the whole settings record
// in every call.
#include <Kestravion/DepthNode.h>

#include "core/DepthNodes.h"
#include "core/SharedMemoryScope.h"
#include "device-io/support/ScriptedFrameSource.h"
#include "foundation/BinaryReader.h"
#include "foundation/SharedMemoryManager.h"
#include "kit/frames/RawDepthFrames.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace Kestravion::Test {
namespace {

using namespace std::chrono_literals;
using Op = NodeOperation;

constexpr int width = 320;
constexpr int height = 240;
constexpr int pixels = width * height;
// The kit's configuration 1: QVGA, M8IQ, one frequency of 100 MHz.
constexpr std::size_t planeConfiguration = 1;

// A pinhole camera without distortion, the one the scene is synthesised through.
DepthScene planeScene()
{
    DepthScene scene;
    // The corners' rays reach 1.34 m, within the 1.5 m that one turn of phase covers at 100 MHz.
    scene.distance = 1.0;
    scene.focalLengthX = scene.focalLengthY = 0.7 * width;
    scene.principalPointX = 0.5 * (width - 1);
    scene.principalPointY = 0.5 * (height - 1);
    scene.frequency1 = kitDepthConfigurations[planeConfiguration].modulationFrequency;
    return scene;
}

// What the camera reports: the scene's range and its intrinsics.
void scriptPlaneCamera(const DepthScene& scene)
{
    NodeScript::set(IMPL_TYPE_DEPTH_NODE, Op::GetRange,
                    OperationScript().answers(DepthScene::unambiguousRange(scene.frequency1)));
    ImageRegistrationCalibration calibration;
    IntrinsicParametersInternal intrinsics;
    intrinsics.width = width;
    intrinsics.height = height;
    intrinsics.fx = static_cast<float>(scene.focalLengthX);
    intrinsics.fy = static_cast<float>(scene.focalLengthY);
    intrinsics.cx = static_cast<float>(scene.principalPointX);
    intrinsics.cy = static_cast<float>(scene.principalPointY);
    calibration.depthIntrinsics = {CameraIntrinsics{FRAME_FORMAT_QVGA, intrinsics}};
    NodeScript::set(IMPL_TYPE_DEPTH_NODE, Op::GetImageRegistrationCalibration,
                    OperationScript().answers(calibration));
}

// The floating-point depth map a NewSampleReceived notification references; empty for another event or an
// unset map.
std::vector<float> fpDepthMapOf(const std::vector<unsigned char>& payload)
{
    Utils::BinaryReader reader = readerOf(payload);
    if (readHead(reader) != DepthNode::NewSampleReceivedEvent::eventID)
        return {};
    WireReference map;
    // Confidence, phase, depth, then the floating-point depth map.
    for (int field = 0; field < 4; ++field)
        map = WireReference::read(reader);
    if (!map.set || map.size != 4 * pixels)
        return {};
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

    // Opens the real node (real processor), on configuration 1, streaming the scene to both contexts.
    void startPlane(const DepthScene& scene, double framesPerSecond, const KitCamera& camera = mainCamera)
    {
        scriptPlaneCamera(scene);
        const KitDepthConfiguration& kit = kitDepthConfigurations[planeConfiguration];
        FrameSourceScript frames;
        frames.framesPerSecond = framesPerSecond;
        frames.content = rawDepthStream(kit.fourCC, width, height, scene);
        ScriptedFrameSource::set(IMPL_TYPE_VIDEO_DEVICE, frames);
        node = Utils::makeCounted<Core::DepthNodeServer>(kitDepthNodeEvent(camera), nullptr);
        node->open();
        controller.registerNode(node.get());
        controller.requestControl(node.get(), 0);
        node->setConfiguration(&controller, {kit.frameFormat, kit.framerate, kit.cameraMode, false});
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

    SharedMemoryScope sharedMemory;
    NotedContext controller;
    NotedContext viewer;
    Utils::SmartPtr<Core::DepthNodeServer> node;
};

// Float Z within 2 mm of the plane on at least 95 % of the pixels, as the processor's own plane test asks.
TEST_F(DepthStream, AContextReceivesThePlaneAtItsDistance)
{
    const DepthScene scene = planeScene();
    startPlane(scene, 30.0);
    std::vector<float> depth;
    const bool received = eventually([&] {
        for (const auto& payload : viewer.take()) {
            if (std::vector<float> map = fpDepthMapOf(payload); !map.empty())
                depth = std::move(map);
        }
        return !depth.empty();
    });
    stopBoth();
    ASSERT_TRUE(received);
    int valid = 0;
    double worst = 0.0;
    for (const float z : depth) {
        if (!(z > 0.0F))
            continue;
        ++valid;
        worst = std::max(worst, std::fabs(z - scene.distance));
    }
    EXPECT_GE(valid, pixels * 95 / 100);
    EXPECT_LE(worst, 0.002);
}

// Settings, switches, the two configuration reports of frames and the periodic polls, all at once on a
// streaming node; the thread sanitizer judges the record's locking, the test that nothing stalls.
TEST_F(DepthStream, SettersSwitchesFrameReportsAndPollsRaceFreeWhileStreaming)
{
    // The camera switches fast: a restart stops the frames, and a dispatch then holds the data-buffer lock
    // through its whole wait for one, which would leave the other threads little time. Its descriptor asks
    // for the configurations that frames report by section.
    NodeScript::set(IMPL_TYPE_DEPTH_NODE, Op::TryFastConfigurationSwitch, OperationScript().answers(true));
    const DepthScene scene = planeScene();
    startPlane(scene, 60.0, kitCameras[5]);
    std::atomic<bool> done{false};
    std::atomic<int> rounds{0};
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
        const KitDepthConfiguration& first = kitDepthConfigurations[planeConfiguration];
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
    const bool progressed = eventually([&] { return rounds >= 30 && viewer.count() >= 5; });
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
