// The viewer's main window.
#include "app/KestravionViewer.h"

#include "app/AboutDialog.h"
#include "app/BufferData.h"
#include "app/BufferDisplayWidgetFactory.h"
#include "app/BufferSubWindow.h"
#include "app/BufferWindows.h"
#include "app/DepthNodeData.h"
#include "app/DeviceData.h"
#include "app/FrameExport.h"
#include "app/KestravionSession.h"
#include "app/MainWindowSession.h"
#include "app/MdiArea.h"
#include "app/Popups.h"
#include "app/Preferences.h"
#include "app/PreferencesDialog.h"
#include "app/ViewerDisplayHost.h"
#include "app/WorkspaceStore.h"
#include "panels/DepthPaletteSelectionDialog.h"
#include "panels/DeviceTreeModel.h"
#include "panels/DeviceTreeView.h"
#include "panels/InfoWidget.h"
#include "render/BufferDisplayWidget.h"
#include "render/StandardDeviationDisplayWidget.h"
#include "render/YuyvConversion.h"

#include "foundation/messages/ZQLogger.h"
#include "foundation/threads/Mutex.h"

#include <Kestravion/AudioNode.h>
#include <Kestravion/ColorNode.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/Exception.h>
#include <Kestravion/Property.h>

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <cstdint>
#include <optional>
#include <string>

namespace {

using Kestravion::Utils::Threading::AutoLock;

// The one window of the process, empty until instance is first called. destroyInstance empties it
// again, so a later instance call would build a new window.
std::unique_ptr<KestravionViewer> s_instance;

// Null both when the buffer has no window and when the window holds another kind of widget.
// Callers either test the result or pass it to a further dynamic_cast, which turns null into null.
BaseBufferDisplayWidget* displayWidgetOf(const BufferData& buffer)
{
    return buffer.subWindow ? dynamic_cast<BaseBufferDisplayWidget*>(buffer.subWindow->widget()) : nullptr;
}

// A size from the saved workspace, perhaps edited by hand: never larger than the screens together, so a
// window and its GL views never ask for more memory than any screen shows.
QSize boundedToDesktop(QSize size)
{
    // primaryScreen is null when no screen is attached, and the size then passes unchanged.
    // Otherwise each dimension is limited by itself: 5000 x 800 on a 3840 x 1080 desktop becomes
    // 3840 x 800.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? size.boundedTo(screen->availableVirtualGeometry().size()) : size;
}

// "%1" of the rates line: no decimals, at least two characters.
QString rateText(float rate)
{
    // The width of 2 pads on the left, so 7.4 gives " 7" and 29.97 gives "30". This keeps the line
    // from jumping when a rate passes between one and two digits.
    return QString("%1").arg(static_cast<double>(rate), 2, 'f', 0);
}

// What the labels under a view show of the front slot.
struct FrontStamps
{
    // The times are kept as the slot holds them. onNewFrame converts them with getRelativeTime
    // only after the buffer's mutex is released.
    std::int64_t timeOfCapture = 0;
    std::int64_t timeOfArrival = 0;
    std::int64_t timeOfEvent = 0;
    int droppedSamples = 0;
    int totalDroppedSamples = 0;
};

// The buffers of the holder's list of displayed ones, or of all its nodes; none without a holder.
std::vector<BufferData*> displayedBuffersOf(KestravionSession* holder)
{
    // The result is a snapshot of pointers the caller does not own. It is valid only while the
    // nodes stay listed, so it is built anew for each use.
    std::vector<BufferData*> buffers;
    if (holder)
        for (unsigned int index = 0; index < holder->getBufferCount(); ++index)
            buffers.push_back(holder->getBuffer(static_cast<int>(index)));
    return buffers;
}

// Goes through the nodes rather than the displayed list, so buffers without a window are included,
// grouped by node in list order.
std::vector<BufferData*> allBuffersOf(KestravionSession* holder)
{
    std::vector<BufferData*> buffers;
    if (holder)
        for (unsigned int index = 0; index < holder->getNodeCount(); ++index) {
            const NodeData* node = holder->getNode(static_cast<int>(index));
            buffers.insert(buffers.end(), node->buffers.begin(), node->buffers.end());
        }
    return buffers;
}

// Stores the configuration the library reports for the node (without giving it to the camera again) and
// shows it on the node's page; false when the property is not the node kind's configuration.
template <typename Handle>
bool takeReportedConfiguration(KestravionSession& holder, InfoWidget& panel, const Kestravion::Node& node,
                               const Kestravion::PropertyBase& property,
                               void (KestravionSession::*store)(NodeData*,
                                                                const typename Handle::Configuration&, bool),
                               void (InfoWidget::*show)(Kestravion::Node, typename Handle::Configuration))
{
    using Configuration = typename Handle::Configuration;
    // Both tests guard the casts below: the node must be of this kind and the property must carry
    // this kind's configuration type. An exception from getValue is left to the try block in
    // onPropertyChanged.
    if (!node.is<Handle>() || !property.is<Kestravion::Property<Configuration>>())
        return false;
    const auto& configurationProperty = property.as<Kestravion::Property<Configuration>>();
    // A node the session does not list has nothing to store into, but the panel is still told and
    // the result is still true, so the caller does not go on to the generic refresh.
    if (NodeData* item = holder.findNode(node))
        (holder.*store)(item, configurationProperty.getValue(node), false);
    (panel.*show)(node, configurationProperty.getValue(node));
    return true;
}

// The buffer whose view the 3-plane switch of that name chooses.
std::optional<BufferType> threePlaneBufferType(const std::string& propertyName)
{
    // The names are compared exactly. For any other property the empty result makes
    // onPropertyChanged leave the windows as they are.
    if (propertyName == "depthMap3Planes")
        return BufferType::Depth;
    if (propertyName == "depthMapFloatingPoint3Planes")
        return BufferType::DepthFloatingPoint;
    return std::nullopt;
}

} // namespace

