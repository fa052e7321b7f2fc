// Core::DeviceServer: building and removing the camera's nodes, its properties, control, video sync,
// suspend and resume, and the release of everything when the camera goes.
#include "core/devices/DeviceServer.h"

#include "core/context/ContextServer.h"
#include "core/devices/DeviceNotices.h"
#include "core/devices/NodeServerMakers.h"
#include "core/devices/NodesOfDevice.h"
#include "core/nodes/NodeServer.h"
#include "core/nodes/UnsupportedNode.h"
#include "events/EventRaise.h"
#include "foundation/counting/MakeCounted.h"
#include "foundation/messages/Format.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/threads/ThreadBase.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "remote/ExceptionFactoryPrivate.h"

#include <Kestravion/Device.h>
#include <Kestravion/Exception.h>

#include <algorithm>
#include <chrono>

namespace Kestravion::Core {

namespace {

constexpr std::int32_t deviceSourceKind = 1;
// The reason given to an UnsupportedNode when the hardware ids select no usable descriptor; a node
// that failed to open gets the message of that failure instead.
constexpr const char* unsupportedHardwareIds = "Unsupported Hardware IDs";

// Runs step on every node of the list that passes the filter; a failure is logged with the message and the
// next node follows.
template <typename Filter, typename Step>
void forEachLogged(const std::vector<Utils::SmartPtr<NodeServer>>& nodes, Filter filter, Step step,
                   const char* message)
{
    for (const auto& node : nodes) {
        // The filter runs outside the try, so only a failure of the step itself is logged and
        // passed over.
        if (!filter(*node))
            continue;
        try {
            step(*node);
        } catch (const std::exception& failure) {
            Utils::writeLog(Utils::ZQ_LOG_ERROR, message, messageOf(failure));
        }
    }
}

bool isAudio(const NodeServer& node)
{
    return node.getNodeType() == NodeServer::audioNodeType;
}

// Closes a node that goes whatever its close says (a camera that is gone fails what it is asked): a failure
// is logged, and what follows the close (its announcement, the device's own end) happens all the same.
void closeNode(NodeServer& node)
{
    try {
        node.close();
    } catch (const std::exception& failure) {
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "cannot close node %: %", node.getDevicePath(),
                        messageOf(failure));
    }
}

} // namespace

// The two callbacks tie the control gate to the lifetime of the controlling context: the first
// leaves a weak reference on the context, so that its destruction calls releaseControlOfContext,
// and the second takes it back. Both must name the same method and argument, or the removal would
// not match what was added.
DeviceServer::DeviceServer()
    : CoreEvent::Source(deviceSourceKind)
    , m_descriptorStore(std::make_unique<DescriptorStore>())
    , m_control(
              "device",
              [this](ContextServer* context) {
                  context->addWeakReference<DeviceServer, ContextServer*>(
                          this, &DeviceServer::releaseControlOfContext, context);
              },
              [this](ContextServer* context) {
                  context->removeWeakReference<DeviceServer, ContextServer*>(
                          this, &DeviceServer::releaseControlOfContext, context);
              })
{}

DeviceServer::~DeviceServer()
{
    // Does nothing when the device was disposed earlier, since dispose returns at its first check.
    dispose();
}

// Takes no lock itself: the caller holds m_propertyLock. Both flags are needed because dispose
// sets m_disposing at its start and trades it for m_disposed at its end, and the device counts as
// gone during the whole of it.
bool DeviceServer::isDisposedOrDisposing() const
{
    return m_disposed || m_disposing;
}

bool DeviceServer::isDisposed() const
{
    Utils::Threading::AutoLock lock(m_propertyLock);
    return isDisposedOrDisposing();
}

// The caller holds m_propertyLock and keeps it while it reads the fields, otherwise a dispose
// could begin between the check and the read.
void DeviceServer::checkExists() const
{
    if (isDisposedOrDisposing())
        throw PInvalidOperationException::create("The device no longer exists");
}

