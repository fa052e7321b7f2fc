// The whole viewer in the test's process as main starts it, on the emulated KV150 in both modes: the camera's
// arrival through the event thread, registration and the streaming actions with their status icon, the
// export action's rule, control held by another client, a configuration the library reports, a buffer window
// on the holder, and the camera's removal while a job still uses one of its nodes, closing its windows.
#include "ViewerEndToEndTest.h"

#include "app/BufferSubWindow.h"
#include "app/BufferWindows.h"
#include "app/DepthNodeData.h"
#include "app/MdiArea.h"

#include <Kestravion/Context.h>
#include <Kestravion/Device.h>

#include <QFile>
#include <QFileDialog>
#include <QPointer>

#include <gtest/gtest.h>

#include <vector>

namespace Kestravion::Test {
namespace {

TEST_P(ViewerEndToEndTest, ArrivalThroughTheEventThreadMakesTheCameraWithThreeNodesAndNineDepthBuffers)
{
    // The emulated camera's serial number.
    EXPECT_EQ(model().index(0, 0).data().toString(), "KV150 (KV1507090001)");
    ASSERT_EQ(model().rowCount(device()->modelIndex), 3);
    ASSERT_NE(depth(), nullptr);
    QStringList depthRows;
    for (int index = 0; index < model().rowCount(depth()->modelIndex); ++index)
        depthRows << model().index(index, 0, depth()->modelIndex).data().toString();
    EXPECT_EQ(depthRows, QStringList({"Phase", "Confidence", "Depth", "Depth Floating Point", "Vertices",
                                      "Vertices Floating Point", "UV", "Depth Sigma", "Confidence Sigma"}));
    // The window's and the holder's lists are one: every node the tree shows is a node of the holder.
    EXPECT_EQ(holder().getNodeCount(), 3u);
    // Without a saved workspace no job holds a node.
    for (const NodeData* node : device()->nodes)
        EXPECT_EQ(node->getUseCount(), 0);
}

TEST_P(ViewerEndToEndTest, BufferMessagesSayWhyADisplayedBufferShowsNoData)
{
    NodeData* node = depth();
    BufferData* vertices = node->findBuffer(BufferType::VerticesFloatingPoint);
    struct Row
    {
        BufferType type;
        bool verticesWithoutData;
        bool withRegion;
        const char* message;
    };
    // The camera's colour node is present and not registered.
    const Row rows[] = {
            {BufferType::Uv, true, false, "Vertices Floating Point not streaming"},
            {BufferType::Uv, false, false, "Color not streaming"},
            {BufferType::DepthSigma, false, false, "No ROI selected"},
            {BufferType::ConfidenceSigma, false, true, "Not streaming"},
            {BufferType::Depth, false, false, "Not streaming"},
    };
    for (const Row& row : rows) {
        vertices->noData = row.verticesWithoutData;
        node->roi = row.withRegion ? NodeData::Roi{1, 1, 4, 4} : NodeData::Roi();
        EXPECT_EQ(window().bufferMessage(*node->findBuffer(row.type)), row.message)
                << bufferTypeName(row.type).toStdString();
    }
    vertices->noData = false;
    node->resetRoi();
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
    // The action exports the selected node's frozen frame into the file chosen.
    const ScratchDirectory scratch;
    const QString path = QString::fromStdString(scratch.path() + "/frame.csv");
    const QPointer<QTimer> answering = answerModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog)
            return false;
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
        return true;
    });
    form().actionExportCurrentFrame->trigger();
    delete answering.data();
    QFile frame(path);
    ASSERT_TRUE(frame.open(QIODevice::ReadOnly));
    const QByteArray first = frame.readLine();
    EXPECT_TRUE(first.startsWith("Time of capture;")) << first.toStdString();
    // The record action wants a displayed buffer, which the depth buffer is.
    form().actionRecordZqv->setVisible(true);
    EXPECT_TRUE(form().actionRecordZqv->isEnabled());
    form().actionRecordZqv->setVisible(false);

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

