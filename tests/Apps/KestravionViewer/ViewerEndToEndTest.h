// The whole viewer in the test's process, built, connected and started as main does, on the emulated KV150:
// the fixture of the end-to-end and shut-down suites.
#pragma once

#include "ViewerTestSupport.h"

#include "app/BufferData.h"
#include "app/DeviceData.h"
#include "app/KestravionSession.h"
#include "app/KestravionThread.h"
#include "app/KestravionViewer.h"
#include "app/NodeData.h"
#include "app/ViewerLifecycle.h"
#include "app/ViewerResources.h"
#include "panels/DeviceTreeModel.h"
#include "panels/DeviceTreeView.h"

#include <Kestravion/DepthNode.h>

#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Kestravion::Test {

// The viewer's singletons as main makes them, for all cases of a suite. The session is a client of the server
// when the suite's instantiation is named "Client", standalone otherwise (the standalone suite runs first:
// the server keeps the cameras a while after its last client).
class ViewerEndToEndTest : public testing::TestWithParam<int>
{
public:
    static void SetUpTestSuite()
    {
        QApplication& application = viewerTestApplication();
        useScratchSettings();
        initViewerResources();
        const testing::TestSuite* suite = testing::UnitTest::GetInstance()->current_test_suite();
        KestravionSession::setStandalone(!(suite && std::string(suite->name()).starts_with("Client")));
        KestravionSession* holder = KestravionSession::instance();
        KestravionViewer* window = startViewer(application);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        // The camera's node list grows as its node servers start; each announcement reaches the tree.
        ASSERT_TRUE(QTest::qWaitFor(
                [&] { return holder->getDeviceCount() == 1 && holder->getDeviceNodeCount(0) == 3; }, 20000))
                << "the emulated camera did not arrive";
    }

    static void TearDownTestSuite()
    {
        // A case that failed before ending the viewer leaves the loop running.
        KestravionThread::instance()->on_aboutToQuitApplication();
        endViewer();
    }

protected:
    static bool isClient() { return !KestravionSession::isStandalone(); }
    static KestravionSession& holder() { return *KestravionSession::instance(); }
    static KestravionViewer& window() { return *KestravionViewer::instance(); }
    static const KestravionViewerForm& form() { return window().form(); }
    static DeviceTreeModel& model() { return *static_cast<DeviceTreeModel*>(form().treeView->model()); }
    static DeviceData* device() { return holder().getDevice(0); }
    static NodeData* depth()
    {
        for (NodeData* node : device()->nodes)
            if (node->node.is<DepthNode>())
                return node;
        return nullptr;
    }
    static QString statusTooltip()
    {
        return form().toolBar->widgetForAction(form().toolBar->actions().first())->toolTip();
    }
    static void select(DeviceNodeBufferData* item)
    {
        form().treeView->selectionModel()->select(item->modelIndex, QItemSelectionModel::ClearAndSelect);
    }
    // Selects the node and takes its control through the window's action, which makes its page again with
    // the configuration controls enabled.
    static void takeControl(NodeData* node)
    {
        select(node);
        form().actionControlNode->trigger();
        ASSERT_TRUE(node->controlled);
    }
    // A shortcut reaches the window only while it is active, which a closed box leaves to no window.
    static void press(Qt::Key key)
    {
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        QTest::keyClick(&window(), key);
    }
    // Registers the depth node through the tree and the F9 action, shows its depth buffer as a buffer window
    // does (its map switched on, its sample handler connected) and starts streaming with F5.
    static void streamDepth()
    {
        NodeData* node = depth();
        select(node);
        if (!node->registered)
            press(Qt::Key_F9);
        node->node.as<DepthNode>().setEnableDepthMap(true);
        holder().addBuffer(node->findBuffer(BufferType::Depth));
        press(Qt::Key_F5);
        ASSERT_TRUE(
                QTest::qWaitFor([&] { return statusTooltip() == "Streaming" && node->hasSamples; }, 10000));
    }
    // Runs the application's event loop, as main does, with what to do first; a stuck viewer ends it with 99.
    // Once it has run, the toolkit's nested loops (modal boxes) return at once: it ends the process's viewer.
    static int runApplication(std::function<void()> first)
    {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QApplication::exit(99); });
        guard.start(30000);
        QTimer::singleShot(0, first);
        return QApplication::exec();
    }
};

} // namespace Kestravion::Test