std::string DeviceServer::_p_getSerialNumber(ContextImpl* caller)
{
    return readProperty(caller, &DeviceServer::m_serialNumber);
}

std::int32_t DeviceServer::getModel(ContextImpl* caller)
{
    return readProperty(caller, &DeviceServer::m_model);
}

std::int32_t DeviceServer::getCapabilities(ContextImpl* caller)
{
    return readProperty(caller, &DeviceServer::m_capabilities);
}

std::int32_t DeviceServer::getTofControllerVersion(ContextImpl* caller)
{
    return readProperty(caller, &DeviceServer::m_tofControllerVersion);
}

std::int32_t DeviceServer::getUsbBackendVersion(ContextImpl* caller)
{
    return readProperty(caller, &DeviceServer::m_usbBackendVersion);
}

bool DeviceServer::getOverheating(ContextImpl* caller)
{
    return readProperty(caller, &DeviceServer::m_overheating);
}

bool DeviceServer::getOverheated(ContextImpl* caller)
{
    return readProperty(caller, &DeviceServer::m_overheated);
}

// The shared body of the property getters, which pass the field as a pointer to member. The check
// and the copy happen under one hold of the lock, and the value is returned as a copy, so the
// caller needs no lock to use it.
template <typename T>
T DeviceServer::readProperty(ContextImpl* caller, T DeviceServer::*field) const
{
    ContextServer::fromCaller(caller);
    Utils::Threading::AutoLock lock(m_propertyLock);
    checkExists();
    return this->*field;
}

std::vector<Utils::SmartPtr<NodeImpl>> DeviceServer::_p_getNodes(ContextImpl* caller)
{
    ContextServer::fromCaller(caller);
    {
        // The property lock is left before the node list lock is taken, so the two are not nested
        // here. A dispose that starts in between makes the result an empty list rather than an
        // exception.
        Utils::Threading::AutoLock lock(m_propertyLock);
        checkExists();
    }
    std::vector<Utils::SmartPtr<NodeImpl>> nodes;
    // Each reference of the snapshot moves on into the public node type; none is added.
    for (auto& node : getNodeServers())
        nodes.emplace_back(std::move(node));
    return nodes;
}

// The depth node computes the parameters, but they depend on the colour settings, so the colour
// configuration is fetched first and handed to it. With several depth nodes the last one's answer
// is returned; with none, default-constructed parameters.
StereoCameraParameters DeviceServer::getStereoCameraParameters(ContextImpl* caller)
{
    ContextServer::fromCaller(caller);
    StereoCameraParameters parameters;
    const Color::Configuration colour = getColorConfiguration();
    for (const auto& node : getNodeServers()) {
        if (node->getNodeType() != NodeServer::depthNodeType)
            continue;
        // The node type and the interface are checked separately: a node that reports the depth
        // type without offering DepthNodeOfDevice is passed over.
        if (auto* depth = dynamic_cast<DepthNodeOfDevice*>(node.get()))
            parameters = depth->getStereoCameraParameters(colour.frameFormat, colour.framerate,
                                                          colour.powerLineFrequency, colour.compression);
    }
    return parameters;
}

Color::Configuration DeviceServer::getColorConfiguration()
{
    // The result when the device has no colour node: every field is 0, and a frame rate of 0 then
    // stands for no rate at all.
    Color::Configuration configuration(FrameFormat(0), 0, PowerLineFrequency(0), CompressionType(0));
    for (const auto& node : getNodeServers()) {
        if (node->getNodeType() != NodeServer::colorNodeType)
            continue;
        if (auto* colour = dynamic_cast<ColorNodeOfDevice*>(node.get()))
            configuration = colour->getColorConfiguration();
    }
    return configuration;
}

