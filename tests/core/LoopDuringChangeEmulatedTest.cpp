// A standalone program on the emulated KV150 whose loop begins while another of its threads changes the
// depth configuration: the change is held with the node's stream stopped until Context::run has begun, and
// the loop must get samples once the stream runs again.
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>

#include "core/CountedDepthStream.h"
#include "core/RestartPause.h"
#include "core/nodes/DepthNodeServer.h"
#include "remote/ContextImpl.h"
#include "remote/HandleField.h"
#include "support/Eventually.h"
#include "tools/emulation/support/EmulatedCamera.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

namespace Kestravion::Test {
namespace {

class LoopDuringChange : public EmulatedCameraTest
{};

TEST_F(LoopDuringChange, ALoopBegunWhileTheStreamIsStoppedGetsSamplesOnceItRunsAgain)
{
    Context context = Context::createStandalone();
    DepthNode depth = listedDepthNode(context);
    ASSERT_TRUE(depth.isSet());
    context.requestControl(depth);
    std::optional<DepthNode::Configuration> other;
    for (const DepthNode::Configuration& candidate : depth.getConfigurations()) {
        if (candidate != depth.getConfiguration())
            other = candidate;
    }
    ASSERT_TRUE(other) << "the camera has another depth configuration";
    std::atomic<int> samples{0};
    streamCounted(context, depth, samples);
    std::thread loop([&context] { context.run(); });
    EXPECT_TRUE(eventually([&] { return samples >= 5; }));
    context.quit();
    loop.join();

    auto* node = dynamic_cast<Core::DepthNodeServer*>(
            dynamic_cast<DepthNodeImpl*>(KVR::HandleAccess::instance(depth)));
    ASSERT_NE(node, nullptr);
    int before = 0;
    bool paused = false;
    bool running = false;
    {
        RestartPause pause(*node);
        std::thread change([&] { depth.setConfiguration(*other); });
        paused = pause.reached();
        before = samples;
        if (paused) {
            loop = std::thread([&context] { context.run(); });
            running = eventually([] { return ContextImpl::getStandalone()->isRunning(); });
        }
        pause.release();
        change.join();
    }
    EXPECT_TRUE(paused) << "the change restarts the node's stream";
    EXPECT_TRUE(running);
    EXPECT_TRUE(eventually([&] { return samples > before; }));
    if (paused) {
        context.quit();
        loop.join();
    }
    context.stopNodes();
    context.unregisterNode(depth);
}

} // namespace
} // namespace Kestravion::Test