TEST_P(ViewerEndToEndTest, AConfigurationTheLibraryReportsBecomesTheNodesCurrentOne)
{
    auto* node = static_cast<DepthNodeData*>(depth());
    select(node);
    form().actionControlNode->trigger();
    ASSERT_TRUE(node->controlled);
    ASSERT_TRUE(node->currentConfiguration);
    DepthNode handle = node->node.as<DepthNode>();
    const DepthNode::Configuration before = *node->currentConfiguration;
    DepthNode::Configuration other = before;
    for (const DepthNode::Configuration& candidate : *node->configurations)
        if (candidate != before)
            other = candidate;
    ASSERT_NE(other, before);
    // Set behind the viewer's back: only the property change tells it.
    handle.setConfiguration(other);
    EXPECT_TRUE(QTest::qWaitFor([&] { return *node->currentConfiguration == other; }, 10000));
    handle.setConfiguration(before);
    EXPECT_TRUE(QTest::qWaitFor([&] { return *node->currentConfiguration == before; }, 10000));
    form().actionControlNode->trigger();
    EXPECT_FALSE(node->controlled);
}

TEST_P(ViewerEndToEndTest, ABufferWindowIsShownThroughTheHolderAndSwitchesItsMapWhileOpen)
{
    NodeData* node = depth();
    BufferData* buffer = node->findBuffer(BufferType::Vertices);
    DepthNode camera = node->node.as<DepthNode>();
    camera.setEnableVertices(false);
    const int subscribers = node->subscriberCount;

    QPointer<BufferSubWindow> shown = openBufferWindow(form().mdiArea, buffer);
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(holder().isDisplayed(buffer));
    EXPECT_EQ(node->subscriberCount, subscribers + 1);
    EXPECT_TRUE(camera.getEnableVertices());

    shown->close();
    EXPECT_FALSE(holder().isDisplayed(buffer));
    EXPECT_EQ(node->subscriberCount, subscribers);
    EXPECT_FALSE(camera.getEnableVertices());
    EXPECT_EQ(buffer->subWindow, nullptr);
}

// The last case of a mode: the camera's rows go.
TEST_P(ViewerEndToEndTest, ACameraGoneWhileAJobUsesANodeStaysMarkedUntilTheJobIsDone)
{
    DeviceData* camera = device();
    NodeData* busy = depth();
    // A window of the leaving node closes with it and leaves the camera's map as it was.
    QPointer<BufferSubWindow> shown =
            openBufferWindow(form().mdiArea, busy->findBuffer(BufferType::Vertices));
    ASSERT_FALSE(shown.isNull());
    DepthNode depthHandle = busy->node.as<DepthNode>();
    busy->incrementUseCount();
    window().onDeviceDisconnected(camera->device);
    for (NodeData* node : std::vector<NodeData*>(camera->nodes))
        window().onNodeDisconnected(node->node);
    ASSERT_EQ(holder().getDeviceCount(), 1u);
    EXPECT_TRUE(camera->disconnected);
    EXPECT_TRUE(busy->disconnected);
    EXPECT_EQ(camera->nodes, std::vector<NodeData*>({busy}));
    EXPECT_EQ(model().rowCount(camera->modelIndex), 1);

    window().onJobDone(busy);
    EXPECT_EQ(holder().getBufferCount(), 0u);
    // The node's buffers have gone with it; its window closes, never reaching them again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.isNull(); }, 5000));
    EXPECT_TRUE(depthHandle.getEnableVertices());
    EXPECT_EQ(holder().getDeviceCount(), 0u);
    EXPECT_EQ(holder().getNodeCount(), 0u);
    EXPECT_EQ(model().rowCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Standalone, ViewerEndToEndTest, testing::Values(0));
INSTANTIATE_TEST_SUITE_P(Client, ViewerEndToEndTest, testing::Values(0));

} // namespace
} // namespace Kestravion::Test