// instance passes the same object twice, once as the MainWindowSession interface and once as the
// holder pointer. The methods that use the holder accept a null one, but the session reference
// must stay valid as long as the window.
KestravionViewer::KestravionViewer(MainWindowSession& session, KestravionSession* holder)
    : m_session(session)
    , m_holder(holder)
    , m_statusIconLabel(new QLabel)
{
    // Must come first, because it creates the widgets and actions behind m_form. Code generated by
    // Qt's uic also connects slots by name here, so a slot such as on_actionQuit_triggered is tied
    // to the object name actionQuit, and renaming one without the other breaks the link only at
    // run time.
    m_form.setupUi(this);
    // The label has no parent until here: the window owns it from now on.
    m_statusIconLabel->setParent(this);
    if (KestravionSession::isShowHidden())
        m_form.actionDepthPalette->setVisible(true);

    m_session.setDeviceTreeView(m_form.treeView);
    // The window owns the model, since setModel does not take ownership. That is why the
    // destructor has to detach it from the view itself.
    m_treeModel = std::make_unique<DeviceTreeModel>(&m_session);
    m_form.treeView->setModel(m_treeModel.get());
    m_form.treeView->setSession(&m_session);
    m_form.treeView->setDragEnabled(true);
    // Holds on to the session, the model and the view, so it can only be made once all three
    // exist.
    m_arrival = std::make_unique<DeviceArrival>(m_session, *m_treeModel, *m_form.treeView);
    m_form.mdiArea->setSession(&m_session);
    m_displayHost = std::make_unique<ViewerDisplayHost>(*this, m_session, holder);
    m_form.mdiArea->setDisplayHost(m_displayHost.get());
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
    // The pixmaps must be loaded by now: the label gets a copy, and loading them later would not
    // change what it shows.
    showStreamingState(Stopped);
    m_form.toolBar->insertWidget(m_form.actionStartNodes, m_statusIconLabel);

    // The two lambdas keep the holder pointer and build their lists when called, so the recorder
    // sees the buffers of that moment and not those of construction. A null holder gives empty
    // lists.
    m_recordAction = std::make_unique<RecordAction>(
            m_form.actionRecordZqv, this, [holder] { return displayedBuffersOf(holder); },
            [holder] { return allBuffersOf(holder); });
    m_recordAction->recordingLabel()->hide();
    m_recordAction->update();
    m_form.actionRecordZqv->setVisible(false);
    // Inserted before the same action as the status label and after it, so the order on the
    // toolbar is label, separator, start action.
    m_form.toolBar->insertSeparator(m_form.actionStartNodes);

    if (Preferences::getAutoSaveWorkspace())
        restoreGeometryFromWorkspace();

    // The timer only asks for an update about once a second. The clock measures the time that
    // really passed, and onTimeOut divides by that, so a late tick does not distort the rates.
    m_rateTimer = new QTimer(this);
    m_rateTimer->start(1000);
    m_rateClock.start();
    connect(m_rateTimer, &QTimer::timeout, this, &KestravionViewer::onTimeOut);

    initYuvTables();
}

