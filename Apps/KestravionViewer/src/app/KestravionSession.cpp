// The viewer's context holder: its life cycle, the start-up settings, the palette, the item lists, the
// sample-handler subscriptions, registration, control, configuration and the streaming state.
#include "app/KestravionSession.h"

#include "app/AudioNodeData.h"
#include "app/BufferData.h"
#include "app/BufferSubWindow.h"
#include "app/ColorNodeData.h"
#include "app/DepthNodeData.h"
#include "app/DeviceData.h"
#include "app/KestravionThread.h"
#include "app/KestravionViewer.h"
#include "app/Popups.h"
#include "app/ViewerSingleton.h"
#include "app/WorkingThread.h"
#include "panels/DeviceTreeModel.h"
#include "panels/DeviceTreeView.h"
#include "panels/InfoWidget.h"
#include "render/BaseBufferDisplayWidget.h"

#include "foundation/messages/ZQLogger.h"

#include <Kestravion/EventHandler.h>
#include <Kestravion/Exception.h>

#include <algorithm>
#include <type_traits>

using Kestravion::Utils::writeLog;
using Kestravion::Utils::Threading::AutoLock;
using Kestravion::Utils::Threading::Mutex;
using Kestravion::Utils::Threading::RecursiveAutoLock;

namespace {
// Holds the one session: the library context, the depth palette and the lists of cameras, nodes
// and displayed buffers. Showing a buffer counts a subscriber on its node, and that count decides
// when the node's sample handler is connected or disconnected. The lists are guarded by the
// recursive m_dataMutex; changes made under it collect handler switches, which are carried out as
// a separate step. Node registration, control and applied configurations go to the library first
// and are then mirrored in the items. The standalone flag and the port must be set before the
// session is built, since its constructor reads them.
ViewerSingleton<KestravionSession> sessionInstance;

// Standalone wins over a port: with both set, the port is not read here. The choice is made once
// per session, so changing either setting later leaves the existing context as it is.
Kestravion::Context createContext()
{
    if (KestravionSession::isStandalone())
        return Kestravion::Context::createStandalone();
    // Zero stands for no port given and falls through to 6809; after setPort(7000) the context
    // connects to 7000 instead.
    if (const std::uint16_t port = KestravionSession::getPort())
        return Kestravion::Context::create("localhost", port);
    return Kestravion::Context::create("localhost", 6809);
}

std::unique_ptr<DepthPalette> defaultPalette()
{
    std::unique_ptr<DepthPalette> palette = loadXmlPalette(":/palettes/closepalette.xml");
    // The palette is compiled in; the grey scale only keeps the holder whole should it ever fail to read.
    return palette ? std::move(palette) : createGreyScalePalette(DepthPalette::TableSize - 1);
}
} // namespace

std::atomic<bool> KestravionSession::s_standalone{false};
std::atomic<bool> KestravionSession::s_disableDepth{false};
std::atomic<bool> KestravionSession::s_disableColor{false};
std::atomic<bool> KestravionSession::s_disableAudio{false};
std::atomic<bool> KestravionSession::s_disablePopups{false};
std::atomic<bool> KestravionSession::s_showHidden{false};
std::atomic<std::uint16_t> KestravionSession::s_port{0};

KestravionSession::KestravionSession(Key)
    : m_context(createContext())
    , m_palette(defaultPalette())
{}

// Gives back the one reference each list holds, so an item that is still referenced elsewhere
// outlives the session. The displayed buffers are plain pointers without a reference, and their
// list is just emptied.
KestravionSession::~KestravionSession()
{
    RecursiveAutoLock lock(m_dataMutex);
    for (DeviceData* device : m_devices)
        device->unref();
    for (NodeData* node : m_nodes)
        node->unref();
    m_devices.clear();
    m_nodes.clear();
    m_displayedBuffers.clear();
}

KestravionSession* KestravionSession::instance()
{
    return sessionInstance.get([] { return std::make_unique<KestravionSession>(Key{}); });
}

bool KestravionSession::exists()
{
    return sessionInstance.exists();
}

void KestravionSession::destroyInstance()
{
    sessionInstance.destroy();
}

void KestravionSession::setPalette(const DepthPalette& palette)
{
    // The value is copied into the existing palette object, so the caller keeps its own. The lock
    // stops makeDisplayedPicture from copying a half-written palette.
    AutoLock lock(m_paletteMutex);
    *m_palette = palette;
}