// The pushing counterpart of getStereoCameraParameters: the caller supplies the colour settings,
// so no colour node is asked for them.
void DeviceServer::pushColorConfiguration(FrameFormat frameFormat, std::int32_t framerate,
                                          PowerLineFrequency powerLineFrequency, CompressionType compression)
{
    for (const auto& node : getNodeServers()) {
        if (node->getNodeType() != NodeServer::depthNodeType)
            continue;
        if (auto* depth = dynamic_cast<DepthNodeOfDevice*>(node.get()))
            depth->pushStereoCameraParameters(frameFormat, framerate, powerLineFrequency, compression);
    }
}

// Writes the chosen kind back into the event, and addNode and takeEventProperties go by that value
// afterwards. An unknown camera still yields a node, while a kind without a working maker throws,
// in which case addNode has not yet touched the list or the properties.
Utils::SmartPtr<NodeServer> DeviceServer::makeNodeServer(NodeEvent& event)
{
    // Both selections stay in the device's one descriptor store, and takeEventProperties later
    // reads the capabilities and flags from there. It must therefore run for this node before
    // another node's event selects anew.
    const bool selected = m_descriptorStore->selectNodeDescriptor(event.hardwareIds, PROFILE_STREAMING);
    m_descriptorStore->selectDeviceDescriptor(DeviceHardwareIDs{
            event.hardwareIds.vendorId, event.hardwareIds.productId, event.hardwareIds.revision});
    // Ids that select no descriptor at all are a camera nobody can drive, as a type-4 descriptor says.
    event.nodeType = selected ? m_descriptorStore->getType() : NodeServer::unsupportedNodeType;
    if (event.nodeType == NodeServer::unsupportedNodeType)
        return Utils::makeCounted<UnsupportedNode>(event, this, unsupportedHardwareIds);
    const NodeServerMaker maker = NodeServerMakers::get(event.nodeType);
    if (!maker)
        throw PNotSupportedException::create(
                std::string(Utils::Format("no node server is registered for node kind %") % event.nodeType));
    NodeServer* made = maker(event, this);
    if (!made)
        throw PNotSupportedException::create(
                std::string(Utils::Format("the node server maker of kind % made nothing") % event.nodeType));
    // The pointer takes over the reference the maker returned, without counting another.
    return Utils::SmartPtr<NodeServer>(made);
}

// Returns true once the node is open and, if the device has a controller, controlled by it;
// otherwise false with the reason in failure. Only public failures other than a refused
// configuration are tried again, up to openAttempts times.
bool DeviceServer::openNode(NodeServer& node, std::string& failure)
{
    for (int attempt = 1; attempt <= openAttempts; ++attempt) {
        try {
            node.open();
        } catch (const ConfigurationException& configurationFailure) {
            // A configuration the camera refuses stays refused: no retry.
            failure = configurationFailure.getMessage();
            return false;
        } catch (const Exception& openFailure) {
            failure = openFailure.getMessage();
            // The node is closed only between attempts. With three attempts, for example, it is
            // closed after the first and second failure, and the close after the third is left to
            // addNode, which closes every node that did not open.
            if (attempt < openAttempts)
                closeNode(node);
            continue;
        } catch (const std::exception& foreign) {
            failure = foreign.what();
            return false;
        }
        // A node that arrives while a context controls the device must come under the same
        // controller, or control of the device would not cover all its nodes. The timeout is 0, so
        // the caller does not wait for it, and a refusal counts as a failed open without another
        // attempt.
        if (ContextServer* controller = m_control.holder()) {
            try {
                node.requestControl(controller, 0);
            } catch (const std::exception& controlFailure) {
                failure = messageOf(controlFailure);
                return false;
            }
        }
        return true;
    }
    return false;
}

