// The whole standalone road with the depth node server the device builds for the kit's main camera: an
// application's handler receives depth samples of a synthesised plane at the plane's distance.
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>

#include "core/DepthNodes.h"
#include "core/context/ContextServer.h"
#include "core/devices/DeviceServer.h"
#include "device-io/support/ScriptedFrameSource.h"
#include "kit/frames/RawDepthFrames.h"
#include "support/Eventually.h"
#include "support/FakeObjects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Kestravion::Test {
namespace {

using Op = NodeOperation;

constexpr int width = 320;
constexpr int height = 240;
constexpr int pixels = width * height;
// The kit's configuration 1: QVGA, M8IQ, one frequency of 100 MHz.
constexpr std::size_t planeConfiguration = 1;

class SampleHandler : public EventHandler<DepthNode, DepthNode::NewSampleReceivedData>
{
public:
    explicit SampleHandler(std::function<void(DepthNode, DepthNode::NewSampleReceivedData)> call)
        : m_call(std::move(call))
    {}
    void invoke(DepthNode sender, DepthNode::NewSampleReceivedData data) override
    {
        m_call(std::move(sender), std::move(data));
    }
    bool equals(const EventHandlerBase* other) const override { return other == this; }

private:
    std::function<void(DepthNode, DepthNode::NewSampleReceivedData)> m_call;
};

class DepthStandalone : public CameraKitTest
{
protected:
    DepthStandalone()
    {
        FakeEnumerator::setPresent({cameraFunctions(mainCamera)[0]});
        scene.distance = 1.0;
        scene.focalLengthX = scene.focalLengthY = 0.7 * width;
        scene.principalPointX = 0.5 * (width - 1);
        scene.principalPointY = 0.5 * (height - 1);
        scene.frequency1 = kitDepthConfigurations[planeConfiguration].modulationFrequency;
        // The camera's range and intrinsics are those the plane is synthesised with.
        NodeScript::set(IMPL_TYPE_DEPTH_NODE, Op::GetRange,
                        OperationScript().answers(DepthScene::unambiguousRange(scene.frequency1)));
        ImageRegistrationCalibration calibration;
        IntrinsicParametersInternal intrinsics;
        intrinsics.width = width;
        intrinsics.height = height;
        intrinsics.fx = intrinsics.fy = static_cast<float>(scene.focalLengthX);
        intrinsics.cx = static_cast<float>(scene.principalPointX);
        intrinsics.cy = static_cast<float>(scene.principalPointY);
        calibration.depthIntrinsics = {CameraIntrinsics{FRAME_FORMAT_QVGA, intrinsics}};
        NodeScript::set(IMPL_TYPE_DEPTH_NODE, Op::GetImageRegistrationCalibration,
                        OperationScript().answers(calibration));
        FrameSourceScript frames;
        frames.framesPerSecond = 30.0;
        frames.content =
                rawDepthStream(kitDepthConfigurations[planeConfiguration].fourCC, width, height, scene);
        ScriptedFrameSource::set(IMPL_TYPE_VIDEO_DEVICE, frames);
    }
    ~DepthStandalone() override { ScriptedFrameSource::clear(); }

    static Core::ContextServer& server()
    {
        return dynamic_cast<Core::ContextServer&>(*ContextImpl::getStandalone());
    }

    DepthScene scene;
};

// Float Z within 2 mm of the plane on at least 95 % of the pixels, as the processor's own plane test asks.
TEST_F(DepthStandalone, AHandlerReceivesThePlaneAtItsDistance)
{
    Context context = Context::createStandalone();
    std::vector<Utils::SmartPtr<Core::DeviceServer>> devices = server().getDevices();
    ASSERT_EQ(devices.size(), 1u);
    Utils::SmartPtr<Core::NodeServer> holder;
    for (const auto& candidate : devices[0]->getNodeServers()) {
        if (dynamic_cast<Core::DepthNodeServer*>(candidate.get()))
            holder = candidate;
    }
    auto* node = dynamic_cast<Core::DepthNodeServer*>(holder.get());
    ASSERT_NE(node, nullptr) << "the device builds a depth node server for its depth function";
    DepthNode depth(static_cast<void*>(static_cast<KVR::InstanceBase*>(static_cast<DepthNodeImpl*>(node))));

    std::mutex lock;
    std::vector<float> received;
    depth.newSampleReceivedEvent().connect(
            new SampleHandler([&](DepthNode, DepthNode::NewSampleReceivedData data) {
                const float* map = data.depthMapFloatingPoint;
                if (!map || data.depthMapFloatingPoint.size() != pixels)
                    return;
                std::lock_guard guard(lock);
                if (received.empty()) {
                    received.assign(map, map + pixels);
                    Context(context).quit();
                }
            }));
    server().registerNode(node);
    server().requestControl(node, 1000);
    const KitDepthConfiguration& kit = kitDepthConfigurations[planeConfiguration];
    node->setConfiguration(&server(), {kit.frameFormat, kit.framerate, kit.cameraMode, false});
    node->setOutput(&server(), Core::DepthOutput::EnableDepthMapFloatingPoint, true);
    server().startNodes();
    std::thread watchdog([&] {
        // Ends the loop should no sample come.
        if (!eventually([&] {
                std::lock_guard guard(lock);
                return !received.empty();
            }))
            Context(context).quit();
    });
    context.run();
    watchdog.join();
    server().stopNodes();

    std::lock_guard guard(lock);
    ASSERT_EQ(received.size(), static_cast<std::size_t>(pixels));
    int valid = 0;
    double worst = 0.0;
    for (const float z : received) {
        if (!(z > 0.0F))
            continue;
        ++valid;
        worst = std::max(worst, std::fabs(z - scene.distance));
    }
    EXPECT_GE(valid, pixels * 95 / 100);
    EXPECT_LE(worst, 0.002);
    depth.unset();
    holder = {};
    devices.clear();
    context.unset();
}

} // namespace
} // namespace Kestravion::Test