KestravionViewer::~KestravionViewer()
{
    // The holder outlives the window: it must not reach the window or its tree afterwards.
    if (m_holder && m_holder->getMainWindow() == this)
        m_holder->setMainWindow(nullptr);
    m_session.setDeviceTreeView(nullptr);
    // The view outlives the model by a moment: it must not read a model being destroyed.
    m_form.treeView->setModel(nullptr);
}

KestravionViewer* KestravionViewer::instance()
{
    // s_instance is set only after the constructor has returned. Nothing reached from the
    // constructor may call instance, as it would find the pointer still empty and start a second
    // window.
    if (!s_instance) {
        KestravionSession* holder = KestravionSession::instance();
        s_instance = std::make_unique<KestravionViewer>(*holder, holder);
    }
    return s_instance.get();
}

void KestravionViewer::destroyInstance()
{
    // Does nothing without a window. The pointer is already empty while the destructor runs, so
    // code called from there must not use instance either.
    s_instance.reset();
}

bool KestravionViewer::isViewMirrored() const
{
    // The action's check mark is itself the state; there is no second flag to keep in step.
    return m_form.actionMirrorView->isChecked();
}

// setChecked emits toggled but not triggered, so changing the tick here, as in the three setters
// below, does not run the action's slot and cannot register or control anything by itself.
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

NodeData* KestravionViewer::selectedNode() const
{
    // A view has no selection model before it gets a model, and that case is treated as an empty
    // selection.
    const QModelIndexList selected = m_form.treeView->selectionModel()
                                             ? m_form.treeView->selectionModel()->selectedIndexes()
                                             : QModelIndexList();
    if (selected.isEmpty())
        return nullptr;
    // Relies on the tree model storing a DeviceNodeBufferData pointer in its indexes, as
    // on_treeView_doubleClicked does. With several selected indexes, the first one decides.
    return static_cast<DeviceNodeBufferData*>(selected.first().internalPointer())->getNodeData();
}

void KestravionViewer::updateExportActions()
{
    // Outside the frozen state the node counts as null, which disables the export. The session's
    // state must therefore have changed before this is called. An audio node, or one without
    // samples, also disables it.
    const NodeData* node = m_session.isFrozen() ? selectedNode() : nullptr;
    m_form.actionExportCurrentFrame->setEnabled(
            node && node->hasSamples &&
            (node->node.is<Kestravion::DepthNode>() || node->node.is<Kestravion::ColorNode>()));
}

void KestravionViewer::updateRecordAction()
{
    m_recordAction->update();
}

void KestravionViewer::removeSubWindow(BufferData* buffer)
{
    // The pointer is kept in a local because the buffer's own link is cleared before the window is
    // closed.
    BufferSubWindow* window = buffer->subWindow;
    if (!window)
        return;
    // The window forgets the buffer first, so that its close leaves the node's maps and counts alone.
    window->detachBuffer();
    // Cleared before the close, so that displayWidgetOf no longer leads to a display that is about
    // to go.
    buffer->subWindow = nullptr;
    removeSubWindow(window);
}

void KestravionViewer::showStreamingState(StreamingState state)
{
    // Both arrays are indexed by the numeric value of the state, so their order must follow the
    // enumeration: Stopped, Streaming, Frozen. A new state needs an entry in each, or the index
    // runs past the end.
    static constexpr const char* tooltips[] = {"Stopped", "Streaming", "Frozen"};
    const QPixmap* pixmaps[] = {&m_stoppedPixmap, &m_streamingPixmap, &m_frozenPixmap};
    m_statusIconLabel->setPixmap(*pixmaps[state]);
    m_statusIconLabel->setToolTip(tooltips[state]);
    m_shownState = state;
}

