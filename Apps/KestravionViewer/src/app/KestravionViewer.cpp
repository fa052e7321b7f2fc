// The viewer's main window.
#include "app/KestravionViewer.h"

#include "app/AboutDialog.h"
#include "app/BufferData.h"
#include "app/BufferDisplayWidgetFactory.h"
#include "app/BufferWindows.h"
#include "app/DeviceData.h"
#include "app/KestravionSession.h"
#include "app/MainWindowSession.h"
#include "app/MdiArea.h"
#include "app/Preferences.h"
#include "app/PreferencesDialog.h"
#include "app/SessionBridge.h"
#include "app/WorkspaceStore.h"
#include "panels/DeviceTreeModel.h"
#include "panels/DeviceTreeView.h"
#include "render/YuyvConversion.h"

#include <Kestravion/ColorNode.h>
#include <Kestravion/DepthNode.h>

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace {

KestravionViewer* s_instance = nullptr;

} // namespace

KestravionViewer::KestravionViewer(MainWindowSession& session)
    : m_session(session)
    , m_statusIconLabel(new QLabel)
    , m_recordingLabel(new QLabel(" Not Recording "))
{
    m_form.setupUi(this);
    // The labels have no parent until here: the window owns them from now on.
    m_statusIconLabel->setParent(this);
    m_recordingLabel->setParent(this);
    if (KestravionSession::isShowHidden())
        m_form.actionDepthPalette->setVisible(true);

    m_session.setDeviceTreeView(m_form.treeView);
    m_treeModel = std::make_unique<DeviceTreeModel>(&m_session);
    m_form.treeView->setModel(m_treeModel.get());
    m_form.treeView->setSession(&m_session);
    m_form.treeView->setDragEnabled(true);
    m_arrival = std::make_unique<DeviceArrival>(m_session, *m_treeModel, *m_form.treeView);
    m_form.mdiArea->setSession(&m_session);
    m_form.mdiArea->setDeviceTreeView(m_form.treeView);

    m_form.actionStartNodes->setShortcut(Qt::Key_F5);
    m_form.actionPauseNodes->setShortcut(Qt::Key_F6);
    m_form.actionStopNodes->setShortcut(Qt::Key_F7);
    m_form.actionRegisterNode->setShortcut(Qt::Key_F9);
    m_form.actionControlNode->setShortcut(Qt::Key_F10);
    m_form.actionRegisterDevice->setShortcut(Qt::Key_F11);
    m_form.actionControlDevice->setShortcut(Qt::Key_F12);
    for (QAction* action : {m_form.actionRegisterNode, m_form.actionControlNode, m_form.actionRegisterDevice,
                            m_form.actionControlDevice, m_form.actionExportYAML})
        action->setEnabled(true);
    m_form.actionExportYAML->setVisible(false);

    m_stoppedPixmap.load(":/images/status-stop.png");
    m_frozenPixmap.load(":/images/status-frozen.png");
    m_streamingPixmap.load(":/images/status-play.png");
    showStreamingState(Stopped);
    m_form.toolBar->insertWidget(m_form.actionStartNodes, m_statusIconLabel);

    m_recordPixmap.load(":/images/export-zqv.png");
    m_stopRecordPixmap.load(":/images/stop-export-zqv.png");
    m_recordingLabel->setEnabled(false);
    m_recordingLabel->hide();
    m_form.actionRecordZqv->setVisible(false);
    m_form.toolBar->insertSeparator(m_form.actionStartNodes);

    if (Preferences::getAutoSaveWorkspace())
        restoreGeometryFromWorkspace();

    m_rateTimer = new QTimer(this);
    m_rateTimer->start(1000);
    m_rateClock.start();
    connect(m_rateTimer, &QTimer::timeout, this, &KestravionViewer::onTimeOut);

    initYuvTables();
}

KestravionViewer::~KestravionViewer()
{
    // The view outlives the model by a moment: it must not read a model being destroyed.
    m_form.treeView->setModel(nullptr);
}

KestravionViewer* KestravionViewer::instance()
{
    if (!s_instance)
        s_instance = new KestravionViewer(SessionBridge::instance());
    return s_instance;
}

void KestravionViewer::destroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

bool KestravionViewer::isViewMirrored() const
{
    return m_form.actionMirrorView->isChecked();
}

void KestravionViewer::setRegisterNodeChecked(bool checked)
{
    m_form.actionRegisterNode->setChecked(checked);
}

void KestravionViewer::setControlNodeChecked(bool checked)
{
    m_form.actionControlNode->setChecked(checked);
}

void KestravionViewer::setRegisterDeviceChecked(bool checked)
{
    m_form.actionRegisterDevice->setChecked(checked);
}

void KestravionViewer::setControlDeviceChecked(bool checked)
{
    m_form.actionControlDevice->setChecked(checked);
}

void KestravionViewer::promptUnappliedChanges()
{
    m_session.promptApplyChanges();
}

