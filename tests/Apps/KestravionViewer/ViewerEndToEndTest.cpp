// The whole viewer in the test's process as main starts it, on the emulated KV150 in both modes: the camera's
// arrival through the event thread, registration and the streaming actions with their status icon, the
// export action's rule, control held by another client, a configuration the library reports, the info
// panel's pages (selection, a configuration applied through the working thread or chosen by name in the
// tree's menu, the apply question, a property written while frozen against the export action, the node's
// reports), a registration change reaching an open window and a sample stored meanwhile, a device
// registration whose row fails to refresh, a 3-plane switch replacing a Depth window, a buffer window on the
// holder, and the camera's removal while a job still uses one of its nodes, closing its windows and clearing
// the panel.
#include "ViewerEndToEndTest.h"

#include "app/BufferSubWindow.h"
#include "app/BufferWindows.h"
#include "app/DepthNodeData.h"
#include "app/KVComboBox.h"
#include "app/MdiArea.h"
#include "app/SelectableLabel.h"
#include "panels/ColorNodeInfoWidget.h"
#include "panels/DepthNodeInfoWidget.h"
#include "panels/DeviceInfoWidget.h"
#include "panels/InfoWidget.h"
#include "render/BaseBufferDisplayWidget.h"

#include <Kestravion/Context.h>
#include <Kestravion/Device.h>
#include <Kestravion/Exception.h>
#include <Kestravion/Interface.h>
#include <Kestravion/Property.h>

#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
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
    // The action exports the selected node's frozen frame into the file chosen, whether its dialog is
    // answered at once or, as on a loaded machine, only once the dialog's activation has given its name field
    // the focus.
    for (const bool settled : {false, true}) {
        const ScratchDirectory scratch;
        const QString path = QString::fromStdString(scratch.path() + "/frame.csv");
        const QPointer<QTimer> answering = answerModal([&](QWidget* modal) {
            return (!settled || modal->isActiveWindow()) && answerShownFileDialog(modal, path);
        });
        form().actionExportCurrentFrame->trigger();
        const bool answered = hasAnswered(answering);
        delete answering.data();
        ASSERT_TRUE(answered) << "the action asked for no file";
        QFile frame(path);
        ASSERT_TRUE(frame.open(QIODevice::ReadOnly))
                << (settled ? "answered once settled" : "answered at once");
        const QByteArray first = frame.readLine();
        EXPECT_TRUE(first.startsWith("Time of capture;")) << first.toStdString();
    }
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
    ASSERT_NO_FATAL_FAILURE(takeControl(node));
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

// The window's info panel and the page it shows.
InfoWidget& windowPanel()
{
    return *KestravionViewer::instance()->form().widgetInfo;
}

template <typename Page>
Page* shownWindowPage()
{
    return qobject_cast<Page*>(windowPanel().widget());
}

TEST_P(ViewerEndToEndTest, SelectingADeviceANodeAndABufferShowsTheirPagesInTheWindowsPanel)
{
    select(device());
    auto* devicePage = shownWindowPage<DeviceInfoWidget>();
    ASSERT_NE(devicePage, nullptr);
    EXPECT_EQ(devicePage->getOverheatingLabel()->text(), "no");

    select(depth());
    auto* depthPage = shownWindowPage<DepthNodeInfoWidget>();
    ASSERT_NE(depthPage, nullptr);
    EXPECT_EQ(depthPage->getNodeData(), depth());
    EXPECT_EQ(windowPanel().getCurrentWidget(), depthPage);

    // A buffer row shows its node's page.
    NodeData* colour = holder().findColorNodeOfDevice(depth());
    ASSERT_NE(colour, nullptr);
    select(colour->buffers.front());
    auto* colourPage = shownWindowPage<ColorNodeInfoWidget>();
    ASSERT_NE(colourPage, nullptr);
    EXPECT_EQ(colourPage->getNodeData(), colour);

    form().treeView->selectionModel()->clearSelection();
    auto* message = shownWindowPage<QLabel>();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), "\n     No device or node selected");
}

