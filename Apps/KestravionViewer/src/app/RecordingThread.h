// The viewer's recording thread: paces a recording at 50 ms a frame and forces it to stop when it falls
// too far behind.
#pragma once

#include <QString>
#include <QThread>

#include <atomic>

// One a process; main moves it to its own thread. onStartRecording, onStopRecording and onNewFrame run on the
// recording thread in arrival order; onNewFrameIncTotalFrameCount runs on the main thread, directly when the
// frame is signalled. The counters and flags the two threads share are atomic. The destructor quits and
// waits for the thread.
class RecordingThread : public QThread
{
    Q_OBJECT
    struct Key
    {};

public:
    // Frames signalled but not yet recorded beyond which a recording is stopped.
    static constexpr unsigned int MaxBacklog = 200;

    // Reached only through instance.
    explicit RecordingThread(Key);
    ~RecordingThread() override;

    static RecordingThread* instance();
    static void destroyInstance();

    bool getIsRecording() const { return m_isRecording; }

signals:
    void forceStopRecording(QString message);
    void updateRecordingInfo(bool isRecording, uint recordedFrameCount, uint totalFrameCount);

public slots:
    // The file name is not used: the recording thread writes no file.
    void onStartRecording(QString filename);
    void onStopRecording();
    void onNewFrame();
    void onNewFrameIncTotalFrameCount();

protected:
    void run() override;

private:
    std::atomic<unsigned int> m_recordedFrameCount{0};
    std::atomic<unsigned int> m_totalFrameCount{0};
    std::atomic<bool> m_isRecording{false};
    std::atomic<bool> m_forceStopped{false};
};