void KestravionViewer::updateExportActions()
{
    bool enable = false;
    const QModelIndexList selected = m_form.treeView->selectionModel()
                                             ? m_form.treeView->selectionModel()->selectedIndexes()
                                             : QModelIndexList();
    if (!selected.isEmpty() && m_session.isFrozen()) {
        auto* item = static_cast<DeviceNodeBufferData*>(selected.first().internalPointer());
        NodeData* node = item->getNodeData();
        enable = node && node->hasSamples &&
                 (node->node.is<Kestravion::DepthNode>() || node->node.is<Kestravion::ColorNode>());
    }
    m_form.actionExportCurrentFrame->setEnabled(enable);
}

void KestravionViewer::showStreamingState(StreamingState state)
{
    static constexpr const char* tooltips[] = {"Stopped", "Streaming", "Frozen"};
    const QPixmap* pixmaps[] = {&m_stoppedPixmap, &m_streamingPixmap, &m_frozenPixmap};
    m_statusIconLabel->setPixmap(*pixmaps[state]);
    m_statusIconLabel->setToolTip(tooltips[state]);
    m_shownState = state;
}

void KestravionViewer::removeSubWindow(QMdiSubWindow* window)
{
    if (auto* display = qobject_cast<BufferDisplayInterface*>(window->widget()))
        display->disable();
    m_form.mdiArea->setActiveSubWindow(window);
    // Closed by name rather than as the active one: a window the area would not activate (hidden) must not
    // leave another closed in its place.
    window->close();
}

void KestravionViewer::onNodeConnected(Kestravion::Device device, Kestravion::Node node)
{
    if (NodeData* item = m_arrival->onNodeConnected(device, node))
        emit nodeAdded(item);
}

void KestravionViewer::onDeviceConnected(Kestravion::Device device)
{
    m_arrival->addDevice(device);
}

void KestravionViewer::onSetStatusMessage(QString message, int timeout)
{
    statusBar()->showMessage(message, timeout);
}

void KestravionViewer::onStreamingStarted(bool started)
{
    if (started)
        showStreamingState(Streaming);
}

void KestravionViewer::onStreamingStopped(bool stopped)
{
    if (stopped)
        showStreamingState(Stopped);
}

void KestravionViewer::onTimeOut()
{
    m_rateClock.restart();
}

void KestravionViewer::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // At this moment the position and size are still those of the normal window.
    if (event->type() == QEvent::WindowStateChange && isMaximized()) {
        m_normalPosition = pos();
        m_normalSize = size();
    }
}

void KestravionViewer::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (Preferences::getAutoSaveWorkspace())
        saveGeometryToWorkspace();
}

void KestravionViewer::restoreGeometryFromWorkspace()
{
    const QPoint position = Preferences::value("workspace/pos", QPoint(0, 0)).toPoint();
    const QSize size = Preferences::value("workspace/size", QSize(-1, -1)).toSize();
    if (position.x() != 0 || position.y() != 0)
        move(position);
    if (size.width() >= 0 && size.height() >= 0)
        resize(size);
    if (Preferences::value("workspace/isMaximized", false).toBool())
        showMaximized();
}

void KestravionViewer::saveGeometryToWorkspace()
{
    Preferences::remove("workspace");
    const bool maximized = isMaximized();
    Preferences::setValue("workspace/pos", maximized ? m_normalPosition : pos());
    Preferences::setValue("workspace/size", maximized ? m_normalSize : size());
    Preferences::setValue("workspace/isMaximized", maximized);
    // The devices, nodes and buffer windows are saved after the geometry, in list order.
    WorkspaceStore::saveItems(m_session);
}

void KestravionViewer::on_treeView_doubleClicked(const QModelIndex& index)
{
    auto* item = static_cast<DeviceNodeBufferData*>(index.internalPointer());
    if (!item || item->kind != DeviceNodeBufferData::BufferKind)
        return;
    auto* buffer = static_cast<BufferData*>(item);
    if (!buffer->subWindow)
        openBufferWindow(m_form.mdiArea, buffer);
}

void KestravionViewer::on_actionQuit_triggered()
{
    close();
}

void KestravionViewer::on_actionStartNodes_triggered()
{
    m_session.promptApplyChanges();
    emit startStreaming();
}

void KestravionViewer::on_actionPauseNodes_triggered()
{
    m_session.pauseStreaming();
    showStreamingState(Frozen);
    updateExportActions();
}

void KestravionViewer::on_actionStopNodes_triggered()
{
    emit stopStreaming();
}

void KestravionViewer::on_actionRegisterNode_triggered()
{
    m_form.treeView->registerSelectedNode();
}

void KestravionViewer::on_actionControlNode_triggered()
{
    m_form.treeView->controlSelectedNode();
}

void KestravionViewer::on_actionRegisterDevice_triggered()
{
    m_form.treeView->registerSelectedDevice();
}

void KestravionViewer::on_actionControlDevice_triggered()
{
    m_form.treeView->controlSelectedDevice();
}

void KestravionViewer::on_actionAbout_triggered()
{
    AboutDialog dialog(this);
    dialog.exec();
}

void KestravionViewer::on_actionPreferences_triggered()
{
    PreferencesDialog dialog(this);
    dialog.exec();
}