// The settings are static atomics: they can be set without creating a session and read from
// another thread without the list lock.
void KestravionSession::setStandalone(bool value)
{
    s_standalone = value;
}
void KestravionSession::setDisableDepth(bool value)
{
    s_disableDepth = value;
}
void KestravionSession::setDisableColor(bool value)
{
    s_disableColor = value;
}
void KestravionSession::setDisableAudio(bool value)
{
    s_disableAudio = value;
}
void KestravionSession::setDisablePopups(bool value)
{
    s_disablePopups = value;
}
void KestravionSession::setShowHidden(bool value)
{
    s_showHidden = value;
}
void KestravionSession::setPort(std::uint16_t value)
{
    s_port = value;
}

bool KestravionSession::isStandalone()
{
    return s_standalone;
}
bool KestravionSession::isDisableDepth()
{
    return s_disableDepth;
}
bool KestravionSession::isDisableColor()
{
    return s_disableColor;
}
bool KestravionSession::isDisableAudio()
{
    return s_disableAudio;
}
bool KestravionSession::isDisablePopups()
{
    return s_disablePopups;
}
bool KestravionSession::isShowHidden()
{
    return s_showHidden;
}
std::uint16_t KestravionSession::getPort()
{
    return s_port;
}

namespace {

// The event API takes ownership of the handler it is given.
template <typename Handler>
Handler* sampleHandler(typename Handler::Method method)
{
    // Built anew for each connect and each disconnect, with the same KestravionThread instance and
    // method, so a disconnect never needs the pointer that was given to connect.
    return std::make_unique<Handler>(KestravionThread::instance(), method).release();
}

using DepthSampleHandler =
        Kestravion::MethodHandler<Kestravion::DepthNode, Kestravion::DepthNode::NewSampleReceived2Data,
                                  KestravionThread>;
using ColorSampleHandler =
        Kestravion::MethodHandler<Kestravion::ColorNode, Kestravion::ColorNode::NewSampleReceived2Data,
                                  KestravionThread>;
using AudioSampleHandler =
        Kestravion::MethodHandler<Kestravion::AudioNode, Kestravion::AudioNode::NewSampleReceived2Data,
                                  KestravionThread>;

// Closes the gap and cuts off the tail: an item that is not in the list changes nothing, a
// duplicate goes everywhere it occurs, and no reference is dropped.
template <typename Item>
void eraseItem(std::vector<Item*>& items, Item* item)
{
    items.erase(std::remove(items.begin(), items.end(), item), items.end());
}

QString libraryMessage(const Kestravion::Exception& exception)
{
    return QString::fromLatin1(exception.what());
}

} // namespace

unsigned int KestravionSession::getDeviceCount()
{
    RecursiveAutoLock lock(m_dataMutex);
    return static_cast<unsigned int>(m_devices.size());
}

unsigned int KestravionSession::getNodeCount()
{
    RecursiveAutoLock lock(m_dataMutex);
    return static_cast<unsigned int>(m_nodes.size());
}

unsigned int KestravionSession::getBufferCount()
{
    RecursiveAutoLock lock(m_dataMutex);
    return static_cast<unsigned int>(m_displayedBuffers.size());
}

// An index outside the list throws std::out_of_range. A negative one does too: -1 becomes the
// largest std::size_t, far beyond the end. The same holds for getNode, getBuffer and
// getDeviceNodeCount.
DeviceData* KestravionSession::getDevice(int index)
{
    RecursiveAutoLock lock(m_dataMutex);
    return m_devices.at(static_cast<std::size_t>(index));
}

NodeData* KestravionSession::getNode(int index)
{
    RecursiveAutoLock lock(m_dataMutex);
    return m_nodes.at(static_cast<std::size_t>(index));
}

BufferData* KestravionSession::getBuffer(int index)
{
    RecursiveAutoLock lock(m_dataMutex);
    return m_displayedBuffers.at(static_cast<std::size_t>(index));
}

int KestravionSession::getDeviceNodeCount(int index)
{
    RecursiveAutoLock lock(m_dataMutex);
    return static_cast<int>(m_devices.at(static_cast<std::size_t>(index))->nodes.size());
}

// A camera that is not in the list counts as having no nodes, whereas getDeviceNodeCount throws
// for a bad index.
int KestravionSession::getNodeCountOfDevice(const Kestravion::Device& device)
{
    RecursiveAutoLock lock(m_dataMutex);
    DeviceData* found = findDevice(device);
    return found ? static_cast<int>(found->nodes.size()) : 0;
}

