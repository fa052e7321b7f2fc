// The viewer's working thread: configuration changes, the start and stop of streaming and node restores as
// jobs off the main thread.
#pragma once

#include "app/ViewerMetaTypes.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <QThread>

#include <atomic>

class BufferData;
class DeviceData;
class KestravionSession;
class NodeData;

// One a process. Main moves the object to its own thread and starts it, so its slots run there one job at a
// time in arrival order; every job about a node ends with jobDone. The results go to the main window through
// the signals (popup and addBuffer with blocking connections, so a job waits for the main thread's answer).
// instance and destroyInstance are called on the main thread; the destructor quits and waits for the thread.
// Quitting: the main thread destroys the window before this object. Deleting the window drops the blocking
// emission that waits for it and disconnects the signals, so a job waiting on the main thread goes on at
// once; from the destructor's start on, a job hands no more windows or pop-ups to the main thread, which
// then never waits here for a thread that waits for it.
class WorkingThread : public QThread
{
    Q_OBJECT
    struct Key
    {};

public:
    // Reached only through instance.
    explicit WorkingThread(Key);
    ~WorkingThread() override;

    static WorkingThread* instance();
    static void destroyInstance();

    // Called by the session after it applied a depth or colour configuration.
    void emitUpdateExportCurrentFrameAction() { emit updateExportCurrentFrameAction(); }

signals:
    void popup(int level, QString msg);
    void addBuffer(BufferData* bufferData, QPoint pos, QSize size, bool maximized, float x, float y, float z,
                   float distance, float pan, float tilt);
    void registerNode(NodeData* nodeData);
    void controlNode(NodeData* nodeData);
    void jobDone(NodeData* nodeData);
    void streamingStarted(bool hasStarted);
    void streamingStopped(bool hasStopped);
    void updateExportCurrentFrameAction();
    void updateExportYAMLAction();

public slots:
    void onSetDepthConfig(NodeData* nodeData, Kestravion::DepthNode::Configuration config);
    void onSetColorConfig(NodeData* nodeData, Kestravion::ColorNode::Configuration config);
    void onSetAudioConfig(NodeData* nodeData, Kestravion::AudioNode::Configuration config);
    void onStartStreaming();
    void onStopStreaming();
    void onDeviceAdded(DeviceData* deviceData);
    // The saved workspace's part of a node that connected (restoreNodeWorkspace), through the signals and
    // the context holder's configuration operations.
    void onNodeAdded(NodeData* nodeData);

protected:
    void run() override;

private:
    void streamingJob(void (KestravionSession::*operation)(), void (WorkingThread::*result)(bool),
                      const char* failureText);
    template <typename Apply>
    void configurationJob(NodeData* node, const char* kind, Apply apply);

    std::atomic<KestravionSession*> m_contextHolder{nullptr};
    // Set when the destructor starts: the jobs' blocking requests to the main thread are dropped.
    std::atomic<bool> m_stopping{false};
};
