// The whole viewer in the test's process ended as main's event loop ends it, on the emulated KV150, each case
// in a process of its own (a loop that has ended leaves the toolkit's nested loops returning at once):
// quitting while streaming in both modes, and as a client the server killed mid-stream.
#include "ViewerEndToEndTest.h"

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

INSTANTIATE_TEST_SUITE_P(Standalone, ViewerShutdownTest, testing::Values(0));
INSTANTIATE_TEST_SUITE_P(Client, ViewerShutdownTest, testing::Values(0));
INSTANTIATE_TEST_SUITE_P(Client, ViewerServerLossTest, testing::Values(0));

} // namespace
} // namespace Kestravion::Test
