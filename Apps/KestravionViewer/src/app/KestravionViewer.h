// The viewer's main window: the form, its actions, the streaming state shown, the rate timer, the window
// geometry kept across runs.
#pragma once

#include "app/BufferData.h"
#include "app/DeviceArrival.h"
#include "app/KestravionViewerForm.h"
#include "app/NodeData.h"
#include "app/RecordAction.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPixmap>
#include <QPoint>
#include <QSize>

#include <memory>

class DeviceTreeModel;
class DisplayHost;
class KestravionSession;
class MainWindowSession;
class QLabel;
class QMdiSubWindow;
class QTimer;

// A process-wide singleton of the main thread: every member is touched there only, and worker threads reach
// the window through queued connections. main creates it through instance after the context holder and
// before the worker threads start, and deletes it through destroyInstance after the event loop.
// The library's events (arrival, removal, property changes, frames) need the context holder; a window
// built without one (a test's, on a session of its own) leaves them alone.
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

    // Tests build windows of their own on a session of theirs; the process's window is made by instance,
    // on the context holder as both.
    explicit KestravionViewer(MainWindowSession& session, KestravionSession* holder = nullptr);
    ~KestravionViewer() override;

    // The process's window on the process's context holder, made on first use.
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
    // The record action is enabled exactly when a buffer is displayed and no start or stop is pending.
    void updateRecordAction();
    RecordAction& recordAction() { return *m_recordAction; }
    // The buffer's node has gone: its sub-window closes, without touching the node's maps.
    void removeSubWindow(BufferData* buffer);

    // Why a displayed buffer of the holder's shows no data, as its display widget says it.
    QString bufferMessage(const BufferData& buffer) const;
    // Shows bufferMessage in red on the buffer's display widget.
    void showBufferMessage(const BufferData& buffer);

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
    void setStatusMessage(QString message, int timeout);

public slots:
    // The library's announcements: the items and tree rows of a camera and of its nodes; with
    // general/autoSaveWorkspace a node item that was made is handed on through nodeAdded, with a use count
    // that the restore job's jobDone takes back.
    void onNodeConnected(Kestravion::Device device, Kestravion::Node node);
    void onDeviceConnected(Kestravion::Device device);
    // A camera or node gone: its row goes, or, while a job still uses it, it is marked and goes when the
    // last job is done. A camera gone because it overheated is reported, known to the viewer or not.
    void onDeviceDisconnected(Kestravion::Device device);
    void onNodeDisconnected(Kestravion::Node node);
    void onJobDone(NodeData* nodeData);
    // The working thread's restore asks for the node's registration (its open views show it) and control.
    void onRegisterNode(NodeData* nodeData);
    void onControlNode(NodeData* nodeData);
    // A restored buffer window; a buffer that already has one is left alone.
    void onAddBuffer(BufferData* bufferData, QPoint pos, QSize size, bool maximized, float x, float y,
                     float z, float distance, float pan, float tilt);
    // Changes reach the info panel's page; a node's configuration property also becomes the node's current
    // configuration (not applied again), and a 3-plane switch replaces the Depth or Depth Floating Point
    // window in place. A library exception meanwhile is logged.
    void onPropertyChanged(Kestravion::Device device, Kestravion::PropertyBase prop);
    void onPropertyChanged(Kestravion::Node node, Kestravion::PropertyBase prop);
    // A buffer received data: shown only while streaming; a displayed buffer without data shows why, and one
    // of a node unregistered meanwhile stays without data.
    void onNewFrame(BufferData* bufferData);
    // Level 2 a warning, 3 an error; any other level nothing.
    void onPopup(int level, QString msg);
    void onSetStatusMessage(QString message, int timeout);
    // The streaming state the working thread reports: the status icon follows a state actually reached.
    void onStreamingStarted(bool started);
    void onStreamingStopped(bool stopped);
    void onUpdateExportCurrentFrameAction();
    // The calibration export is enabled exactly when a depth node is selected.
    void onUpdateExportYAMLAction();
    // Once a second: each node's event rate from the events counted since the last tick.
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
    void on_actionExportCurrentFrame_triggered();
    void on_actionExportYAML_triggered();
    void on_actionRecordZqv_triggered();
    void on_actionAbout_triggered();
    void on_actionPreferences_triggered();
    void on_actionDepthPalette_triggered();

private:
    void restoreGeometryFromWorkspace();
    void saveGeometryToWorkspace();
    // The node of the tree's selected row (a buffer row's node), or null.
    NodeData* selectedNode() const;
    // Closes the buffer's window and opens a new one at its place and size, leaving the buffer's enabling
    // property and its use count as they are.
    void replaceSubWindow(BufferData* buffer);

    MainWindowSession& m_session;
    KestravionSession* m_holder;
    KestravionViewerForm m_form;
    QLabel* m_statusIconLabel;
    QPixmap m_stoppedPixmap;
    QPixmap m_frozenPixmap;
    QPixmap m_streamingPixmap;
    StreamingState m_shownState = Stopped;
    std::unique_ptr<RecordAction> m_recordAction;
    std::unique_ptr<DeviceTreeModel> m_treeModel;
    std::unique_ptr<DeviceArrival> m_arrival;
    // The sub-windows' display widgets reach the holder and this window through it.
    std::unique_ptr<DisplayHost> m_displayHost;
    QTimer* m_rateTimer = nullptr;
    QElapsedTimer m_rateClock;
    // The geometry the window had before it was last maximised.
    QPoint m_normalPosition{0, 0};
    QSize m_normalSize{-1, -1};
};
