// The recording thread's pacing and its forced stop.
#include "app/RecordingThread.h"

#include "app/ViewerSingleton.h"

#include <memory>

namespace {
ViewerSingleton<RecordingThread> recordingThreadInstance;
// The time the recording spends on each frame.
constexpr unsigned long frameMilliseconds = 50;
} // namespace

RecordingThread::RecordingThread(Key)
{}

RecordingThread::~RecordingThread()
{
    quit();
    wait();
}

RecordingThread* RecordingThread::instance()
{
    return recordingThreadInstance.get([] { return std::make_unique<RecordingThread>(Key{}); });
}

void RecordingThread::destroyInstance()
{
    recordingThreadInstance.destroy();
}

void RecordingThread::run()
{
    exec();
}

void RecordingThread::onStartRecording(QString)
{
    m_recordedFrameCount = 0;
    m_totalFrameCount = 0;
    m_isRecording = true;
    m_forceStopped = false;
    emit updateRecordingInfo(true, 0, 0);
}

void RecordingThread::onStopRecording()
{
    m_isRecording = false;
    m_forceStopped = false;
    emit updateRecordingInfo(false, 0, 0);
}

void RecordingThread::onNewFrame()
{
    QThread::msleep(frameMilliseconds);
    const unsigned int recorded = ++m_recordedFrameCount;
    emit updateRecordingInfo(m_isRecording, recorded, m_totalFrameCount);
}

void RecordingThread::onNewFrameIncTotalFrameCount()
{
    const unsigned int total = ++m_totalFrameCount;
    // The exchange lets one frame only ask for the stop of this recording.
    if (total - m_recordedFrameCount > MaxBacklog && !m_forceStopped.exchange(true))
        emit forceStopRecording("too much delay in frames recording");
}