void KestravionViewer::removeSubWindow(QMdiSubWindow* window)
{
    // The display is disabled while its window still exists. A window holding another widget is
    // simply closed.
    if (auto* display = dynamic_cast<BaseBufferDisplayWidget*>(window->widget()))
        display->disable();
    m_form.mdiArea->setActiveSubWindow(window);
    // Closed by name rather than as the active one: a window the area would not activate (hidden) must not
    // leave another closed in its place.
    window->close();
}

void KestravionViewer::onNodeConnected(Kestravion::Device device, Kestravion::Node node)
{
    NodeData* item = m_arrival->onNodeConnected(device, node);
    // The restore job holds the node until its jobDone; without a workspace there is no job, and no count
    // that a jobDone would take back.
    if (item && Preferences::getAutoSaveWorkspace()) {
        // Counted before the signal goes out, so the job's jobDone cannot come ahead of the hold
        // it takes back. If the node leaves meanwhile, the count of 1 makes onNodeDisconnected
        // only mark it; onJobDone then brings the count to 0 and removes it.
        item->incrementUseCount();
        emit nodeAdded(item);
    }
}

void KestravionViewer::onDeviceConnected(Kestravion::Device device)
{
    m_arrival->addDevice(device);
}

void KestravionViewer::onDeviceDisconnected(Kestravion::Device device)
{
    if (!m_holder)
        return;
    DeviceData* item = m_holder->findDevice(device);
    try {
        // Asking a device that has just left may throw. The exception is logged here so that the
        // device is still marked or removed below.
        if (device.getOverheated())
            showWarningPopup("Device disconnected due to overheating");
    } catch (const Kestravion::Exception& exception) {
        Kestravion::Utils::writeLog(Kestravion::Utils::ZQ_LOG_WARNING, "Could not read overheating : %",
                                    exception.getMessage());
    }
    if (!item)
        return;
    // While the device is in use it is only marked, because a job may still reach it; onJobDone
    // removes it once its count is 0.
    if (item->getUseCount() != 0)
        item->disconnected = true;
    else
        m_holder->removeDeviceFromTree(item);
}

void KestravionViewer::onNodeDisconnected(Kestravion::Node node)
{
    if (!m_holder)
        return;
    NodeData* item = m_holder->findNode(node);
    if (!item)
        return;
    // Same rule as for devices: removing a node that a job still holds would leave the job with a
    // dangling pointer.
    if (item->getUseCount() != 0)
        item->disconnected = true;
    else
        m_holder->removeNodeFromTree(item);
}

void KestravionViewer::onJobDone(NodeData* nodeData)
{
    if (!m_holder || !nodeData)
        return;
    // The node's removal unlinks its device: keep the device for its own check.
    DeviceData* device = nodeData->deviceData;
    nodeData->decrementUseCount();
    // Both conditions are needed: a node that is still connected stays listed at count 0, and a
    // disconnected one stays until its last job is done.
    if (nodeData->disconnected && nodeData->getUseCount() == 0)
        m_holder->removeNodeFromTree(nodeData);
    // Checked after the node and independently of it, since the device may have been marked while
    // its nodes were still held. With a count above 0 it waits for a later jobDone.
    if (device && device->disconnected && device->getUseCount() == 0)
        m_holder->removeDeviceFromTree(device);
}

// The workspace restore's requests: the working thread's job holds the node until its jobDone, but the
// node may have left meanwhile, and then gets no window, registration or control.
void KestravionViewer::onRegisterNode(NodeData* nodeData)
{
    if (!nodeData || nodeData->disconnected)
        return;
    m_session.registerNode(nodeData, true);
    m_session.updateNodeBufferWindows(nodeData);
}

void KestravionViewer::onControlNode(NodeData* nodeData)
{
    if (nodeData && !nodeData->disconnected)
        m_session.requestNodeControl(nodeData, true);
}

void KestravionViewer::onAddBuffer(BufferData* bufferData, QPoint pos, QSize size, bool maximized, float x,
                                   float y, float z, float distance, float pan, float tilt)
{
    // A buffer that already has a window keeps it, so a restore cannot open a second one or move a
    // window the user has opened meanwhile.
    if (!bufferData || bufferData->subWindow || !bufferData->nodeData || bufferData->nodeData->disconnected)
        return;
    BufferSubWindow* window = openBufferWindow(m_form.mdiArea, bufferData);
    // A negative width or height means no usable size was saved, and the window keeps the size it
    // opened with.
    if (size.width() >= 0 && size.height() >= 0)
        window->resize(boundedToDesktop(size));
    window->move(pos);
    // Maximised after the resize and move, so that leaving the maximised state goes back to the
    // saved geometry.
    if (maximized)
        window->showMaximized();
    // The display corrects a hand-edited camera (not a number, angles out of range, too near).
    if (auto* display = dynamic_cast<BufferDisplayWidget*>(window->widget()))
        display->setCamera(CameraPose{
                .targetX = x, .targetY = y, .targetZ = z, .distance = distance, .pan = pan, .tilt = tilt});
}

