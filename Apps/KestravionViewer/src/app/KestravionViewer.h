// The viewer's main window: the form, its actions, the streaming state shown, the rate timer, the window
// geometry kept across runs.
#pragma once

#include "app/DeviceArrival.h"
#include "app/KestravionViewerForm.h"
#include "app/NodeData.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPixmap>
#include <QPoint>
#include <QSize>

#include <memory>

class DeviceTreeModel;
class MainWindowSession;
class QLabel;
class QMdiSubWindow;
class QTimer;

// A process-wide singleton of the main thread: every member is touched there only, and worker threads reach
// the window through queued connections. main creates it through instance after the context holder and
// before the worker threads start, and deletes it through destroyInstance after the event loop.
class KestravionViewer : public QMainWindow
{
    Q_OBJECT

public:
    // Streaming states as the status icon shows them.
    enum StreamingState
    {
        Stopped = 0,
        Streaming = 1,
        Frozen = 2,
    };

    // Tests build windows of their own on a session of theirs; the process's window is made by instance.
    explicit KestravionViewer(MainWindowSession& session);
    ~KestravionViewer() override;

    // The process's window on the process's session bridge, made on first use.
    static KestravionViewer* instance();
    static void destroyInstance();

    const KestravionViewerForm& form() const { return m_form; }
    bool isViewMirrored() const;
    void setRegisterNodeChecked(bool checked);
    void setControlNodeChecked(bool checked);
    void setRegisterDeviceChecked(bool checked);
    void setControlDeviceChecked(bool checked);
    // Called by the tree when a new item is selected.
    void promptUnappliedChanges();
    // The frame export is enabled exactly when a depth or colour node is selected, the holder is Frozen and
    // the node has delivered a sample since its registration, configuration or properties last changed.
    void updateExportActions();

    // The status icon's state: Stopped, Frozen or Streaming, with the tooltip of that name.
    void showStreamingState(StreamingState state);
    StreamingState shownStreamingState() const { return m_shownState; }

    // Stops the drawing of the window's display widget, then closes the window through the MDI area; the
    // context holder calls it for the windows of a node that leaves, after detaching their buffers.
    void removeSubWindow(QMdiSubWindow* window);

signals:
    void nodeAdded(NodeData* nodeData);
    void startStreaming();
    void stopStreaming();
    void startRecording(QString filename);
    void stopRecording();
    void newRecordedFrame();
    void setStatusMessage(QString message, int timeout);

public slots:
    // The library's announcements: the items and tree rows of a camera and of its nodes; a node item that
    // was made is handed on through nodeAdded.
    void onNodeConnected(Kestravion::Device device, Kestravion::Node node);
    void onDeviceConnected(Kestravion::Device device);
    void onSetStatusMessage(QString message, int timeout);
    // The streaming state the working thread reports: the status icon follows a state actually reached.
    void onStreamingStarted(bool started);
    void onStreamingStopped(bool stopped);
    void onTimeOut();

protected:
    void changeEvent(QEvent* event) override;
    // With general/autoSaveWorkspace, the workspace is cleared and the normal geometry and maximised flag
    // saved; otherwise nothing is written.
    void closeEvent(QCloseEvent* event) override;

private slots:
    // A buffer row without a sub-window opens one; any other row, or a buffer already shown, nothing.
    void on_treeView_doubleClicked(const QModelIndex& index);
    void on_actionQuit_triggered();
    void on_actionStartNodes_triggered();
    void on_actionPauseNodes_triggered();
    void on_actionStopNodes_triggered();
    void on_actionRegisterNode_triggered();
    void on_actionControlNode_triggered();
    void on_actionRegisterDevice_triggered();
    void on_actionControlDevice_triggered();
    void on_actionAbout_triggered();
    void on_actionPreferences_triggered();

private:
    void restoreGeometryFromWorkspace();
    void saveGeometryToWorkspace();

    MainWindowSession& m_session;
    KestravionViewerForm m_form;
    QLabel* m_statusIconLabel;
    QLabel* m_recordingLabel;
    QPixmap m_stoppedPixmap;
    QPixmap m_frozenPixmap;
    QPixmap m_streamingPixmap;
    QPixmap m_recordPixmap;
    QPixmap m_stopRecordPixmap;
    bool m_recordActionBusy = false;
    bool m_recording = false;
    StreamingState m_shownState = Stopped;
    std::unique_ptr<DeviceTreeModel> m_treeModel;
    std::unique_ptr<DeviceArrival> m_arrival;
    QTimer* m_rateTimer = nullptr;
    QElapsedTimer m_rateClock;
    // The geometry the window had before it was last maximised.
    QPoint m_normalPosition{0, 0};
    QSize m_normalSize{-1, -1};
};