int KestravionSession::getRegisteredNodeCount()
{
    RecursiveAutoLock lock(m_dataMutex);
    return static_cast<int>(std::count_if(m_nodes.begin(), m_nodes.end(),
                                          [](const NodeData* node) { return node->registered; }));
}

// Matches by the library handle, not by item address. The result carries no added reference and
// the lock is released on return, so the pointer is good only while something else keeps the item.
DeviceData* KestravionSession::findDevice(const Kestravion::Device& device)
{
    RecursiveAutoLock lock(m_dataMutex);
    const auto found = std::find_if(m_devices.begin(), m_devices.end(),
                                    [&](const DeviceData* item) { return item->device == device; });
    return found == m_devices.end() ? nullptr : *found;
}

NodeData* KestravionSession::findNode(const Kestravion::Node& node)
{
    RecursiveAutoLock lock(m_dataMutex);
    const auto found = std::find_if(m_nodes.begin(), m_nodes.end(),
                                    [&](const NodeData* item) { return item->node == node; });
    return found == m_nodes.end() ? nullptr : *found;
}

// Finds and references the node under one lock, so it cannot leave the list and be freed in
// between. The caller owes an unref() for a result that is not null.
NodeData* KestravionSession::acquireNode(const Kestravion::Node& node)
{
    RecursiveAutoLock lock(m_dataMutex);
    NodeData* found = findNode(node);
    if (found)
        found->ref();
    return found;
}

// Searches in arrival order and returns the first match, which may be the given node itself. A
// node already taken from its camera has no deviceData and finds nothing.
NodeData* KestravionSession::findNodeOfDevice(NodeData* node, int kind)
{
    RecursiveAutoLock lock(m_dataMutex);
    if (!node || !node->deviceData)
        return nullptr;
    for (NodeData* other : node->deviceData->nodes) {
        // These numbers are private to this lookup and are not DeviceNodeBufferData::Kind: 0 is
        // colour, 1 audio, 2 depth. Another value matches no node, so the result is null.
        const bool matches = (kind == 0 && other->node.is<Kestravion::ColorNode>()) ||
                             (kind == 1 && other->node.is<Kestravion::AudioNode>()) ||
                             (kind == 2 && other->node.is<Kestravion::DepthNode>());
        if (matches)
            return other;
    }
    return nullptr;
}

NodeData* KestravionSession::findColorNodeOfDevice(NodeData* node)
{
    return findNodeOfDevice(node, 0);
}

NodeData* KestravionSession::findAudioNodeOfDevice(NodeData* node)
{
    return findNodeOfDevice(node, 1);
}

NodeData* KestravionSession::findDepthNodeOfDevice(NodeData* node)
{
    return findNodeOfDevice(node, 2);
}

// Takes over the caller's reference: nothing is added here, yet removeDevice calls unref() once.
void KestravionSession::appendDevice(DeviceData* device)
{
    RecursiveAutoLock lock(m_dataMutex);
    // The size before the push is the new row: with two cameras listed, the third gets 2.
    device->listIndex = static_cast<int>(m_devices.size());
    m_devices.push_back(device);
}

void KestravionSession::appendNode(NodeData* node)
{
    RecursiveAutoLock lock(m_dataMutex);
    m_nodes.push_back(node);
    // The row counts within the camera, not within m_nodes: the first node of a second camera gets
    // 0 however many nodes the first one has. A node without a camera joins the session's list
    // alone.
    if (node->deviceData) {
        node->listIndex = static_cast<int>(node->deviceData->nodes.size());
        node->deviceData->nodes.push_back(node);
    }
}

// A camera that is not listed is left untouched, so a second call releases nothing twice. The loop
// over its nodes runs on a copy because removeNode erases from device->nodes while it goes.
void KestravionSession::removeDevice(DeviceData* device)
{
    RecursiveAutoLock lock(m_dataMutex);
    const auto found = std::find(m_devices.begin(), m_devices.end(), device);
    if (found == m_devices.end())
        return;
    // Its nodes go with it: left in the node list they would pose as the nodes of the camera when it comes
    // back (their handles are equal), and point at the freed device.
    for (NodeData* node : std::vector<NodeData*>(device->nodes))
        removeNode(node);
    // Rows after the removed one move up: taking out row 1 of 0, 1, 2, 3 turns 2 and 3 into 1 and
    // 2. The tree removes items by this index, so it must stay equal to the position.
    for (auto later = m_devices.erase(found); later != m_devices.end(); ++later)
        --(*later)->listIndex;
    device->unref();
}