TEST_P(ViewerEndToEndTest, ADepthConfigurationAppliedOnThePanelReachesTheCameraThroughTheWorkingThread)
{
    auto* node = static_cast<DepthNodeData*>(depth());
    ASSERT_NO_FATAL_FAILURE(takeControl(node));
    DepthNode camera = node->node.as<DepthNode>();
    const DepthNode::Configuration before = camera.getConfiguration();
    // Another rate of the same format and mode, which the camera offers.
    std::optional<DepthNode::Configuration> other;
    for (const DepthNode::Configuration& candidate : *node->configurations)
        if (candidate.frameFormat == before.frameFormat && candidate.mode == before.mode &&
            candidate.saturation == before.saturation && candidate.framerate != before.framerate)
            other = candidate;
    ASSERT_TRUE(other);

    for (const DepthNode::Configuration& wanted : {*other, before}) {
        auto* page = shownWindowPage<DepthNodeInfoWidget>();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(page->setButton()->isEnabled());
        page->frameRateBox()->setCurrentIndex(page->frameRateBox()->findData(wanted.framerate));
        ASSERT_TRUE(page->hasUnappliedChanges());
        QTest::mouseClick(page->setButton(), Qt::LeftButton);
        // The camera takes it, the node reports it, the page shows it and the job's use is given back.
        EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    return camera.getConfiguration() == wanted && *node->currentConfiguration == wanted &&
                           node->getUseCount() == 0;
                },
                10000));
        EXPECT_EQ(shownWindowPage<DepthNodeInfoWidget>(), page);
        EXPECT_FALSE(page->hasUnappliedChanges());
        EXPECT_EQ(page->frameRateBox()->currentData().toInt(), wanted.framerate);
    }
    // Leaving the page with a change not applied asks first: No keeps the camera's configuration, Yes
    // applies the change through the working thread.
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        select(node);
        auto* page = shownWindowPage<DepthNodeInfoWidget>();
        ASSERT_NE(page, nullptr);
        page->frameRateBox()->setCurrentIndex(page->frameRateBox()->findData(other->framerate));
        ASSERT_TRUE(page->hasUnappliedChanges());
        SeenBox asked;
        const QPointer<QTimer> answering = closeBox("Node configuration changed", asked, answer);
        select(device());
        delete answering.data();
        EXPECT_TRUE(asked.text.startsWith("The following changes were not applied : "))
                << asked.text.toStdString();
        EXPECT_NE(shownWindowPage<DeviceInfoWidget>(), nullptr);
        const DepthNode::Configuration expected = answer == QMessageBox::Yes ? *other : before;
        EXPECT_TRUE(QTest::qWaitFor(
                [&] { return camera.getConfiguration() == expected && node->getUseCount() == 0; }, 10000));
    }
    camera.setConfiguration(before);
    EXPECT_TRUE(QTest::qWaitFor([&] { return *node->currentConfiguration == before; }, 10000));
    select(node);
    form().actionControlNode->trigger();
    EXPECT_FALSE(node->controlled);
}

TEST_P(ViewerEndToEndTest, AConfigurationChosenByNameInTheTreesMenuShowsInThePanelsBoxes)
{
    auto* node = static_cast<DepthNodeData*>(depth());
    ASSERT_NO_FATAL_FAILURE(takeControl(node));
    DepthNode camera = node->node.as<DepthNode>();
    const std::string current = camera.getConfigurationName();
    const DepthNode::Configuration before = camera.getConfiguration();
    std::string other;
    for (const std::string& name : camera.getConfigurationList())
        if (name != current)
            other = name;
    ASSERT_FALSE(other.empty());

    for (const std::string& name : {other, current}) {
        const std::unique_ptr<QMenu> menu = form().treeView->createContextMenu();
        ASSERT_NE(menu, nullptr);
        for (QAction* entry : menu->actions())
            if (entry->menu() && entry->menu()->title() == "Set Configuration by Name...")
                for (QAction* choice : entry->menu()->actions())
                    if (choice->text().toStdString() == name)
                        choice->trigger();
        ASSERT_EQ(camera.getConfigurationName(), name);
        const DepthNode::Configuration chosen = camera.getConfiguration();
        ASSERT_EQ(chosen == before, name == current);
        auto* page = shownWindowPage<DepthNodeInfoWidget>();
        ASSERT_NE(page, nullptr);
        // The library's report reaches the page: its boxes show the chosen configuration, nothing unapplied.
        const auto shown = [page] {
            return DepthNode::Configuration(
                    static_cast<FrameFormat>(page->formatBox()->currentData().toInt()),
                    page->frameRateBox()->currentData().toInt(),
                    static_cast<DepthNode::CameraMode>(page->modeBox()->currentData().toInt()),
                    page->saturationBox()->currentData().toInt() != 0);
        };
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == chosen; }, 10000));
        EXPECT_FALSE(page->hasUnappliedChanges());
    }
    EXPECT_EQ(camera.getConfiguration(), before);
    form().actionControlNode->trigger();
    EXPECT_FALSE(node->controlled);
}