// The node is opened before it enters the list, so no other thread finds a half-opened one there,
// and the event's properties are stored before the raises, so a context that reacts to them reads
// current values.
void DeviceServer::addNode(NodeEvent& event)
{
    Utils::SmartPtr<NodeServer> node = makeNodeServer(event);
    std::string failure;
    if (node->getNodeType() != NodeServer::unsupportedNodeType && !openNode(*node, failure)) {
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "cannot add node: %", failure);
        closeNode(*node);
        // The failed node's reference is dropped before its replacement is made for the same
        // event.
        node = {};
        // The event has to follow the change of kind: takeEventProperties would otherwise still
        // treat it as a depth node and ask the unsupported node for a serial number.
        event.nodeType = NodeServer::unsupportedNodeType;
        node = Utils::makeCounted<UnsupportedNode>(event, this, failure);
    }
    // The list counts its own reference; the local one keeps the node alive until the raises below
    // are done, even if it is removed from the list meanwhile.
    addNode(node.get());
    takeEventProperties(event, *node);
    KVR::raiseEvent<Device::NodeAddedEvent>(*this, KVR::recordOf<Device::NodeAddedEvent>(node.get()), false);
    raisePropertyChanged(*this, "nodes", false);
}

// Only a depth node sets the serial number. The event's own is preferred, and an empty one is
// replaced by asking the node; if that fails too, the device's serial number becomes empty.
void DeviceServer::takeEventProperties(const NodeEvent& event, NodeServer& node)
{
    std::string serialNumber;
    if (event.nodeType == NodeServer::depthNodeType) {
        serialNumber = event.serialNumber;
        if (serialNumber.empty()) {
            try {
                serialNumber = node._p_getSerialNumber();
            } catch (const std::exception& failure) {
                Utils::writeLog(Utils::ZQ_LOG_ERROR, "cannot read the serial number of node %: %",
                                event.devicePath, messageOf(failure));
            }
        }
    }
    // Taken only now because asking the node for its serial number above calls out of this class,
    // which must not happen under the property lock.
    Utils::Threading::AutoLock lock(m_propertyLock);
    if (event.nodeType == NodeServer::depthNodeType)
        m_serialNumber = serialNumber;
    // A model of 0 means not known yet, so the first event with another value settles both the
    // model and the implementation id: events with 0, 7 and 9 leave 7. The capabilities and flags
    // below are instead replaced by each node's event.
    if (m_model == 0) {
        m_model = event.model;
        m_implementationId = event.implementationId;
    }
    m_capabilities = static_cast<std::int32_t>(m_descriptorStore->getDeviceCapabilities());
    m_deviceFlags = m_descriptorStore->getDeviceFlags();
    if (m_devicePath.empty())
        m_devicePath = event.parentPath;
}

// Finds the node by its device path and does nothing when the path is unknown. The node leaves the
// list first, so a context told of the removal no longer finds it among the device's nodes.
void DeviceServer::removeNode(const NodeEvent& event)
{
    NodeServer* removed = nullptr;
    {
        Utils::Threading::AutoLock lock(m_nodeListLock);
        const auto position = std::find_if(m_nodes.begin(), m_nodes.end(), [&event](NodeServer* node) {
            return node->getDevicePath() == event.devicePath;
        });
        if (position == m_nodes.end())
            return;
        removed = *position;
        m_nodes.erase(position);
    }
    // Erasing the entry did not give back the list's reference, so it is taken over here and keeps
    // the node alive through its close and both synchronous raises.
    const Utils::SmartPtr<NodeServer> node(removed); // the list's reference
    node->markUnplugged();
    closeNode(*node);
    KVR::raiseEvent<Device::NodeRemovedEvent>(*this, KVR::recordOf<Device::NodeRemovedEvent>(node.get()),
                                              true);
    raisePropertyChanged(*this, "nodes", true);
}

void DeviceServer::addNode(NodeServer* node)
{
    // Counted before the node becomes visible in the list, so an entry there never lacks its
    // reference.
    node->incref();
    Utils::Threading::AutoLock lock(m_nodeListLock);
    m_nodes.push_back(node);
}

