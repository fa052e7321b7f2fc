// The emulated KV150's illumination level through the public API in both modes: its node writes a level to
// the camera at once, so a level set while the node does not stream is refused as the camera's I/O and the
// level stays as it was; one set while the node streams is taken.
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/Exception.h>
#include <Kestravion/Node.h>

#include "core/CountedDepthStream.h"
#include "e2e/emulated/CameraCase.h"
#include "e2e/emulated/ProcessResources.h"
#include "support/Eventually.h"
#include "support/ExpectFailure.h"
#include "tools/emulation/support/EmulatedCamera.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace Kestravion::Test {
namespace {

class KV150Illumination : public EmulatedCameraTest, public testing::WithParamInterface<CameraMode>
{
protected:
    // The server a client case started ends with it: the next case's server opens the camera afresh.
    void TearDown() override
    {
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

TEST_P(KV150Illumination, ALevelSetWhileTheNodeIsStoppedIsRefusedAndOneSetWhileItStreamsIsTaken)
{
    Context ctx = context();
    DepthNode depth = listedDepthNode(ctx);
    ASSERT_TRUE(depth.isSet());
    ctx.requestControl(Node(depth));
    const std::string stopped = "couldn't perform I/O: node is stopped";
    const int opened = depth.getIlluminationLevel();
    const int other = opened == 50 ? 60 : 50;

    expectFailure<IOException>([&] { depth.setIlluminationLevel(other); }, stopped);
    EXPECT_EQ(depth.getIlluminationLevel(), opened);

    ctx.registerNode(depth);
    ctx.startNodes();
    EXPECT_NO_THROW(depth.setIlluminationLevel(other));
    EXPECT_EQ(depth.getIlluminationLevel(), other);

    ctx.stopNodes();
    expectFailure<IOException>([&] { depth.setIlluminationLevel(opened); }, stopped);
    EXPECT_EQ(depth.getIlluminationLevel(), other);
    ctx.unregisterNode(depth);
}

INSTANTIATE_TEST_SUITE_P(BothModes, KV150Illumination,
                         testing::Values(CameraMode::Standalone, CameraMode::Client),
                         [](const testing::TestParamInfo<CameraMode>& info) { return modeName(info.param); });

} // namespace
} // namespace Kestravion::Test