void KestravionViewer::onPropertyChanged(Kestravion::Device device, Kestravion::PropertyBase prop)
{
    // Reading the property may throw, and an exception must not leave a slot into Qt's event loop.
    // The panel then misses this one refresh.
    try {
        m_form.widgetInfo->onDevicePropertyChanged(device, prop);
    } catch (const Kestravion::Exception& exception) {
        Kestravion::Utils::writeLog(Kestravion::Utils::ZQ_LOG_WARNING, "Could not refresh property : %",
                                    exception.getMessage());
    }
}

void KestravionViewer::onPropertyChanged(Kestravion::Node node, Kestravion::PropertyBase prop)
{
    if (!m_holder)
        return;
    try {
        InfoWidget& panel = *m_form.widgetInfo;
        // The chain stops at the first node kind that takes the property, so at most one
        // configuration is stored. Only when all three decline does the generic refresh below run.
        if (takeReportedConfiguration<Kestravion::DepthNode>(*m_holder, panel, node, prop,
                                                             &KestravionSession::setDepthConfiguration,
                                                             &InfoWidget::onDepthConfigurationChanged) ||
            takeReportedConfiguration<Kestravion::ColorNode>(*m_holder, panel, node, prop,
                                                             &KestravionSession::setColorConfiguration,
                                                             &InfoWidget::onColorConfigurationChanged) ||
            takeReportedConfiguration<Kestravion::AudioNode>(*m_holder, panel, node, prop,
                                                             &KestravionSession::setAudioConfiguration,
                                                             &InfoWidget::onAudioConfigurationChanged))
            return;
        panel.onNodePropertyChanged(node, prop);
    } catch (const Kestravion::Exception& exception) {
        Kestravion::Utils::writeLog(Kestravion::Utils::ZQ_LOG_WARNING, "Could not refresh property : %",
                                    exception.getMessage());
        // After a failed read the windows are left alone, as the new value of the property is not
        // known to have arrived.
        return;
    }
    // A display widget chooses between its 2-D and 3-D views when it gets its buffer: the window is made
    // anew.
    const std::optional<BufferType> type = threePlaneBufferType(prop.name());
    NodeData* item = type ? m_holder->findNode(node) : nullptr;
    if (!item)
        return;
    // Only the matching view is replaced: depthMap3Planes remakes the window of the Depth buffer
    // and leaves the DepthFloatingPoint one open as it is.
    for (BufferData* buffer : item->buffers)
        if (buffer->type == *type && buffer->subWindow && m_holder->isDisplayed(buffer))
            replaceSubWindow(buffer);
}

void KestravionViewer::replaceSubWindow(BufferData* buffer)
{
    // The buffer must have a window, which the caller has checked. Position and size are read now
    // because the old window cannot be asked after its close.
    BufferSubWindow* old = buffer->subWindow;
    const QPoint position = old->pos();
    const QSize size = old->size();
    // Its close leaves the enabling property and its use count to the window that follows.
    buffer->closedByProperty = true;
    // The cast selects the overload for windows. The one for buffers would detach the buffer
    // first, and the close would then not see the closedByProperty flag set above.
    removeSubWindow(static_cast<QMdiSubWindow*>(old));
    if (BufferSubWindow* window = createBufferWindow(m_form.mdiArea, buffer)) {
        window->move(position);
        window->resize(size);
    }
}