void DeviceServer::removeNode(NodeServer* node)
{
    {
        Utils::Threading::AutoLock lock(m_nodeListLock);
        const auto position = std::find(m_nodes.begin(), m_nodes.end(), node);
        if (position == m_nodes.end())
            return;
        m_nodes.erase(position);
    }
    // Given back after the lock is left: it may be the last reference, and the node's destruction
    // must not run under the list lock.
    node->decref();
}

bool DeviceServer::hasNodes() const
{
    Utils::Threading::AutoLock lock(m_nodeListLock);
    return !m_nodes.empty();
}

// Compares addresses only and never follows the pointer, so it can be asked about a node that may
// already be gone.
bool DeviceServer::containsNode(NodeServer* node) const
{
    Utils::Threading::AutoLock lock(m_nodeListLock);
    return std::find(m_nodes.begin(), m_nodes.end(), node) != m_nodes.end();
}

// A snapshot with one reference for each node. Most loops over the nodes run on it, so the nodes
// are called without the list lock and stay alive even when they are removed meanwhile.
std::vector<Utils::SmartPtr<NodeServer>> DeviceServer::getNodeServers() const
{
    Utils::Threading::AutoLock lock(m_nodeListLock);
    return Utils::shareCounted(m_nodes);
}

std::string DeviceServer::getDevicePath() const
{
    Utils::Threading::AutoLock lock(m_propertyLock);
    return m_devicePath;
}

// Separate from the property and node list locks, which stay free while it is held. Each call
// needs a matching unlockDevice.
void DeviceServer::lockDevice()
{
    m_deviceLock.acquire();
}

void DeviceServer::unlockDevice()
{
    m_deviceLock.release();
}

// The given node itself is left running; a null node pauses all of them.
void DeviceServer::pauseOtherNodes(NodeServer* node)
{
    for (const auto& other : getNodeServers()) {
        if (other.get() != node)
            other->suspendPeriodicOperations();
    }
}

void DeviceServer::resumeOtherNodes(NodeServer* node)
{
    for (const auto& other : getNodeServers()) {
        if (other.get() != node)
            other->resumePeriodicOperations();
    }
}

// Takes the device first and then its nodes, all within one timeout. With 500 ms, a device granted
// after 200 ms leaves about 300 ms for all nodes together. A null context is ignored, and a
// refusal at either stage throws.
void DeviceServer::requestControl(ContextServer* context, int timeoutMs)
{
    if (!context)
        return;
    const auto asked = std::chrono::steady_clock::now();
    // A negative timeout counts as 0 here; takeNodeControl does not read the deadline when the
    // timeout is noLimit.
    const auto deadline = asked + std::chrono::milliseconds(std::max(timeoutMs, 0));
    // The gate returns null when it grants the device, else the context that kept it. The
    // predicate ends the wait of a request whose device is being disposed.
    if (ContextServer* other = m_control.take(context, timeoutMs, [this] { return isGoneForControl(); }))
        throw m_control.timedOut(context, other, asked);
    const NodeRefusal refused = takeNodeControl(context, timeoutMs, deadline);
    if (!refused.node)
        return;
    // Nothing stays controlled: the device goes back, and each node the context has; the others, the one
    // refused among them, are left as they are. The refusal is the node's own record.
    const auto nodes = getNodeServers();
    const auto dropNodes = [&] {
        for (const auto& node : nodes) {
            if (node->getNodeType() != NodeServer::unsupportedNodeType)
                node->dropControlForDevice(context);
        }
    };
    m_control.release(context, dropNodes);
    // The refusal holds a reference to its node, so the node is still there to build the
    // exception.
    throw refused.node->timedOutForDevice(context, refused.holder, asked);
}