TEST_P(ViewerEndToEndTest, APropertyWrittenOnThePanelWhileFrozenDisablesTheExportUntilTheNextSample)
{
    NodeData* node = depth();
    ASSERT_NO_FATAL_FAILURE(takeControl(node));
    ASSERT_NO_FATAL_FAILURE(streamDepth());
    press(Qt::Key_F6);
    ASSERT_TRUE(form().actionExportCurrentFrame->isEnabled());

    auto* page = shownWindowPage<DepthNodeInfoWidget>();
    ASSERT_NE(page, nullptr);
    auto* denoising = qobject_cast<QAbstractButton*>(page->findEditor("enableDenoising"));
    ASSERT_NE(denoising, nullptr);
    const Interface object(node->node);
    const bool wasOn = Property<bool>::getValue(object, "enableDenoising");
    denoising->click();
    EXPECT_EQ(Property<bool>::getValue(object, "enableDenoising"), !wasOn);
    // The frozen frame no longer matches the node's settings.
    EXPECT_FALSE(form().actionExportCurrentFrame->isEnabled());
    denoising->click();
    EXPECT_EQ(Property<bool>::getValue(object, "enableDenoising"), wasOn);
    // The library's report of the change reaches the shown page's editor.
    EXPECT_TRUE(QTest::qWaitFor([&] { return denoising->isChecked() == wasOn; }, 5000));

    press(Qt::Key_F7);
    ASSERT_TRUE(QTest::qWaitFor([] { return statusTooltip() == "Stopped"; }, 10000));
    holder().removeBuffer(node->findBuffer(BufferType::Depth));
    node->node.as<DepthNode>().setEnableDepthMap(false);
    form().actionControlNode->trigger();
    EXPECT_FALSE(node->controlled);
}

TEST_P(ViewerEndToEndTest, ARegistrationChangeReachesTheOpenWindowsOfTheNode)
{
    NodeData* node = depth();
    select(node);
    const bool wasRegistered = node->registered;
    if (wasRegistered)
        press(Qt::Key_F9);
    ASSERT_FALSE(node->registered);
    BufferData* buffer = node->findBuffer(BufferType::Confidence);
    QPointer<BufferSubWindow> shown = openBufferWindow(form().mdiArea, buffer);
    ASSERT_FALSE(shown.isNull());
    auto* info = shown->widget()->findChild<QLabel*>("interactiveInfoLabel");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->text(), "Node not registered");

    select(node);
    press(Qt::Key_F9);
    ASSERT_TRUE(node->registered);
    EXPECT_EQ(info->text(), "");
    EXPECT_EQ(info->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    EXPECT_FALSE(buffer->noData);

    press(Qt::Key_F9);
    ASSERT_FALSE(node->registered);
    EXPECT_EQ(info->text(), "Node not registered");
    EXPECT_EQ(info->palette().color(QPalette::WindowText), QColor(0xff0000));
    EXPECT_TRUE(buffer->noData);

    shown->close();
    if (wasRegistered)
        press(Qt::Key_F9);
    EXPECT_EQ(node->registered, wasRegistered);
}

// The event thread may be storing a sample while the node is unregistered; the sample's announcement comes
// after, with or without data, and leaves the node without samples and its window on its registration line.
TEST_P(ViewerEndToEndTest, ASampleStoredWhileItsNodeIsUnregisteredLeavesItsWindowOnTheRegistrationLine)
{
    NodeData* node = depth();
    select(node);
    const bool wasRegistered = node->registered;
    if (!wasRegistered)
        press(Qt::Key_F9);
    ASSERT_TRUE(node->registered);
    BufferData* buffer = node->findBuffer(BufferType::Depth);
    QPointer<BufferSubWindow> shown = openBufferWindow(form().mdiArea, buffer);
    ASSERT_FALSE(shown.isNull());
    auto* info = shown->widget()->findChild<QLabel*>("interactiveInfoLabel");
    ASSERT_NE(info, nullptr);
    press(Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor(
            [&] { return statusTooltip() == "Streaming" && buffer->frameCount > 0 && node->hasSamples; },
            10000));

    select(node);
    press(Qt::Key_F9);
    ASSERT_FALSE(node->registered);
    for (const bool withData : {true, false}) {
        SCOPED_TRACE(withData ? "with data" : "without data");
        buffer->noData = !withData;
        node->hasSamples = true;
        window().onNewFrame(buffer);
        EXPECT_EQ(info->text().toStdString(), "Node not registered");
        EXPECT_EQ(info->palette().color(QPalette::WindowText), QColor(0xff0000));
        EXPECT_TRUE(buffer->noData);
        EXPECT_FALSE(node->hasSamples);
    }

    press(Qt::Key_F7);
    ASSERT_TRUE(QTest::qWaitFor([] { return statusTooltip() == "Stopped"; }, 10000));
    shown->close();
    if (wasRegistered)
        press(Qt::Key_F9);
    EXPECT_EQ(node->registered, wasRegistered);
}