// Detaches the node in stages: its buffers leave the display list, its links and list entries go,
// its handlers are switched off, its windows close, and finally the list's reference is dropped.
// Each stage uses what the next one clears.
void KestravionSession::removeNode(NodeData* node)
{
    std::vector<HandlerSwitch> switches;
    std::vector<BufferData*> windowed;
    // Remembers whether m_nodes really held the node, so that calling this for a node already
    // removed does not give back a reference the list no longer has.
    bool listed = false;
    {
        RecursiveAutoLock lock(m_dataMutex);
        node->properties.clear();
        for (BufferData* buffer : node->buffers) {
            // Must come before deviceData is cleared below: closing a Uv buffer also unsubscribes
            // the colour node, which is found through the camera. The buffers are remembered
            // because isDisplayed is false for them from here on.
            if (isDisplayed(buffer)) {
                removeDisplayedBuffer(buffer, switches);
                windowed.push_back(buffer);
            }
        }
        // A later node at the same address must not inherit this one's counts.
        for (auto entry = m_enablePropertyUses.begin(); entry != m_enablePropertyUses.end();)
            entry = entry->first.first == node ? m_enablePropertyUses.erase(entry) : std::next(entry);
        node->modelIndex = QModelIndex();
        if (DeviceData* device = node->deviceData) {
            const auto found = std::find(device->nodes.begin(), device->nodes.end(), node);
            if (found != device->nodes.end())
                for (auto later = device->nodes.erase(found); later != device->nodes.end(); ++later)
                    --(*later)->listIndex;
            // From now on the node finds no sibling nodes, and removeNodeFromTree ignores it.
            node->deviceData = nullptr;
        }
        const auto found = std::find(m_nodes.begin(), m_nodes.end(), node);
        if (found != m_nodes.end()) {
            m_nodes.erase(found);
            listed = true;
        }
    }
    // Outside the lock: a disconnect waits for a running sample handler, which may be waiting for the lists.
    switchSampleHandlers(switches);
    KestravionViewer* window = m_mainWindow;
    // Only buffers that were displayed have a window to remove. The links are cleared for all of
    // them, after the window has gone, and addBuffer then refuses a buffer without a node.
    for (BufferData* buffer : node->buffers) {
        if (window && std::find(windowed.begin(), windowed.end(), buffer) != windowed.end())
            window->removeSubWindow(buffer);
        buffer->modelIndex = QModelIndex();
        buffer->nodeData = nullptr;
    }
    // The list's reference goes last: the node is used above.
    if (listed)
        node->unref();
}

void KestravionSession::notifyTreeDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    // An item outside the tree has an invalid index, so callers may report a change before
    // insertion or after removal without checking first.
    if (m_deviceTreeView && m_deviceTreeView->model() && topLeft.isValid())
        emit m_deviceTreeView->model()->dataChanged(topLeft, bottomRight);
}

namespace {

DeviceTreeModel* treeModelOf(DeviceTreeView* view)
{
    // The cast is unchecked: the view's model must be a DeviceTreeModel itself, and a proxy put in
    // between would break this. A missing view or model gives null.
    return view ? static_cast<DeviceTreeModel*>(view->model()) : nullptr;
}

void notifyRowChanged(KestravionSession& session, const DeviceNodeBufferData* item)
{
    session.notifyTreeDataChanged(item->modelIndex, item->modelIndex);
}

} // namespace

void KestravionSession::removeDeviceFromTree(DeviceData* device)
{
    // The invalid parent index addresses the top level, where the cameras are. Without a tree
    // model nothing is removed, not even from the session's lists.
    if (DeviceTreeModel* model = treeModelOf(m_deviceTreeView))
        model->removeItem(device->listIndex, QModelIndex());
}

void KestravionSession::removeNodeFromTree(NodeData* node)
{
    DeviceTreeModel* model = treeModelOf(m_deviceTreeView);
    // A node's row is counted under its camera, so the camera's index is the parent; without a
    // camera there is no row to address.
    if (model && node->deviceData)
        model->removeItem(node->listIndex, node->deviceData->modelIndex);
}