// Stops at the first node that refuses and returns it with its holder; an empty result means that
// no node refused. Nodes taken before the refusal stay taken, and requestControl gives them back.
DeviceServer::NodeRefusal DeviceServer::takeNodeControl(ContextServer* context, int timeoutMs,
                                                        std::chrono::steady_clock::time_point deadline)
{
    for (const auto& node : getNodeServers()) {
        if (node->getNodeType() == NodeServer::unsupportedNodeType)
            continue;
        int left = timeoutMs;
        if (timeoutMs != ControlGate<ContextServer>::noLimit) {
            // Rounded up, so that 0.4 ms left still waits 1 ms instead of none. A deadline passed
            // by 120 ms gives -120, which becomes 0: the node is still tried, without a wait.
            const auto remaining =
                    std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            left = static_cast<int>(std::max<std::chrono::milliseconds::rep>(remaining.count(), 0));
        }
        try {
            if (ContextServer* other = node->takeControlForDevice(context, left))
                return {node, other};
        } catch (const ArgumentException&) {
            // the context already controls that node, or the node is on its way out
        }
    }
    return {};
}

// Takes the lock that isDisposedOrDisposing expects. Since dispose sets m_disposing before it
// wakes the gate, a waiter woken by it finds true here.
bool DeviceServer::isGoneForControl() const
{
    Utils::Threading::AutoLock lock(m_propertyLock);
    return isDisposedOrDisposing();
}

// Works on the caller's list instead of taking a snapshot, because dispose calls it after the
// device's own list has been emptied.
void DeviceServer::releaseNodesOf(ContextServer* context,
                                  const std::vector<Utils::SmartPtr<NodeServer>>& nodes)
{
    for (const auto& node : nodes) {
        if (node->getNodeType() == NodeServer::unsupportedNodeType)
            continue;
        try {
            node->releaseControl(context);
        } catch (const ArgumentException&) {
            // the node was not controlled by the context
        }
    }
}

// Every release gives back the context's nodes of the device before a waiter of the device wakes, under
// the gate's lock: a request granted the device then finds them free.
void DeviceServer::releaseControl(ContextServer* context)
{
    // Taken before the release, so the node list lock is not requested under the gate's lock.
    const auto nodes = getNodeServers();
    // The controller is cleared first, so the nodes accept the release of their control.
    const auto releaseNodes = [&] { releaseNodesOf(context, nodes); };
    // The gate returns false when the context is not the controller, and the nodes then keep their
    // state.
    if (!m_control.release(context, releaseNodes))
        throw PArgumentException::create("device", "context does not have control over the device");
}

// Runs when the controlling context is destroyed, through the weak reference set in the
// constructor's callback. The nodes are told of the destruction instead of being asked for an
// ordinary release. The first parameter is unused.
void DeviceServer::releaseControlOfContext(Utils::Refcounted*, ContextServer* context)
{
    const auto nodes = getNodeServers();
    const auto endNodes = [&] {
        for (const auto& node : nodes)
            node->onControllingContextDestroyed(context);
    };
    m_control.forget(context, endNodes);
}

// Null when no context controls the device. The pointer carries no reference.
ContextServer* DeviceServer::getController() const
{
    return m_control.holder();
}

int DeviceServer::getWaitingControlRequests() const
{
    return m_control.waiting();
}

void DeviceServer::forgetControlRefusals(ContextServer* context)
{
    m_control.forgetRefusals(context);
    for (const auto& node : getNodeServers())
        node->forgetControlRefusals(context);
}

