// The device tree on the emulated KV150 in standalone mode, filled as the library announces the camera: the
// device row's model and serial, the three node kinds with their buffers and actions, the kinds switched off
// on the command line, the depth node's context menu of configuration names (disabled while uncontrolled,
// the current one checked; a refused choice warns, an accepted one reaches the camera), and the rows through
// the camera's unplugging and plugging on the rig. Qt's model checker watches the tree in every case.
#include "ViewerWindowFixture.h"
#include "tools/emulation/support/EmulatedCamera.h"

#include "app/DepthNodeData.h"
#include "app/KestravionSession.h"

#include <Kestravion/ColorNode.h>
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/Device.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>

namespace Kestravion::Test {
namespace {

// Qt's model checker reports through warnings of its own category; the fixture collects them for the case
// and passes every other message on.
QStringList s_modelFailures;
QtMessageHandler s_otherMessages = nullptr;

void noteModelFailure(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (context.category && std::strcmp(context.category, "qt.modeltest") == 0 && type != QtDebugMsg &&
        type != QtInfoMsg)
        s_modelFailures.append(message);
    else if (s_otherMessages)
        s_otherMessages(type, context, message);
}

class DeviceTreeEmulatedTest : public ViewerWindowTest
{
protected:
    void SetUp() override
    {
        ViewerWindowTest::SetUp();
        s_modelFailures.clear();
        s_otherMessages = qInstallMessageHandler(noteModelFailure);
        checker = std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::Warning);
        context = Context::createStandalone();
        ASSERT_NO_FATAL_FAILURE(waitForCamera());
        // Each node item made goes to the workspace's restore job.
        Preferences::setAutoSaveWorkspace(true);
        QObject::connect(window.get(), &KestravionViewer::nodeAdded,
                         [this](NodeData* node) { added.push_back(node); });
        ASSERT_NO_FATAL_FAILURE(announceCamera());
    }
    void TearDown() override
    {
        checker.reset();
        qInstallMessageHandler(s_otherMessages);
        EXPECT_TRUE(s_modelFailures.isEmpty()) << s_modelFailures.join('\n').toStdString();
        if (unplugged) {
            EXPECT_EQ(rigCommand("plug"), "ok");
        }
        Preferences::setAutoSaveWorkspace(false);
        ViewerWindowTest::TearDown();
        context = Context();
        KestravionSession::setDisableDepth(false);
    }

    // The camera once the library lists it with its three nodes.
    void waitForCamera()
    {
        ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    const std::vector<Kestravion::Device> devices = context.getDevices();
                    return devices.size() == 1 && Kestravion::Device(devices[0]).getNodes().size() == 3;
                },
                20000))
                << "the emulated camera did not arrive";
        camera = context.getDevices().front();
    }
    // The camera and its nodes reach the window as the event thread announces them.
    void announceCamera()
    {
        added.clear();
        depth = nullptr;
        window->onDeviceConnected(camera);
        ASSERT_EQ(session.getDeviceCount(), 1u);
        device = session.getDevice(0);
        for (const Kestravion::Node& handle : camera.getNodes()) {
            window->onNodeConnected(camera, handle);
            if (handle.is<DepthNode>() && !added.empty() && added.back()->node == handle)
                depth = added.back();
        }
    }

    // The menu's configuration entries, after the register and control actions and the separator.
    QMenu* configurationMenu(QMenu& menu)
    {
        for (QAction* action : menu.actions())
            if (action->menu() && action->menu()->title() == "Set Configuration by Name...")
                return action->menu();
        return nullptr;
    }

    std::unique_ptr<QAbstractItemModelTester> checker;
    bool unplugged = false;
    Context context;
    Kestravion::Device camera;
    std::vector<NodeData*> added;
    DeviceData* device = nullptr;
    NodeData* depth = nullptr;
};

TEST_F(DeviceTreeEmulatedTest, ArrivalMakesTheNodeKindsItemsAndBuffers)
{
    ASSERT_NE(depth, nullptr);
    ASSERT_EQ(added.size(), 3u);
    EXPECT_EQ(device->nodes, added);
    for (std::size_t i = 0; i < added.size(); ++i) {
        EXPECT_EQ(added[i]->listIndex, static_cast<int>(i));
        EXPECT_EQ(model->index(static_cast<int>(i), 0, indexOf(device)).internalPointer(), added[i]);
    }
    QStringList depthRows;
    for (int row = 0; row < model->rowCount(indexOf(depth)); ++row)
        depthRows << model->index(row, 0, indexOf(depth)).data().toString();
    EXPECT_EQ(depthRows, QStringList({"Phase", "Confidence", "Depth", "Depth Floating Point", "Vertices",
                                      "Vertices Floating Point", "UV", "Depth Sigma", "Confidence Sigma"}));
    auto* depthItem = static_cast<DepthNodeData*>(depth);
    EXPECT_FALSE(depthItem->configurations->empty());
    ASSERT_NE(depthItem->currentConfiguration, nullptr);
    EXPECT_FLOAT_EQ(depthItem->range, depth->node.as<DepthNode>().getRange());
    for (NodeData* node : added) {
        if (node == depth)
            continue;
        ASSERT_EQ(node->buffers.size(), 1u);
        EXPECT_EQ(node->buffers[0]->getTypeName(), node->node.is<ColorNode>() ? "Color" : "Audio");
    }
    EXPECT_TRUE(tree()->isExpanded(indexOf(device)));
    EXPECT_TRUE(tree()->isExpanded(indexOf(depth)));

    // Switched off on the command line: no item, the other kinds stay; a camera without a row: none.
    KestravionSession::setDisableDepth(true);
    window->onNodeConnected(camera, depth->node);
    EXPECT_EQ(added.size(), 3u);
    KestravionSession::setDisableDepth(false);
    window->onNodeConnected(Kestravion::Device(), depth->node);
    EXPECT_EQ(added.size(), 3u);
    EXPECT_EQ(device->nodes.size(), 3u);
}