QString KestravionViewer::bufferMessage(const BufferData& buffer) const
{
    if (!buffer.nodeData)
        return "Not streaming";
    switch (buffer.type) {
    // A Uv view depends on the vertices and on the colour node, so the text names the first source
    // found missing. With vertices arriving and the colour node present but unregistered, the
    // result is "Color not streaming".
    case BufferType::Uv: {
        NodeData* color = m_holder ? m_holder->findColorNodeOfDevice(buffer.nodeData) : nullptr;
        if (!color)
            return "Color node not present";
        const BufferData* vertices = buffer.nodeData->findBuffer(BufferType::VerticesFloatingPoint);
        if (vertices && vertices->noData)
            return "Vertices Floating Point not streaming";
        // The test for an empty list protects front(), which must not be called on an empty
        // container.
        if (!color->registered || (!color->buffers.empty() && color->buffers.front()->noData))
            return "Color not streaming";
        return "Not streaming";
    }
    case BufferType::DepthSigma:
    case BufferType::ConfidenceSigma:
        // These two views need a region of interest. Without a valid one, that is the cause worth
        // telling the user, whether or not samples arrive.
        return buffer.nodeData->roi.isValid() ? "Not streaming" : "No ROI selected";
    default:
        return "Not streaming";
    }
}

// The order of the first tests matters: isListed gets the bare pointer, and only a listed buffer
// may have its nodeData read. Frames still queued when streaming is paused or stopped are dropped,
// so they cannot change a frozen picture.
void KestravionViewer::onNewFrame(BufferData* bufferData)
{
    // The signal was queued on the event thread: the buffer's node may have left since.
    if (!m_holder || !bufferData || !m_holder->isListed(bufferData) || !bufferData->nodeData ||
        m_holder->getStreamingState() != KestravionSession::Streaming)
        return;
    NodeData* node = bufferData->nodeData;
    // The event thread was storing this sample when the node was unregistered: the node has no samples, and
    // its windows go back to the registration line and the grey picture the store wrote over.
    if (!node->registered) {
        bufferData->noData = true;
        node->hasSamples = false;
        if (BaseBufferDisplayWidget* widget = displayWidgetOf(*bufferData))
            widget->updateRegistration(node);
        return;
    }
    if (bufferData->type == BufferType::Uv && node->node.is<Kestravion::DepthNode>()) {
        const BufferData* vertices = node->findBuffer(BufferType::VerticesFloatingPoint);
        // A Uv buffer has data only if both its sources do. With vertices present but the colour
        // node unregistered, noData starts as false and becomes true in the next step; without a
        // colour node it is true regardless.
        bool noData = !vertices || vertices->noData;
        if (NodeData* color = m_holder->findColorNodeOfDevice(node))
            noData = noData || !color->registered || color->buffers.empty() || color->buffers.front()->noData;
        else
            noData = true;
        // Stored before the test for display, so the flag is right for buffers without a window
        // too.
        bufferData->noData = noData;
    }
    if (!m_holder->isDisplayed(bufferData))
        return;
    // The message replaces the refresh, so an outdated slot is not painted as if it were new.
    if (bufferData->noData) {
        showBufferMessage(*bufferData);
        return;
    }
    BaseBufferDisplayWidget* widget = displayWidgetOf(*bufferData);
    if (auto* display = dynamic_cast<BufferDisplayWidget*>(widget)) {
        if (node->node.is<Kestravion::DepthNode>()) {
            // The cast rests on the test of the handle above: a node with a DepthNode handle is
            // held as a DepthNodeData.
            const auto* depth = static_cast<const DepthNodeData*>(node);
            display->setAcceleration(depth->acceleration.x, depth->acceleration.y, depth->acceleration.z);
            display->setImuData(depth->imuValues[0], depth->imuValues[1], depth->imuValues[2],
                                depth->imuValues[3], depth->imuLastError, depth->imuAccuracy);
        }
        // The front slot's stamps are copied under the buffer's mutex and shown after it is released: the
        // refresh reads the pixel under the pointer under the same mutex, which is not re-entrant.
        FrontStamps stamps;
        {
            // The braces end the lock before refresh is called. Widening this scope over it would
            // make the same thread take the mutex twice and hang.
            AutoLock lock(bufferData->mutex);
            const BufferData::Slot& slot = bufferData->displayedSlot();
            stamps = {slot.timeOfCapture, slot.timeOfArrival, slot.timeOfEvent, slot.droppedSamples,
                      slot.totalDroppedSamples};
        }
        display->refresh();
        display->setTimeOfCapture(m_holder->getRelativeTime(stamps.timeOfCapture));
        display->setTimeOfArrival(m_holder->getRelativeTime(stamps.timeOfArrival));
        display->setTimeOfEvent(m_holder->getRelativeTime(stamps.timeOfEvent));
        display->setDroppedFrames(stamps.droppedSamples);
        display->setTotalDroppedFrames(stamps.totalDroppedSamples);
        // Told after the display has taken over the frame, and only for displayed buffers that
        // have data.
        m_recordAction->frameShown(*bufferData);
    } else if (auto* deviation = dynamic_cast<StandardDeviationDisplayWidget*>(widget)) {
        // Reads the slot under the buffer's mutex, then refreshes once it is released.
        deviation->showStatistics(*bufferData);
    }
}