namespace {

// The info panel of the window's right-hand side; none before the window exists or after it has gone.
InfoWidget* infoPanelOf(KestravionViewer* window)
{
    return window ? window->form().widgetInfo : nullptr;
}

} // namespace

// Like the other panel calls below, this does nothing while there is no main window, so the
// session can be used before the window exists and after it has gone.
void KestravionSession::showNothing()
{
    if (InfoWidget* panel = infoPanelOf(m_mainWindow))
        panel->showNothing();
}

void KestravionSession::showNode(NodeData* node)
{
    if (InfoWidget* panel = infoPanelOf(m_mainWindow))
        panel->showNode(node);
}

void KestravionSession::showDevice(DeviceData* device)
{
    if (InfoWidget* panel = infoPanelOf(m_mainWindow))
        panel->showDevice(device);
}

void KestravionSession::promptApplyChanges()
{
    if (InfoWidget* panel = infoPanelOf(m_mainWindow))
        panel->promptApplyChanges();
}

namespace {

// Connects (or disconnects) the handler of the node's kind to its second sample event.
template <typename Handle, typename Handler>
bool switchHandlerOf(const Kestravion::Node& node, bool connect, typename Handler::Method method)
{
    // The result tells whether the node was of this kind, not whether the switch worked: false
    // lets switchSampleHandler try the next kind, while a library failure leaves as an exception.
    if (!node.is<Handle>())
        return false;
    auto& event = node.as<Handle>().newSampleReceived2Event();
    if (connect)
        event.connect(sampleHandler<Handler>(method));
    else
        event.disconnect(sampleHandler<Handler>(method));
    return true;
}

} // namespace

// Tries depth, colour and audio in turn and stops at the first kind that fits. A node of another
// kind passes through all three without effect.
void KestravionSession::switchSampleHandler(const Kestravion::Node& node, bool connect)
{
    if (switchHandlerOf<Kestravion::DepthNode, DepthSampleHandler>(node, connect,
                                                                   &KestravionThread::onNewDepthSample))
        return;
    if (switchHandlerOf<Kestravion::ColorNode, ColorSampleHandler>(node, connect,
                                                                   &KestravionThread::onNewColorSample))
        return;
    switchHandlerOf<Kestravion::AudioNode, AudioSampleHandler>(node, connect,
                                                               &KestravionThread::onNewAudioSample);
}

// Only the step from 0 to 1 asks for a connect. With two buffers of one node displayed the count
// is 2 and the handler is connected once; closing one gives 1 and changes nothing, closing the
// other gives 0 and asks for the disconnect. Callers hold m_dataMutex, which guards the count.
void KestravionSession::subscribe(NodeData* node, std::vector<HandlerSwitch>& switches)
{
    if (node->subscriberCount++ == 0)
        switches.push_back({node->node, true});
}

void KestravionSession::unsubscribe(NodeData* node, std::vector<HandlerSwitch>& switches)
{
    // A Uv buffer shown before its camera's colour node arrived was not counted there, so closing
    // it can meet a count of 0. Going down to -1 would make the next subscribe miss its 0 to 1
    // step and never connect.
    if (node->subscriberCount <= 0)
        return;
    if (--node->subscriberCount == 0)
        switches.push_back({node->node, false});
}

void KestravionSession::switchSampleHandlers(const std::vector<HandlerSwitch>& switches)
{
    for (const HandlerSwitch& change : switches) {
        // Caught per switch, so that one node's failure does not keep the others from being
        // switched.
        try {
            switchSampleHandler(change.node, change.connect);
        } catch (const Kestravion::Exception& exception) {
            writeLog(Kestravion::Utils::ZQ_LOG_WARNING, "Could not % the sample handler: %",
                     change.connect ? "connect" : "disconnect", exception.getMessage());
        }
    }
}

// Puts a buffer on display: counts its subscribers and lists it under the lock, then connects the
// handlers, and finally prepares a picture from the sample the buffer already holds, so the view
// need not wait for the next one.
void KestravionSession::addBuffer(BufferData* buffer)
{
    std::vector<HandlerSwitch> switches;
    {
        RecursiveAutoLock lock(m_dataMutex);
        NodeData* node = buffer->nodeData;
        // A second call for a displayed buffer must not count again, since removeBuffer takes the
        // count back just once.
        if (!node || isDisplayed(buffer))
            return;
        subscribe(node, switches);
        // A Uv buffer also counts on the colour node of the same camera, keeping its samples
        // coming even when no colour buffer is displayed. removeDisplayedBuffer mirrors this.
        if (buffer->type == BufferType::Uv)
            if (NodeData* color = findColorNodeOfDevice(node))
                subscribe(color, switches);
        m_displayedBuffers.push_back(buffer);
        buffer->displayed = true;
    }
    switchSampleHandlers(switches);
    makeDisplayedPicture(buffer);
    if (KestravionViewer* window = m_mainWindow)
        window->updateRecordAction();
}

