// The recording thread's counts: a backlog of 200 frames is kept, 201 forces the stop once per recording, a
// new recording can be forced to stop again; a frame recorded on the thread takes its 50 ms.
#include "ViewerTestSupport.h"

#include "app/RecordingThread.h"

#include <QElapsedTimer>
#include <QStringList>

#include <gtest/gtest.h>

namespace Kestravion::Test {
namespace {

class RecordingThreadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        viewerTestApplication();
        thread = RecordingThread::instance();
        QObject::connect(thread, &RecordingThread::forceStopRecording,
                         [this](const QString& message) { forced << message; });
        QObject::connect(thread, &RecordingThread::updateRecordingInfo,
                         [this](bool recording, uint recorded, uint total) {
                             info << QString("%1 %2 %3").arg(recording).arg(recorded).arg(total);
                         });
    }
    void TearDown() override { RecordingThread::destroyInstance(); }

    void signalFrames(unsigned int count)
    {
        for (unsigned int i = 0; i < count; ++i)
            thread->onNewFrameIncTotalFrameCount();
    }

    RecordingThread* thread = nullptr;
    QStringList forced;
    QStringList info;
};

TEST_F(RecordingThreadTest, BacklogAboveTwoHundredForcesOneStopPerRecording)
{
    const struct
    {
        unsigned int frames;
        int stops;
    } cases[] = {{200, 0}, {201, 1}, {500, 1}};
    for (const auto& c : cases) {
        forced.clear();
        thread->onStartRecording("ignored.raw");
        EXPECT_TRUE(thread->getIsRecording());
        signalFrames(c.frames);
        EXPECT_EQ(forced.size(), c.stops) << c.frames;
        if (c.stops) {
            EXPECT_EQ(forced.front(), "too much delay in frames recording");
        }
        thread->onStopRecording();
        EXPECT_FALSE(thread->getIsRecording());
    }
    EXPECT_EQ(info, (QStringList{"1 0 0", "0 0 0", "1 0 0", "0 0 0", "1 0 0", "0 0 0"}));
}

TEST_F(RecordingThreadTest, RecordedFrameTakesFiftyMillisecondsAndLowersTheBacklog)
{
    thread->onStartRecording("ignored.raw");
    signalFrames(200);
    QElapsedTimer clock;
    clock.start();
    thread->onNewFrame();
    EXPECT_GE(clock.elapsed(), 50);
    EXPECT_EQ(info.back(), "1 1 200");
    // With one recorded, 201 signalled is a backlog of 200 still.
    signalFrames(1);
    EXPECT_TRUE(forced.isEmpty());
    signalFrames(1);
    EXPECT_EQ(forced.size(), 1);
}

} // namespace
} // namespace Kestravion::Test