void KestravionViewer::showBufferMessage(const BufferData& buffer)
{
    // A buffer without a display window has nowhere to show the text, and the call does nothing.
    // The colour is pure red.
    if (BaseBufferDisplayWidget* widget = displayWidgetOf(buffer))
        widget->setInteractiveInfo(bufferMessage(buffer), QColor(0xff0000));
}

void KestravionViewer::onPopup(int level, QString msg)
{
    // Only level 2 (warning) and level 3 (error) are shown; other levels are dropped without a
    // message. The sending thread waits for this slot, so it stays blocked while the pop-up is
    // open.
    if (level == 2)
        showWarningPopup(msg);
    else if (level == 3)
        showErrorPopup(msg);
}

void KestravionViewer::onSetStatusMessage(QString message, int timeout)
{
    // The timeout is in milliseconds; 0 leaves the message until another one replaces it.
    statusBar()->showMessage(message, timeout);
}

void KestravionViewer::onStreamingStarted(bool started)
{
    // A start that did not succeed leaves the icon and the export actions as they were.
    if (!started)
        return;
    showStreamingState(Streaming);
    updateExportActions();
}

void KestravionViewer::onStreamingStopped(bool stopped)
{
    if (!stopped)
        return;
    for (BufferData* buffer : displayedBuffersOf(m_holder))
        if (BaseBufferDisplayWidget* widget = displayWidgetOf(*buffer))
            widget->resetTextures();
    if (m_holder) {
        // Covers every listed node, not only displayed ones, because updateExportActions reads
        // hasSamples of whichever node is selected. The flags must be cleared before it is called
        // below.
        for (unsigned int index = 0; index < m_holder->getNodeCount(); ++index) {
            NodeData* node = m_holder->getNode(static_cast<int>(index));
            node->hasSamples = false;
            if (node->node.is<Kestravion::DepthNode>()) {
                auto* depth = static_cast<DepthNodeData*>(node);
                depth->depthDeviation.resetRoi();
                depth->confidenceDeviation.resetRoi();
            }
        }
    }
    showStreamingState(Stopped);
    updateExportActions();
}

void KestravionViewer::onUpdateExportCurrentFrameAction()
{
    updateExportActions();
}

void KestravionViewer::onUpdateExportYAMLAction()
{
    const NodeData* node = selectedNode();
    // Depends on the selection alone: unlike the frame export, it needs neither the frozen state
    // nor a sample.
    m_form.actionExportYAML->setEnabled(node && node->node.is<Kestravion::DepthNode>());
}

void KestravionViewer::onTimeOut()
{
    // restart returns the elapsed time and begins the next interval in one step, so no time is
    // lost between ticks. It runs even without a holder, which keeps the first interval afterwards
    // short.
    const qint64 elapsed = m_rateClock.restart();
    if (!m_holder || elapsed <= 0)
        return;
    // Turns a count into a rate per second: 30 frames in 1250 ms give a factor of 0.8 and a rate
    // of 24. The test above keeps the divisor from being 0.
    const float factor = 1000.0F / static_cast<float>(elapsed);
    for (unsigned int index = 0; index < m_holder->getNodeCount(); ++index) {
        NodeData* node = m_holder->getNode(static_cast<int>(index));
        // exchange reads and clears in one atomic step, so an event counted by the other thread at
        // this moment falls into this interval or the next but is not lost. All nodes are done
        // first because the loop below shows their eventRate.
        node->eventRate = static_cast<float>(node->eventCount.exchange(0)) * factor;
    }
    for (BufferData* buffer : displayedBuffersOf(m_holder)) {
        // Both counters are cleared before the widget is looked at, so a buffer without a suitable
        // display does not pile up counts that would later show as a burst.
        const int frames = buffer->frameCount.exchange(0);
        const int paints = buffer->paintCount.exchange(0);
        auto* display = dynamic_cast<BufferDisplayWidget*>(displayWidgetOf(*buffer));
        if (!display)
            continue;
        if (!buffer->nodeData)
            display->setInfoText("- No Info -");
        else
            display->setInfoText(QString("Frame rate : %1      Event rate : %2      Paint rate : %3")
                                         .arg(rateText(static_cast<float>(frames) * factor),
                                              rateText(buffer->nodeData->eventRate),
                                              rateText(static_cast<float>(paints) * factor)));
    }
}

