// The whole viewer in the test's process ended as main's event loop ends it, on the emulated KV150, each case
// in a process of its own (a loop that has ended leaves the toolkit's nested loops returning at once):
// quitting while streaming in both modes, as a client the server killed mid-stream, and quitting after the
// restore of a workspace whose lists claim two billion entries.
#include "ViewerEndToEndTest.h"

#include "app/BufferSubWindow.h"
#include "app/Preferences.h"
#include "server/support/ChildProcess.h"

#include <Kestravion/Context.h>

#include <QMessageBox>
#include <QPointer>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

namespace Kestravion::Test {
namespace {

using ViewerShutdownTest = ViewerEndToEndTest;

TEST_P(ViewerShutdownTest, QuittingWhileStreamingStopsTheNodesFirst)
{
    ASSERT_NO_FATAL_FAILURE(streamDepth());
    int popups = 0;
    const QPointer<QTimer> answering = answerModal([&](QWidget*) {
        ++popups;
        return true;
    });
    const int result = runApplication([] { window().close(); });
    delete answering.data();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(popups, 0);
    ASSERT_TRUE(KestravionThread::instance()->wait(10000));
    EXPECT_FALSE(KestravionThread::instance()->isLoopRunning());
    // Stopped nodes deliver nothing more to the loop run again for half a second (a streaming depth node
    // delivers a sample every 17 ms).
    const int before = depth()->eventCount;
    Context context = holder().getContext();
    std::thread quitter([context] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        context.quit();
    });
    context.run();
    quitter.join();
    EXPECT_EQ(depth()->eventCount, before);
}

// As a client: the server goes while the viewer streams.
using ViewerServerLossTest = ViewerEndToEndTest;

TEST_P(ViewerServerLossTest, ServerKilledMidStreamIsReportedOnceThenTheViewerEnds)
{
    ASSERT_NO_FATAL_FAILURE(streamDepth());
    std::vector<QString> errors;
    const QPointer<QTimer> answering = answerModal([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            errors.push_back(box->text());
            box->done(QMessageBox::Ok);
        }
        // Keeps answering until the loop has ended.
        return false;
    });
    const int result = runApplication([] {
        for (const pid_t server : serverProcesses())
            ::kill(server, SIGKILL);
    });
    delete answering.data();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(errors, std::vector<QString>({"Kestravion Server was shut down unexpectedly"}));
    ASSERT_TRUE(KestravionThread::instance()->wait(10000));
}

// A saved workspace whose node and window lists claim 2,147,483,647 entries each, beside the one entry of
// each that names the camera's depth node and its window. The camera leaves and comes back: the restore jobs
// of its three nodes on the working thread read the entries the store holds and open the window, and Quit
// then ends the viewer, whose end waits for that thread.
using ViewerWorkspaceQuitTest = ViewerEndToEndTest;

TEST_P(ViewerWorkspaceQuitTest, QuittingAfterTheRestoreOfListsOfTwoBillionEntriesEnds)
{
    Preferences::setAutoSaveWorkspace(true);
    const std::pair<const char*, QVariant> saved[] = {
            {"devices/size", 1},
            {"devices/0/serial", QString::fromStdString(device()->device.getSerialNumber())},
            {"nodes/size", 2147483647},
            {"nodes/0/device", 0},
            {"nodes/0/type", QString::fromStdString(depth()->node.getType().name())},
            {"buffers/size", 2147483647},
            {"buffers/0/node", 0},
            {"buffers/0/type", static_cast<int>(BufferType::Depth)},
    };
    for (const auto& [key, value] : saved)
        Preferences::setValue(QString("workspace/") + key, value);
    // The entry saves no configuration, which the restore warns of; the box is closed.
    const QPointer<QTimer> answering = answerModal([](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            box->done(QMessageBox::Ok);
        return false;
    });
    const Device camera = device()->device;
    std::vector<Node> nodes;
    for (const NodeData* node : device()->nodes)
        nodes.push_back(node->node);
    window().onDeviceDisconnected(camera);
    for (const Node& node : nodes)
        window().onNodeDisconnected(node);
    ASSERT_TRUE(QTest::qWaitFor([] { return holder().getDeviceCount() == 0; }, 10000));
    window().onDeviceConnected(camera);
    for (const Node& node : nodes)
        window().onNodeConnected(camera, node);
    ASSERT_TRUE(QTest::qWaitFor(
            [] {
                if (holder().getDeviceCount() != 1 || !depth())
                    return false;
                for (const NodeData* node : device()->nodes)
                    if (node->getUseCount() != 0)
                        return false;
                return depth()->findBuffer(BufferType::Depth)->subWindow != nullptr;
            },
            20000));
    EXPECT_EQ(runApplication([] { window().close(); }), 0);
    delete answering.data();
}

INSTANTIATE_TEST_SUITE_P(Standalone, ViewerShutdownTest, testing::Values(0));
INSTANTIATE_TEST_SUITE_P(Client, ViewerShutdownTest, testing::Values(0));
INSTANTIATE_TEST_SUITE_P(Client, ViewerServerLossTest, testing::Values(0));
INSTANTIATE_TEST_SUITE_P(Standalone, ViewerWorkspaceQuitTest, testing::Values(0));

} // namespace
} // namespace Kestravion::Test
