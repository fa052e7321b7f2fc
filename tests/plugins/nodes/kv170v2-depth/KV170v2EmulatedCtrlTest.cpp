// The KV170v2 node's start on emulated cameras whose CTRL device misbehaves, through the V4L2 back end: the
// start gives up with the handshake's message after its retries, and leaves the camera stopped and unpowered.
#include "emulation/ControlArea.h"
#include "plugins/descriptor-store/plugins/test-rows/kv1xx-depth.h"
#include "plugins/nodes/kv170v2-depth/EmulatedKV1xxStream.h"
#include "plugins/nodes/kv170v2-depth/KV170v2DepthImpl.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

namespace Rows = TestRows::KV1xxDepth;

struct EmulatedCtrlCase
{
    // The rig's camera the case runs on; each suite process runs under one of them.
    const char* camera;
    const char* failure;
};

void PrintTo(const EmulatedCtrlCase& ctrl, std::ostream* stream)
{
    *stream << ctrl.camera;
}

class KV170v2EmulatedCtrl : public EmulatedKV1xxStream<Plugin::KV170v2DepthImpl>,
                            public testing::WithParamInterface<EmulatedCtrlCase>
{};

TEST_P(KV170v2EmulatedCtrl, StartGivesUpAndLeavesTheCameraStopped)
{
    const std::unique_ptr<Emulation::ControlArea> control = Emulation::ControlArea::fromEnvironment();
    ASSERT_TRUE(control) << "not under the camera rig";
    if (control->camera().name != GetParam().camera)
        GTEST_SKIP() << "runs under " << GetParam().camera;

    start({Rows::vendor, Rows::kv170v2Product, Rows::kv170v2DigitalRevision, 0});
    const std::string failure = startFailure();
    EXPECT_EQ(failure, GetParam().failure);
    EXPECT_FALSE(node->isFpgaPowered());
    EXPECT_FALSE(node->isStreamingStarted());
    const std::vector<std::string> warnings = log.warnings();
    const std::string retry = "powering up of FPGA failed: " + failure + " - retrying...";
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), retry), 9);
}

INSTANTIATE_TEST_SUITE_P(Cameras, KV170v2EmulatedCtrl,
                         testing::Values(EmulatedCtrlCase{"kv170v2-ctrl-stuck", "Camera power up timedout"},
                                         EmulatedCtrlCase{"kv170v2-ctrl-off", "Camera has been powered down"},
                                         EmulatedCtrlCase{"kv170v2-ctrl-critical",
                                                          "Critical error during camera power up"},
                                         EmulatedCtrlCase{"kv170v2-ctrl-invalid", "Invalid CTRL value: 7"}));

} // namespace
} // namespace Kestravion::Test
