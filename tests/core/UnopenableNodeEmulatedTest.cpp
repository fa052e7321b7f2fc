// A camera function whose node cannot be opened, through the public API in both modes: on the emulated KV150
// whose depth node answers every open with EBUSY, the device lists the function as an UnsupportedNode that
// says why, beside its colour and audio nodes.
#include <Kestravion/AudioNode.h>
#include <Kestravion/ColorNode.h>
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/Device.h>
#include <Kestravion/Node.h>
#include <Kestravion/UnsupportedNode.h>

#include "e2e/emulated/CameraCase.h"
#include "e2e/emulated/ProcessResources.h"
#include "support/Eventually.h"
#include "tools/emulation/support/EmulatedCamera.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

namespace Kestravion::Test {
namespace {

// More refusals than the device server's attempts and the back end's own tries together.
constexpr int refusedOpens = 100;

class UnopenableNode : public EmulatedCameraTest, public testing::WithParamInterface<CameraMode>
{
protected:
    // The server a client case started ends with it: the next case's server opens the camera afresh.
    void TearDown() override
    {
        rigCommand("fail-open 0 0");
        const pid_t server = processRunning(serverProgram);
        if (server > 0 && ::kill(server, SIGTERM) == 0) {
            EXPECT_TRUE(eventually([] { return processRunning(serverProgram) < 0; }));
        }
    }

    Context context() const
    {
        return GetParam() == CameraMode::Standalone ? Context::createStandalone() : Context::create();
    }
};

struct Listed
{
    int depth = 0;
    int unsupported = 0;
    int color = 0;
    int audio = 0;
    int32_t unsupportedProductId = 0;
    std::string reason;
};

struct DeviceCount
{
    void add(Context, Device) { ++count; }
    std::atomic<int> count{0};
};

Listed listed(Device device)
{
    Listed seen;
    for (Node node : device.getNodes()) {
        if (node.is<UnsupportedNode>()) {
            UnsupportedNode unsupported = node.as<UnsupportedNode>();
            ++seen.unsupported;
            seen.unsupportedProductId = unsupported.getPID();
            seen.reason = unsupported.getReason();
        }
        seen.depth += node.is<DepthNode>() ? 1 : 0;
        seen.color += node.is<ColorNode>() ? 1 : 0;
        seen.audio += node.is<AudioNode>() ? 1 : 0;
    }
    return seen;
}

// The one camera once its three functions are listed (the list grows as its node servers start).
Listed camera(Context& context)
{
    Listed seen;
    std::size_t devices = 0;
    EXPECT_TRUE(eventually([&] {
        const std::vector<Device> listedDevices = context.getDevices();
        devices = listedDevices.size();
        if (devices != 1)
            return false;
        seen = listed(listedDevices[0]);
        return seen.depth + seen.unsupported + seen.color + seen.audio == 3;
    })) << devices
        << " devices, nodes: " << seen.depth << " depth, " << seen.unsupported << " unsupported, "
        << seen.color << " colour, " << seen.audio << " audio";
    return seen;
}

void expectDepthUnsupported(const Listed& seen)
{
    EXPECT_EQ(seen.unsupported, 1);
    EXPECT_EQ(seen.color, 1);
    EXPECT_EQ(seen.audio, 1);
    // The depth function's own ids.
    EXPECT_EQ(seen.unsupportedProductId, 0x0A11);
    EXPECT_NE(seen.reason.find("Device or resource busy"), std::string::npos) << seen.reason;
}

TEST_P(UnopenableNode, IsListedAsAnUnsupportedNodeWithItsReason)
{
    ASSERT_EQ(rigCommand("fail-open 0 " + std::to_string(refusedOpens)), "ok");
    Context ctx = context();
    expectDepthUnsupported(camera(ctx));
}

// A camera that streamed, replugged while every open fails, comes back announced with the function listed as
// unsupported.
TEST_P(UnopenableNode, IsListedAsAnUnsupportedNodeAfterAReplug)
{
    Context ctx = context();
    DeviceCount added;
    ctx.deviceAddedEvent().connect(
            new Context::DeviceAddedEvent::MethodHandler<DeviceCount>(&added, &DeviceCount::add));
    std::thread loop([&ctx] { ctx.run(); });
    EXPECT_EQ(camera(ctx).depth, 1);
    ASSERT_EQ(rigCommand("unplug"), "ok");
    EXPECT_TRUE(eventually([&] { return ctx.getDevices().empty(); }));
    ASSERT_EQ(rigCommand("fail-open 0 " + std::to_string(refusedOpens)), "ok");
    ASSERT_EQ(rigCommand("plug"), "ok");
    expectDepthUnsupported(camera(ctx));
    EXPECT_TRUE(eventually([&] { return added.count > 0; }));
    ctx.quit();
    loop.join();
}

INSTANTIATE_TEST_SUITE_P(BothModes, UnopenableNode,
                         testing::Values(CameraMode::Standalone, CameraMode::Client),
                         [](const testing::TestParamInfo<CameraMode>& info) { return modeName(info.param); });

} // namespace
} // namespace Kestravion::Test