void KestravionViewer::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // At this moment the position and size are still those of the normal window.
    if (event->type() == QEvent::WindowStateChange && isMaximized()) {
        // Kept for saveGeometryToWorkspace, which would otherwise store the maximised geometry as
        // the normal one.
        m_normalPosition = pos();
        m_normalSize = size();
    }
}

void KestravionViewer::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // The same preference guards the restore in the constructor. Saving happens at the close and
    // not in the destructor, where the session has already been told to forget the tree view.
    if (Preferences::getAutoSaveWorkspace())
        saveGeometryToWorkspace();
}

void KestravionViewer::restoreGeometryFromWorkspace()
{
    const QPoint position = Preferences::value("workspace/pos", QPoint(0, 0)).toPoint();
    const QSize size = Preferences::value("workspace/size", QSize(-1, -1)).toSize();
    // (0, 0) is also the default for a missing value, so it counts as nothing saved and the window
    // system places the window. For the size, -1 plays that part.
    if (position.x() != 0 || position.y() != 0)
        move(position);
    if (size.width() >= 0 && size.height() >= 0)
        resize(boundedToDesktop(size));
    // Comes last, so that the move and resize apply to the normal window and changeEvent records
    // them as its geometry.
    if (Preferences::value("workspace/isMaximized", false).toBool())
        showMaximized();
}

void KestravionViewer::saveGeometryToWorkspace()
{
    // Must precede the writes: the old entries go as a whole, so that items of an earlier session
    // do not mix with the ones saved now.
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
    // The kind is tested before the downcast, since rows for devices and nodes carry other types
    // behind the same pointer. Double-clicking those opens no window.
    if (!item || item->kind != DeviceNodeBufferData::BufferKind)
        return;
    auto* buffer = static_cast<BufferData*>(item);
    if (!buffer->subWindow)
        openBufferWindow(m_form.mdiArea, buffer);
}

void KestravionViewer::on_actionQuit_triggered()
{
    // Goes through closeEvent, so quitting from the menu saves the workspace just like closing the
    // window.
    close();
}

void KestravionViewer::on_actionStartNodes_triggered()
{
    // Pending edits are settled before the start is requested. The icon does not change here but
    // when onStreamingStarted reports success.
    m_session.promptApplyChanges();
    emit startStreaming();
}

void KestravionViewer::on_actionPauseNodes_triggered()
{
    // Called directly, unlike start and stop, so the state can be shown at once. It has to come
    // before updateExportActions, which asks the session whether it is frozen.
    m_session.pauseStreaming();
    showStreamingState(Frozen);
    updateExportActions();
}

void KestravionViewer::on_actionStopNodes_triggered()
{
    // Only a request: textures, sample flags and the icon are reset when onStreamingStopped(true)
    // arrives.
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

void KestravionViewer::on_actionExportCurrentFrame_triggered()
{
    // The selection is read again at the click, and updateExportActions has enabled the action
    // only for a depth or colour node with samples.
    exportCurrentFrame(this, selectedNode());
}

void KestravionViewer::on_actionExportYAML_triggered()
{
    exportCalibration(this, selectedNode());
}

void KestravionViewer::on_actionRecordZqv_triggered()
{
    m_recordAction->trigger();
}

void KestravionViewer::on_actionAbout_triggered()
{
    // exec runs its own event loop until the dialog is closed, so queued frames and device events
    // are still handled meanwhile. The same holds for the two dialogs below.
    AboutDialog dialog(this);
    dialog.exec();
}

void KestravionViewer::on_actionPreferences_triggered()
{
    PreferencesDialog dialog(this);
    dialog.exec();
}

void KestravionViewer::on_actionDepthPalette_triggered()
{
    DepthPaletteSelectionDialog dialog(this);
    dialog.exec();
}