// Converts the displayed slot of a depth node's buffer into its texture when that has not been
// done yet. Buffers of other nodes are left alone.
void KestravionSession::makeDisplayedPicture(BufferData* buffer)
{
    const auto* depth = dynamic_cast<const DepthNodeData*>(buffer->nodeData);
    if (!depth)
        return;
    // A copy, so that the palette lock is never held with a buffer's mutex.
    std::unique_ptr<DepthPalette> palette;
    {
        AutoLock lock(m_paletteMutex);
        palette = std::make_unique<DepthPalette>(*m_palette);
    }
    // The statistics lock keeps the handler from flipping any of the node's buffers meanwhile.
    AutoLock statistics(m_depthStatisticsMutex);
    // Taken after the statistics lock; code needing both must keep this order, or two threads
    // could wait for each other.
    AutoLock lock(buffer->mutex);
    BufferData::Slot& slot = buffer->displayedSlot();
    // Widened before multiplying, since an int product can overflow: 65536 by 32768 is 2147483648,
    // one more than a 32-bit int holds.
    const long long pixels = static_cast<long long>(slot.width) * slot.height;
    // Nothing to do when the picture is up to date, the node delivers no data or the slot is
    // empty. A texture whose size differs from the slot's is not converted either, as this
    // function does not resize it.
    if (slot.textureCurrent || buffer->noData || pixels <= 0 || slot.texture.imageWidth() != slot.width ||
        slot.texture.imageHeight() != slot.height)
        return;
    const std::uint16_t* confidence = nullptr;
    if (buffer->type == BufferType::Combined) {
        // The node's buffers flip together: the Confidence buffer's displayed slot holds the same sample.
        BufferData* source = depth->findBuffer(BufferType::Confidence);
        if (source && !source->noData) {
            const BufferData::Slot& other = source->displayedSlot();
            // The confidence values are used only if they cover every pixel of this slot: 320 by
            // 240 gives 76800, too few for 640 by 480 with 307200, and the conversion then gets
            // null instead of reading past the end.
            if (static_cast<long long>(other.width) * other.height >= pixels)
                confidence = reinterpret_cast<const std::uint16_t*>(other.data);
        }
    }
    buffer->convertTexture(slot, *palette, depth->range, confidence);
}

// Does nothing for a buffer that is not displayed, for instance one removeNode has already taken
// out.
void KestravionSession::removeBuffer(BufferData* buffer)
{
    std::vector<HandlerSwitch> switches;
    {
        RecursiveAutoLock lock(m_dataMutex);
        if (!isDisplayed(buffer))
            return;
        removeDisplayedBuffer(buffer, switches);
    }
    switchSampleHandlers(switches);
}

// Needs m_dataMutex held by the caller, and only queues the disconnects: the caller must pass
// switches to switchSampleHandlers afterwards, or the handlers stay connected. A buffer whose node
// link is gone is still taken off the list.
void KestravionSession::removeDisplayedBuffer(BufferData* buffer, std::vector<HandlerSwitch>& switches)
{
    if (NodeData* node = buffer->nodeData) {
        unsubscribe(node, switches);
        if (buffer->type == BufferType::Uv)
            if (NodeData* color = findColorNodeOfDevice(node))
                unsubscribe(color, switches);
    }
    eraseItem(m_displayedBuffers, buffer);
    buffer->displayed = false;
    if (KestravionViewer* window = m_mainWindow)
        window->updateRecordAction();
}

// Compares addresses and never looks into buffer, so it may be asked about a pointer whose buffer
// may already have been destroyed.
bool KestravionSession::isListed(const BufferData* buffer)
{
    RecursiveAutoLock lock(m_dataMutex);
    for (const NodeData* node : m_nodes)
        if (std::find(node->buffers.begin(), node->buffers.end(), buffer) != node->buffers.end())
            return true;
    return false;
}