TEST_P(ViewerEndToEndTest, AThreePlaneSwitchReplacesTheOpenDepthWindowInPlaceKeepingItsMapOn)
{
    NodeData* node = depth();
    DepthNode camera = node->node.as<DepthNode>();
    const bool mapWasOn = camera.getEnableDepthMap();
    const bool planes = camera.getDepthMap3Planes();
    BufferData* buffer = node->findBuffer(BufferType::Depth);
    QPointer<BufferSubWindow> shown = openBufferWindow(form().mdiArea, buffer);
    ASSERT_FALSE(shown.isNull());
    shown->move(20, 30);
    shown->resize(300, 200);
    const QRect place = shown->geometry();

    for (const bool wanted : {!planes, planes}) {
        camera.setDepthMap3Planes(wanted);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.isNull() && buffer->subWindow; }, 10000))
                << "the window was not replaced";
        shown = buffer->subWindow;
        EXPECT_EQ(shown->geometry(), place);
        auto* display = dynamic_cast<BaseBufferDisplayWidget*>(shown->widget());
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(display->isThreeD(), wanted);
        EXPECT_TRUE(holder().isDisplayed(buffer));
        EXPECT_TRUE(camera.getEnableDepthMap());
    }
    // The one use the first window counted goes with the last.
    shown->close();
    EXPECT_EQ(camera.getEnableDepthMap(), mapWasOn);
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

// Registering a device calls no library function, but the tree's refresh of its row may fail in the library:
// the warning names the failure and the mark keeps the new state, in both directions.
TEST_P(ViewerEndToEndTest, ALibraryFailureWhileADevicesRowRefreshesWarnsAndKeepsTheMark)
{
    DeviceData* camera = device();
    select(camera);
    // Gone with the case, also when a failure ends it early.
    struct Failing
    {
        QMetaObject::Connection connection;
        ~Failing() { QObject::disconnect(connection); }
    } failing{QObject::connect(&model(), &QAbstractItemModel::dataChanged, [] {
        InvalidOperationException failure;
        failure.setMessage("the row could not be read");
        throw failure;
    })};
    for (const bool wanted : {!camera->registered, camera->registered}) {
        SeenBox box;
        const QPointer<QTimer> answering = closeBox("Warning", box);
        form().actionRegisterDevice->trigger();
        EXPECT_TRUE(hasAnswered(answering));
        delete answering.data();
        EXPECT_EQ(box.text, QString("Could not %1 device : the row could not be read")
                                    .arg(wanted ? "register" : "unregister"));
        EXPECT_EQ(camera->registered, wanted);
        EXPECT_EQ(form().actionRegisterDevice->isChecked(), wanted);
    }
}

// A frame queued on the event thread can arrive after its buffer's node has left and been freed: an address
// the lists no longer hold is never followed (a block too small for a buffer makes a read of it an overflow
// under the address sanitizer).
TEST_P(ViewerEndToEndTest, AFrameNamingABufferNoLongerListedIsIgnoredWithoutReadingIt)
{
    const auto stale = std::make_unique<std::uint64_t>(0);
    auto* buffer = reinterpret_cast<BufferData*>(stale.get());
    EXPECT_FALSE(holder().isListed(buffer));
    EXPECT_TRUE(holder().isListed(device()->nodes.front()->buffers.front()));
    window().onNewFrame(buffer);
}

// The last case of a mode: the camera's rows go.
TEST_P(ViewerEndToEndTest, ACameraGoneWhileAJobUsesANodeStaysMarkedUntilTheJobIsDone)
{
    DeviceData* camera = device();
    NodeData* busy = depth();
    // The panel shows the leaving node's page until its row goes.
    select(busy);
    ASSERT_NE(shownWindowPage<DepthNodeInfoWidget>(), nullptr);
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
    auto* message = shownWindowPage<QLabel>();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), "\n     No device or node selected");
}

INSTANTIATE_TEST_SUITE_P(Standalone, ViewerEndToEndTest, testing::Values(0));
INSTANTIATE_TEST_SUITE_P(Client, ViewerEndToEndTest, testing::Values(0));

} // namespace
} // namespace Kestravion::Test