// Switches synchronisation on for a streaming depth node when a streaming colour node's rate
// divides the depth rate, and off otherwise. It depends on what streams at the moment, so it has
// to be called again after streams start or stop.
void DeviceServer::updateVideoSync()
{
    {
        Utils::Threading::AutoLock lock(m_propertyLock);
        if ((m_deviceFlags & DeviceDescriptor::DEVICE_FLAG_DEPTH_COLOR_SYNC) == 0)
            return;
    }
    // Held for the whole pass, unlike the snapshot loops elsewhere, so the colour node found first
    // stays listed while the depth nodes are set against it.
    Utils::Threading::AutoLock lock(m_nodeListLock);
    NodeServer* colourNode = nullptr;
    for (NodeServer* node : m_nodes) {
        if (node->getNodeType() == NodeServer::colorNodeType) {
            colourNode = node;
            break;
        }
    }
    auto* colour = dynamic_cast<ColorNodeOfDevice*>(colourNode);
    for (NodeServer* node : m_nodes) {
        // A depth node that does not stream keeps its present setting.
        if (node->getNodeType() != NodeServer::depthNodeType || node->getStreamingContextCount() <= 0)
            continue;
        auto* depth = dynamic_cast<DepthNodeOfDevice*>(node);
        if (!depth)
            continue;
        bool sync = false;
        if (colour && colourNode->getStreamingContextCount() > 0) {
            // A colour rate of 0 (or a device's nonsense below) cannot be synchronised to.
            const std::int32_t colourRate = colour->getColorConfiguration().framerate;
            const std::int32_t depthRate = depth->getConfiguredFrameRate();
            // The test for a positive colour rate comes first and also guards the division. Depth
            // 30 with colour 15 leaves no remainder and synchronises; depth 15 with colour 30
            // leaves 15 and does not.
            sync = colourRate > 0 && depthRate > 0 && depthRate % colourRate == 0;
        }
        depth->setEnableVideoSync(sync);
    }
}

// Only marks the nodes; resumeNodes later recovers their streaming.
void DeviceServer::suspendNodes()
{
    for (const auto& node : getNodeServers())
        node->markSuspended();
}

// Audio nodes recover first, then the others, from one snapshot so that each node is handled once.
// Video sync comes last because it looks at which nodes stream, and its failure is logged like a
// node's.
void DeviceServer::resumeNodes()
{
    const auto nodes = getNodeServers();
    const auto recover = [](NodeServer& node) { node.recoverStreaming(); };
    const char* message = "device resume node failed in resumeStreaming(): %";
    forEachLogged(nodes, isAudio, recover, message);
    forEachLogged(
            nodes, [](const NodeServer& node) { return !isAudio(node); }, recover, message);
    try {
        updateVideoSync();
    } catch (const std::exception& failure) {
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "device resume node failed in updateVideoSync(): %",
                        messageOf(failure));
    }
}

void DeviceServer::suspendVideoNodes()
{
    bool anyStreamed = false;
    forEachLogged(
            getNodeServers(), [](const NodeServer& node) { return !isAudio(node); },
            [&anyStreamed](NodeServer& node) {
                // Read before the node is suspended, since the count may change with it; once true
                // it stays true for the later nodes.
                anyStreamed = anyStreamed || node.getStreamingContextCount() > 0;
                node.suspendStreaming();
            },
            "device suspend video node failed in stopStreaming(): %");
    try {
        updateVideoSync();
    } catch (const std::exception& failure) {
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "device suspend video node failed in updateVideoSync(): %",
                        messageOf(failure));
    }
    // The settling time is spent only if some video node had streaming contexts, so an idle device
    // returns without the delay.
    if (anyStreamed)
        Utils::Threading::ThreadBase::sleep(videoSuspendSettleMs);
}

// Undoes suspendVideoNodes: the same nodes, without the audio ones, and again the sync after the
// streams, since it depends on them.
void DeviceServer::resumeVideoNodes()
{
    const char* message = "device resume video node failed: %";
    forEachLogged(
            getNodeServers(), [](const NodeServer& node) { return !isAudio(node); },
            [](NodeServer& node) { node.resumeStreaming(); }, message);
    try {
        updateVideoSync();
    } catch (const std::exception& failure) {
        Utils::writeLog(Utils::ZQ_LOG_ERROR, message, messageOf(failure));
    }
}