bool KestravionSession::isDisplayed(BufferData* buffer)
{
    RecursiveAutoLock lock(m_dataMutex);
    return std::find(m_displayedBuffers.begin(), m_displayedBuffers.end(), buffer) !=
           m_displayedBuffers.end();
}

// Brings the node's displayed buffers into line with its registration; buffers not on display are
// skipped and keep their noData.
void KestravionSession::updateNodeBufferWindows(NodeData* node)
{
    // The displays are told once the list's lock is released: they take their buffers' mutexes.
    std::vector<BaseBufferDisplayWidget*> displays;
    {
        RecursiveAutoLock lock(m_dataMutex);
        for (BufferData* buffer : m_displayedBuffers) {
            if (buffer->nodeData != node)
                continue;
            // While set, makeDisplayedPicture leaves the buffer alone, so an old sample is not
            // turned into a picture after the node was unregistered.
            buffer->noData = !node->registered;
            if (auto* display = buffer->subWindow
                                        ? dynamic_cast<BaseBufferDisplayWidget*>(buffer->subWindow->widget())
                                        : nullptr)
                displays.push_back(display);
        }
    }
    for (BaseBufferDisplayWidget* display : displays)
        display->updateRegistration(node);
}

void KestravionSession::acquireEnableProperty(const NodeData* node, const QString& name)
{
    RecursiveAutoLock lock(m_dataMutex);
    // A first use creates the entry at 0 and makes it 1. The key holds the node's address, so each
    // node counts its own use of a property name.
    ++m_enablePropertyUses[{node, name}];
}

// Returns the uses left, 0 when the last one has gone. Once removeNode has erased the node's
// entries, a late release starts from a new 0 and gives -1.
int KestravionSession::releaseEnableProperty(const NodeData* node, const QString& name)
{
    RecursiveAutoLock lock(m_dataMutex);
    return --m_enablePropertyUses[{node, name}];
}

// The library is asked first and the flag follows only if it did not throw, so registered keeps
// telling the true state after a refusal.
void KestravionSession::registerNode(NodeData* node, bool doRegister)
{
    try {
        if (doRegister)
            m_context.registerNode(node->node);
        else
            m_context.unregisterNode(node->node);
        node->registered = doRegister;
        // Samples from before the change no longer count, so this is reset in both directions,
        // before the export actions are updated below.
        node->hasSamples = false;
        notifyRowChanged(*this, node);
    } catch (const Kestravion::Exception& exception) {
        showWarningPopup(QString("Could not %1 node : %2")
                                 .arg(doRegister ? "register" : "unregister", libraryMessage(exception)));
    }
    if (KestravionViewer* window = m_mainWindow) {
        // Set from the item's flag and not from doRegister: after a failure this turns the
        // action's check mark back.
        window->setRegisterNodeChecked(node->registered);
        window->updateExportActions();
    }
}

void KestravionSession::registerDevice(DeviceData* device, bool doRegister)
{
    // A camera's registration is just this mark; no call to register it goes to the library. It is
    // set before the row is announced, so it stays set even if announcing throws.
    device->registered = doRegister;
    try {
        notifyRowChanged(*this, device);
    } catch (const Kestravion::Exception& exception) {
        showWarningPopup(QString("Could not %1 device : %2")
                                 .arg(doRegister ? "register" : "unregister", libraryMessage(exception)));
    }
    if (KestravionViewer* window = m_mainWindow)
        window->setRegisterDeviceChecked(device->registered);
}

// Asks the library only when the state would change, so repeated requests or releases are
// harmless. The flag changes after the call succeeds, and the window's action is set from it
// whatever happened.
void KestravionSession::requestNodeControl(NodeData* node, bool request)
{
    try {
        if (request && !node->controlled) {
            m_context.requestControl(node->node, 0);
            node->controlled = true;
        } else if (!request && node->controlled) {
            m_context.releaseControl(node->node);
            node->controlled = false;
        }
        notifyRowChanged(*this, node);
    } catch (const Kestravion::TimeoutException&) {
        // A timeout is taken to mean that the node is held elsewhere and is shown to the user;
        // other library failures go to the log alone.
        showWarningPopup("Another application has already\nclaimed control over this node.");
    } catch (const Kestravion::Exception& exception) {
        writeLog(Kestravion::Utils::ZQ_LOG_ERROR, "Could not % control: %", request ? "request" : "release",
                 exception.getMessage());
    }
    if (KestravionViewer* window = m_mainWindow)
        window->setControlNodeChecked(node->controlled);
}

