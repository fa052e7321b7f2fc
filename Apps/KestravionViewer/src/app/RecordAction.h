// The main window's record action: starting and stopping a recording of chosen buffers, its busy state,
// its icon and the recording label, and the signals that drive the recording thread.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class BufferData;
class QAction;
class QLabel;
class QWidget;

// The main window owns one and makes the recording thread's connections through connectRecordingThread.
// Main thread only; the recording thread's signals reach the slots queued.
//
// States: idle (neither flag), starting (recording and busy: the dialog was accepted, the thread has not
// confirmed), recording (recording flag), stopping (busy: a stop was asked for). The action stays disabled
// while busy, so a start or stop cannot be asked for twice.
class RecordAction : public QObject
{
    Q_OBJECT

public:
    // The session's buffers, read when needed: those with a window, and every buffer of every node.
    using BufferList = std::function<std::vector<BufferData*>()>;

    // action is the window's actionRecordZqv and dialogParent the recording dialog's parent; neither is
    // owned. idle and recording are the action's icons when not recording and when recording.
    RecordAction(QAction* action, QWidget* dialogParent, BufferList displayedBuffers, BufferList allBuffers,
                 const QPixmap& idle = QPixmap(":/images/export-zqv.png"),
                 const QPixmap& recording = QPixmap(":/images/stop-export-zqv.png"));
    ~RecordAction() override;

    // The one place that knows RecordingThread: connects startRecording, stopRecording and newRecordedFrame
    // to its onStartRecording, onStopRecording, onNewFrame (queued to its thread) and
    // onNewFrameIncTotalFrameCount (direct), and its forceStopRecording and updateRecordingInfo to the slots
    // here, all by name, so any object with those slots and signals can stand in for it.
    void connectRecordingThread(QObject* recordingThread);

    bool isRecording() const { return m_recording; }
    bool isBusy() const { return m_busy; }
    // " Not Recording " until the first report; in no layout.
    QLabel* recordingLabel() const { return m_label.get(); }

    // A displayed frame of the buffer: counts towards the recording when one runs and the buffer was chosen.
    void frameShown(const BufferData& buffer);

public slots:
    // The action was triggered: stops a running recording, or asks for a new one with the recording dialog.
    void trigger();
    // Enabled exactly when a buffer is displayed and no start or stop is pending.
    void update();
    void onUpdateRecordingInfo(bool isRecording, uint recordedFrameCount, uint totalFrameCount);
    // The recording thread fell behind: stops the recording and tells the user why.
    void onForceStopRecording(QString reason);

signals:
    void startRecording(QString filename);
    void stopRecording();
    void newRecordedFrame();

private:
    QAction* m_action;
    QWidget* m_dialogParent;
    BufferList m_displayedBuffers;
    BufferList m_allBuffers;
    QPixmap m_idlePixmap;
    QPixmap m_recordingPixmap;
    std::unique_ptr<QLabel> m_label;
    bool m_recording = false;
    bool m_busy = false;
};