// A node that does not support the reset is passed over; another failure ends the loop and reaches
// the caller.
void DeviceServer::restartNodes()
{
    for (const auto& node : getNodeServers()) {
        try {
            node->resetDevice();
        } catch (const NotSupportedException&) {
            // a node without a device reset
        }
    }
}

void DeviceServer::setVersions(int tofControllerVersion, int usbBackendVersion)
{
    {
        Utils::Threading::AutoLock lock(m_propertyLock);
        m_tofControllerVersion = tofControllerVersion;
        m_usbBackendVersion = usbBackendVersion;
    }
    // Raised after the lock is left, because whoever reacts to the change reads the value through
    // a getter that takes the same lock.
    raisePropertyChanged(*this, "tofControllerVersion", false);
    raisePropertyChanged(*this, "usbBackendVersion", false);
}

// Stores the value only; unlike setVersions it raises no property change.
void DeviceServer::setOverheating(bool overheating)
{
    Utils::Threading::AutoLock lock(m_propertyLock);
    m_overheating = overheating;
}

void DeviceServer::setOverheated(bool overheated)
{
    Utils::Threading::AutoLock lock(m_propertyLock);
    m_overheated = overheated;
}

// The controller's own release of the device may run at the same time (it holds its device-list lock
// while it takes the control gate's lock), so the gate's lock is never held here while the context's list
// is changed; and the nodes are closed before that list is touched, so that a request of the controller
// still waiting for a node's control has returned and let go of its list.
void DeviceServer::dispose()
{
    {
        Utils::Threading::AutoLock lock(m_propertyLock);
        // Checked and set under one hold of the lock, so a single caller does the work. A second
        // one returns at once, possibly before the first has finished.
        if (isDisposedOrDisposing())
            return;
        m_disposing = true;
    }
    // Requests waiting for the device now see it as gone and give up instead of waiting out their
    // timeout.
    m_control.wakeAll();
    // One reference on every context not being destroyed, so that the controller, if it is among them,
    // stays callable; a controller being destroyed ends its control through its weak reference instead.
    // Taken only when there is a controller: a reference dropped here may be a context's last.
    const std::vector<ContextImpl*> live =
            m_control.holder() ? ContextImpl::getContexts() : std::vector<ContextImpl*>{};
    // From here the controller is only an address: it may be on its way out, so it is not used
    // until it is found among the contexts referenced above.
    ContextServer* controller = m_control.releaseAny();
    std::vector<Utils::SmartPtr<NodeServer>> nodes;
    {
        Utils::Threading::AutoLock lock(m_nodeListLock);
        for (NodeServer* node : m_nodes)
            nodes.emplace_back(node); // takes over the list's reference
        m_nodes.clear();
    }
    // Closed outside the list lock, from the references taken over from the list.
    for (const auto& node : nodes)
        closeNode(*node);
    const bool controllerAlive =
            controller && std::any_of(live.begin(), live.end(), [controller](ContextImpl* context) {
                return dynamic_cast<ContextServer*>(context) == controller;
            });
    if (controllerAlive) {
        try {
            // Throws when the context's list does not hold the device, and the decref is then
            // skipped, as there is no reference to give back. Otherwise that decref must not be
            // the last, since members are still used below: the caller of dispose holds a
            // reference of its own.
            controller->removeControlledDevice(this, true);
            decref(); // the reference the context's list held
        } catch (const ArgumentException&) {
            // the context's list did not hold the device
        }
        releaseNodesOf(controller, nodes);
    }
    // The nodes are let go while the controller is still kept alive by the reference in live.
    nodes.clear();
    // Done without any lock of this class, because a reference given back here may be the last and
    // destroy the context.
    for (ContextImpl* context : live)
        context->decref();
    // Both flags change under one hold of the lock, so no reader finds both false between them and
    // takes the device for a living one.
    Utils::Threading::AutoLock lock(m_propertyLock);
    m_disposed = true;
    m_disposing = false;
}

} // namespace Kestravion::Core