// Works like requestNodeControl, but control of the camera extends to its nodes, whose flags and
// rows are brought into line as well.
void KestravionSession::requestDeviceControl(DeviceData* device, bool request)
{
    try {
        if (request && !device->controlled) {
            m_context.requestControl(device->device, 0);
            device->controlled = true;
        } else if (!request && device->controlled) {
            m_context.releaseControl(device->device);
            device->controlled = false;
        }
        notifyRowChanged(*this, device);
        // The rows are told once the list's lock is released: the tree reads the library for them.
        std::vector<NodeData*> nodes;
        {
            RecursiveAutoLock lock(m_dataMutex);
            for (NodeData* node : m_nodes) {
                if (node->deviceData == device) {
                    // Copied without a library call per node. A later requestNodeControl(node,
                    // true) then finds the flag set and sends nothing.
                    node->controlled = device->controlled;
                    nodes.push_back(node);
                }
            }
        }
        for (const NodeData* node : nodes)
            notifyRowChanged(*this, node);
        if (KestravionViewer* window = m_mainWindow)
            window->setControlNodeChecked(device->controlled);
    } catch (const Kestravion::TimeoutException&) {
        showWarningPopup("Another application has already\nclaimed control over this device.");
    } catch (const Kestravion::Exception& exception) {
        writeLog(Kestravion::Utils::ZQ_LOG_ERROR, "Could not % control: %", request ? "request" : "release",
                 exception.getMessage());
    }
    // Outside the try, so the action shows the camera's actual state after a refusal too.
    if (KestravionViewer* window = m_mainWindow)
        window->setControlDeviceChecked(device->controlled);
}

template <typename Data, typename Handle, typename Configuration>
void KestravionSession::applyConfiguration(NodeData* node, const Configuration& configuration, bool apply)
{
    // Unchecked: Data has to be the item class of the node's real kind, which the three typed
    // setters below rely on their callers for.
    auto* item = static_cast<Data*>(node);
    if (apply) {
        // Comes before any change to the item: if the library throws, the slots and
        // currentConfiguration still describe the old configuration. The exception is not caught
        // here and reaches the caller.
        item->node.template as<Handle>().setConfiguration(configuration);
        // Depth and colour exports wait for a sample of the new configuration; audio has none.
        if (!std::is_same_v<Handle, Kestravion::AudioNode>) {
            item->hasSamples = false;
            if (WorkingThread* thread = m_workingThread)
                thread->emitUpdateExportCurrentFrameAction();
        }
    }
    for (BufferData* buffer : item->buffers) {
        // Both slots are marked, the displayed one included, and also when apply is false, where
        // the configuration is merely recorded and not sent.
        buffer->slot(0).resizePending = true;
        buffer->slot(1).resizePending = true;
    }
    // The item owns its own copy, so the caller's configuration may go away after the call.
    item->currentConfiguration = std::make_unique<Configuration>(configuration);
}

void KestravionSession::setDepthConfiguration(NodeData* node,
                                              const Kestravion::DepthNode::Configuration& configuration,
                                              bool apply)
{
    applyConfiguration<DepthNodeData, Kestravion::DepthNode>(node, configuration, apply);
}

void KestravionSession::setColorConfiguration(NodeData* node,
                                              const Kestravion::ColorNode::Configuration& configuration,
                                              bool apply)
{
    applyConfiguration<ColorNodeData, Kestravion::ColorNode>(node, configuration, apply);
}

void KestravionSession::setAudioConfiguration(NodeData* node,
                                              const Kestravion::AudioNode::Configuration& configuration,
                                              bool apply)
{
    applyConfiguration<AudioNodeData, Kestravion::AudioNode>(node, configuration, apply);
}

// The state changes once startNodes has returned; if it throws, the old state stays and the lock
// is still released. stopStreaming follows the same order.
void KestravionSession::startStreaming()
{
    AutoLock lock(m_stateMutex);
    m_context.startNodes();
    m_streamingState = Streaming;
}

void KestravionSession::stopStreaming()
{
    AutoLock lock(m_stateMutex);
    m_context.stopNodes();
    m_streamingState = Stopped;
}

// Changes the state alone: unlike stopStreaming it does not stop the nodes. Leaving Frozen goes
// through startStreaming, which calls startNodes again, or through stopStreaming.
void KestravionSession::pauseStreaming()
{
    AutoLock lock(m_stateMutex);
    m_streamingState = Frozen;
}
