// The working thread's jobs in a standalone context without a camera: a refused configuration becomes the
// warning text of its node kind and still ends with jobDone; start and stop report their results; a restore
// of a node already removed only completes; a job waiting for the main thread at quit goes on once the window
// is gone.
#include "ViewerTestSupport.h"

#include "app/AudioNodeData.h"
#include "app/ColorNodeData.h"
#include "app/DepthNodeData.h"
#include "app/KestravionSession.h"
#include "app/WorkingThread.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <QElapsedTimer>
#include <QMetaObject>

#include <atomic>
#include <functional>
#include <memory>

namespace Kestravion::Test {
namespace {

class WorkingThreadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        viewerTestApplication();
        useScratchSettings();
        KestravionSession::setStandalone(true);
        ASSERT_NE(KestravionSession::instance(), nullptr);
        thread = WorkingThread::instance();
        QObject::connect(thread, &WorkingThread::popup, [this](int level, QString text) {
            seen << QString("popup %1 %2").arg(level).arg(text);
        });
        QObject::connect(thread, &WorkingThread::jobDone, [this](NodeData* node) {
            seen << (node == item ? "jobDone" : "jobDone of another");
        });
        QObject::connect(thread, &WorkingThread::streamingStarted,
                         [this](bool started) { seen << QString("started %1").arg(started); });
        QObject::connect(thread, &WorkingThread::streamingStopped,
                         [this](bool stopped) { seen << QString("stopped %1").arg(stopped); });
    }
    void TearDown() override
    {
        if (item)
            item->unref();
        WorkingThread::destroyInstance();
        KestravionSession::destroyInstance();
    }

    WorkingThread* thread = nullptr;
    NodeData* item = nullptr;
    QStringList seen;
};

TEST_F(WorkingThreadTest, RefusedConfigurationWarnsWithItsKindAndCompletes)
{
    // An unset node handle refuses every configuration with the library's message.
    const struct
    {
        const char* kind;
        std::function<NodeData*()> make;
        std::function<void(WorkingThread*, NodeData*)> request;
        const char* message;
    } cases[] = {
            {"Depth",
             [] {
                 return RefCounted::create<DepthNodeData>(Node(), nullptr, std::vector<PropertyBase>{},
                                                          nullptr, nullptr, 5.0f);
             },
             [](WorkingThread* t, NodeData* n) { t->onSetDepthConfig(n, DepthNode::Configuration()); },
             "DepthNode handle is unset"},
            {"Color",
             [] {
                 return RefCounted::create<ColorNodeData>(Node(), nullptr, std::vector<PropertyBase>{},
                                                          nullptr, nullptr);
             },
             [](WorkingThread* t, NodeData* n) { t->onSetColorConfig(n, ColorNode::Configuration()); },
             "ColorNode handle is unset"},
            {"Audio",
             [] {
                 return RefCounted::create<AudioNodeData>(Node(), nullptr, std::vector<PropertyBase>{},
                                                          nullptr, nullptr);
             },
             [](WorkingThread* t, NodeData* n) { t->onSetAudioConfig(n, AudioNode::Configuration()); },
             "AudioNode handle is unset"},
    };
    for (const auto& c : cases) {
        seen.clear();
        if (item)
            item->unref();
        item = c.make();
        c.request(thread, item);
        EXPECT_EQ(seen, (QStringList{QString("popup 2 Could not set %1 Node configuration :   \n\n%2")
                                             .arg(c.kind, c.message),
                                     "jobDone"}))
                << c.kind;
    }
}

TEST_F(WorkingThreadTest, StartAndStopReportTheirResults)
{
    thread->onStartStreaming();
    EXPECT_EQ(KestravionSession::instance()->getStreamingState(), KestravionSession::Streaming);
    thread->onStopStreaming();
    EXPECT_EQ(KestravionSession::instance()->getStreamingState(), KestravionSession::Stopped);
    EXPECT_EQ(seen, (QStringList{"started 1", "stopped 1"}));
}

TEST_F(WorkingThreadTest, RestoreOfARemovedNodeOnlyCompletes)
{
    item = RefCounted::create<NodeData>(Node(), nullptr, std::vector<PropertyBase>{});
    item->disconnected = true;
    thread->onNodeAdded(item);
    EXPECT_EQ(seen, QStringList{"jobDone"});
}

TEST_F(WorkingThreadTest, AJobWaitingForTheMainThreadAtQuitGoesOnOnceTheWindowIsGone)
{
    // The window's stand-in on the main thread, reached as the window's pop-up slot is: blocking.
    auto window = std::make_unique<QObject>();
    std::atomic<bool> waiting{false};
    QObject::connect(thread, &WorkingThread::popup, [&waiting] { waiting = true; });
    QObject::connect(
            thread, &WorkingThread::popup, window.get(), [] {}, Qt::BlockingQueuedConnection);
    thread->moveToThread(thread);
    thread->start();
    item = RefCounted::create<DepthNodeData>(Node(), nullptr, std::vector<PropertyBase>{}, nullptr, nullptr,
                                             5.0f);
    NodeData* node = item;
    QMetaObject::invokeMethod(
            thread, [node] { WorkingThread::instance()->onSetDepthConfig(node, DepthNode::Configuration()); },
            Qt::QueuedConnection);
    // The main thread handles no event here: the job stays in its blocking emission.
    QElapsedTimer clock;
    clock.start();
    while (!waiting && clock.elapsed() < 10000)
        QThread::yieldCurrentThread();
    ASSERT_TRUE(waiting);

    // As at the end of the viewer: the window goes first, then the thread, which must not wait for ever.
    window.reset();
    WorkingThread::destroyInstance();
    EXPECT_TRUE(seen.contains("jobDone"));
}

} // namespace
} // namespace Kestravion::Test