TEST_F(DeviceTreeEmulatedTest, RowsNameTheCameraAndItsNodeKinds)
{
    const std::string serial = device->device.getSerialNumber();
    EXPECT_EQ(model->data(indexOf(device), Qt::DisplayRole).toString().toStdString(),
              "KV150 (" + serial + ")");
    QStringList kinds;
    for (NodeData* node : device->nodes)
        kinds << model->data(indexOf(node), Qt::DisplayRole).toString();
    kinds.sort();
    EXPECT_EQ(kinds, QStringList({"Audio Node", "Color Node", "Depth Node"}));

    const KestravionViewerForm& form = window->form();
    for (NodeData* node : device->nodes) {
        select(node);
        const bool isDepth = node == depth;
        EXPECT_TRUE(form.actionRegisterNode->isVisible());
        EXPECT_TRUE(form.actionControlNode->isVisible());
        EXPECT_EQ(form.actionExportYAML->isVisible(), isDepth);
    }
}

TEST_F(DeviceTreeEmulatedTest, DepthMenuOffersTheConfigurationNamesAndSetsTheChosenOne)
{
    ASSERT_NE(depth, nullptr);
    DepthNode node = depth->node.as<DepthNode>();
    const std::vector<std::string> names = node.getConfigurationList();
    const std::string current = node.getConfigurationName();
    ASSERT_GE(names.size(), 2u);
    select(depth);
    {
        const std::unique_ptr<QMenu> menu = tree()->createContextMenu();
        ASSERT_NE(menu, nullptr);
        QMenu* configurations = configurationMenu(*menu);
        ASSERT_NE(configurations, nullptr);
        EXPECT_FALSE(configurations->isEnabled());
        ASSERT_EQ(configurations->actions().size(), static_cast<int>(names.size()));
        for (std::size_t i = 0; i < names.size(); ++i) {
            const QAction* action = configurations->actions()[static_cast<int>(i)];
            EXPECT_EQ(action->text().toStdString(), names[i]);
            EXPECT_FALSE(action->isEnabled());
            EXPECT_EQ(action->isChecked(), names[i] == current) << names[i];
        }
        EXPECT_EQ(menu->actions().last(), window->form().actionExportYAML);
    }
    const std::string other = names.front() == current ? names[1] : names.front();
    const auto choose = [&] {
        const std::unique_ptr<QMenu> menu = tree()->createContextMenu();
        QMenu* configurations = configurationMenu(*menu);
        EXPECT_TRUE(configurations->isEnabled());
        for (QAction* action : configurations->actions())
            if (action->text().toStdString() == other)
                action->trigger();
    };

    // Marked controlled while the context holds no control: the camera refuses and the user is told.
    depth->controlled = true;
    SeenBox seen;
    closeBox("Warning", seen);
    choose();
    EXPECT_TRUE(seen.text.startsWith(QString::fromStdString("Error setting configuration '" + other + "': ")))
            << seen.text.toStdString();
    EXPECT_EQ(node.getConfigurationName(), current);

    context.requestControl(depth->node, 5000);
    choose();
    EXPECT_EQ(node.getConfigurationName(), other);
    context.releaseControl(depth->node);
}

TEST_F(DeviceTreeEmulatedTest, RowsGoWithTheUnpluggedCameraAndComeBackWhenItIsPluggedAgain)
{
    const QString name = model->data(indexOf(device), Qt::DisplayRole).toString();
    const auto expectCameraRows = [&] {
        ASSERT_EQ(model->rowCount(), 1);
        EXPECT_EQ(model->data(indexOf(device), Qt::DisplayRole).toString(), name);
        ASSERT_EQ(model->rowCount(indexOf(device)), 3);
        ASSERT_NE(depth, nullptr);
        EXPECT_EQ(model->rowCount(indexOf(depth)), 9);
        for (NodeData* node : device->nodes) {
            if (node != depth) {
                EXPECT_EQ(model->rowCount(indexOf(node)), 1);
            }
        }
    };
    ASSERT_NO_FATAL_FAILURE(expectCameraRows());

    // The library's removals reach the holder, which takes the node rows and then the device row away.
    ASSERT_EQ(rigCommand("unplug"), "ok");
    unplugged = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return context.getDevices().empty(); }, 20000));
    while (!device->nodes.empty())
        ASSERT_TRUE(model->removeItem(device->nodes.back()->listIndex, device->modelIndex));
    ASSERT_TRUE(model->removeItem(device->listIndex, QModelIndex()));
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(session.getDeviceCount(), 0u);

    ASSERT_EQ(rigCommand("plug"), "ok");
    unplugged = false;
    ASSERT_NO_FATAL_FAILURE(waitForCamera());
    ASSERT_NO_FATAL_FAILURE(announceCamera());
    ASSERT_NO_FATAL_FAILURE(expectCameraRows());
    EXPECT_EQ(added.size(), 3u);
    EXPECT_TRUE(tree()->isExpanded(indexOf(depth)));
}

} // namespace
} // namespace Kestravion::Test
