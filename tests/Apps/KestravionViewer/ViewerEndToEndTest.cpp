// The whole viewer in the test's process as main starts it, on the emulated KV150 in both modes: the camera's
// arrival through the event thread, registration and the streaming actions with their status icon, the
// export action's rule, and control held by another client.
#include "ViewerEndToEndTest.h"

#include <Kestravion/Context.h>
#include <Kestravion/Device.h>

#include <gtest/gtest.h>

namespace Kestravion::Test {
namespace {

TEST_P(ViewerEndToEndTest, ArrivalThroughTheEventThreadMakesTheCameraWithThreeNodesAndNineDepthBuffers)
{
    const QString row = model().index(0, 0).data().toString();
    EXPECT_TRUE(row.startsWith("KV150 (")) << row.toStdString();
    EXPECT_TRUE(row.endsWith(")") && row.size() > 8) << row.toStdString();
    ASSERT_EQ(model().rowCount(device()->modelIndex), 3);
    ASSERT_NE(depth(), nullptr);
    QStringList depthRows;
    for (int index = 0; index < model().rowCount(depth()->modelIndex); ++index)
        depthRows << model().index(index, 0, depth()->modelIndex).data().toString();
    EXPECT_EQ(depthRows, QStringList({"Phase", "Confidence", "Depth", "Depth Floating Point", "Vertices",
                                      "Vertices Floating Point", "UV", "Depth Sigma", "Confidence Sigma"}));
    // The window's and the holder's lists are one: every node the tree shows is a node of the holder.
    EXPECT_EQ(holder().getNodeCount(), 3u);
}

TEST_P(ViewerEndToEndTest, RegistrationStreamingActionsAndTheExportActionsRule)
{
    NodeData* node = depth();
    ASSERT_NE(node, nullptr);
    select(node);
    press(Qt::Key_F9);
    EXPECT_TRUE(node->registered);
    EXPECT_TRUE(form().actionRegisterNode->isChecked());
    EXPECT_EQ(holder().getRegisteredNodeCount(), 1);
    ASSERT_NO_FATAL_FAILURE(streamDepth());
    EXPECT_FALSE(form().actionExportCurrentFrame->isEnabled());

    press(Qt::Key_F6);
    EXPECT_EQ(statusTooltip(), "Frozen");
    EXPECT_TRUE(holder().isFrozen());
    // Enabled exactly for a depth or colour node with a sample, while Frozen.
    EXPECT_TRUE(form().actionExportCurrentFrame->isEnabled());
    select(device());
    window().updateExportActions();
    EXPECT_FALSE(form().actionExportCurrentFrame->isEnabled());
    select(node);
    window().updateExportActions();
    EXPECT_TRUE(form().actionExportCurrentFrame->isEnabled());

    press(Qt::Key_F7);
    ASSERT_TRUE(QTest::qWaitFor([] { return statusTooltip() == "Stopped"; }, 10000));
    EXPECT_EQ(holder().getStreamingState(), KestravionSession::Stopped);
    EXPECT_FALSE(node->hasSamples);
    EXPECT_FALSE(form().actionExportCurrentFrame->isEnabled());
}

TEST_P(ViewerEndToEndTest, ControlHeldByAnotherClientIsRefusedWithItsPopup)
{
    if (!isClient())
        GTEST_SKIP() << "a standalone viewer holds the cameras alone";
    Context other = Context::create("localhost", 6809);
    Device camera;
    for (const Device& candidate : other.getDevices())
        camera = candidate;
    Kestravion::Node held;
    for (const Kestravion::Node& candidate : camera.getNodes())
        if (candidate.is<DepthNode>())
            held = candidate;
    other.requestControl(held, 0);
    NodeData* node = depth();
    select(node);
    SeenBox box;
    closeBox("Warning", box);
    form().actionControlNode->trigger();
    EXPECT_EQ(box.text, "Another application has already\nclaimed control over this node.");
    EXPECT_FALSE(node->controlled);
    EXPECT_FALSE(form().actionControlNode->isChecked());

    other.releaseControl(held);
    form().actionControlNode->trigger();
    EXPECT_TRUE(node->controlled);
    EXPECT_TRUE(form().actionControlNode->isChecked());
    form().actionControlNode->trigger();
    EXPECT_FALSE(node->controlled);
}

INSTANTIATE_TEST_SUITE_P(Standalone, ViewerEndToEndTest, testing::Values(0));
INSTANTIATE_TEST_SUITE_P(Client, ViewerEndToEndTest, testing::Values(0));

} // namespace
} // namespace Kestravion::Test
