// Core::ContextServer: node registration, start and stop of the nodes, control, the generator's states and
// the context's life.
#include "core/context/ContextServer.h"

#include "core/context/NewSampleReceivedEventsGenerator.h"
#include "core/devices/DeviceManager.h"
#include "core/devices/DeviceServer.h"
#include "core/nodes/NodeServer.h"
#include "core/nodes/Task.h"
#include "events/EventRaise.h"
#include "foundation/counting/MakeCounted.h"
#include "foundation/messages/UException.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/system/SharedMemoryManager.h"
#include "foundation/system/StaleSegments.h"
#include "foundation/system/UniqueInstance.h"
#include "remote/ExceptionFactoryPrivate.h"
#include "remote/SdkVersion.h"
#include "remote/SharedMemoryRegistry.h"

#include <algorithm>
#include <chrono>
#include <functional>

namespace Kestravion::Core {

namespace {

// A context built with standalone set creates its UniqueInstance under this name; a context built
// for a client's connection takes no lock and leaves m_instanceLock empty.
constexpr const char* instanceLockName = "KestravionSDK-FFD84CBD-BB98-4080-A487-597E2211A334";

// Takes a new reference on the object and hands it to a SmartPtr, whose constructor adopts a
// reference without adding one. The incref therefore has to come first; without it the pointer's
// end would give back a reference that belongs to someone else.
template <typename T>
Utils::SmartPtr<T> holdReference(T* object)
{
    object->incref();
    return Utils::SmartPtr<T>(object);
}

template <typename... Args>
void logError(const std::string& format, const Args&... args)
{
    Utils::writeLog(Utils::ZQ_LOG_ERROR, format, args...);
}

// The devices of some nodes, each once, one reference each; nodes without device server are left out.
std::vector<Utils::SmartPtr<DeviceServer>> devicesOf(const std::vector<Utils::SmartPtr<NodeServer>>& nodes)
{
    // Devices keep the order in which their nodes first name them. Three nodes on devices A, A and
    // B give the list A, B, so a caller's video sync runs once on each device rather than once per
    // node.
    std::vector<Utils::SmartPtr<DeviceServer>> devices;
    for (const auto& node : nodes) {
        DeviceServer* device = node->getDeviceServer();
        if (device && std::none_of(devices.begin(), devices.end(),
                                   [device](const auto& known) { return known.get() == device; }))
            devices.push_back(holdReference(device));
    }
    return devices;
}

void updateVideoSync(const std::vector<Utils::SmartPtr<DeviceServer>>& devices)
{
    for (const auto& device : devices)
        device->updateVideoSync();
}

// The server behind a node or device argument of a Context operation; null stays null for the forms' own
// "is unset". An object of another kind (a client's proxy, a fake) has none of the server's state, so it is
// refused here rather than met half-way through an operation.
template <typename Server, typename Impl>
Server* serverOf(Impl* object, const char* parameter, const char* refusal)
{
    // Null is let through, so the operation that receives it raises its own error: insertNode, for
    // example, answers a null node with "node is unset".
    if (!object)
        return nullptr;
    auto* server = dynamic_cast<Server*>(object);
    if (!server)
        throw PArgumentException::create(parameter, refusal);
    return server;
}

NodeServer* nodeServerOf(NodeImpl* node)
{
    return serverOf<NodeServer>(node, "node", "node is not a node of this process");
}

DeviceServer* deviceServerOf(DeviceImpl* device)
{
    return serverOf<DeviceServer>(device, "device", "device is not a device of this process");
}

// The same objects with the references passed on, typed as the Context operations give them.
template <typename Impl, typename Server>
std::vector<Utils::SmartPtr<Impl>> asImplementations(std::vector<Utils::SmartPtr<Server>> servers)
{
    // The vector is taken by value and each pointer is moved out of it, so the references change
    // hands without touching any count.
    std::vector<Utils::SmartPtr<Impl>> objects;
    objects.reserve(servers.size());
    for (auto& server : servers)
        objects.emplace_back(std::move(server));
    return objects;
}

} // namespace

// Checks the calling context. A null caller is accepted and comes back as null, and a context of
// another kind raises. The operations below call it for that check alone and drop the result, as
// they work on this context and not on the caller.
ContextServer* ContextServer::fromCaller(ContextImpl* caller)
{
    if (!caller)
        return nullptr;
    auto* context = dynamic_cast<ContextServer*>(caller);
    if (!context)
        throw PInvalidOperationException::create("the calling context is not a context of this process");
    return context;
}

// The forms that take a caller all work alike: check the caller, narrow the node or device to its
// server type, then pass on to the form that does the work. Both checks come before any state is
// changed.
void ContextServer::registerNode(ContextImpl* caller, NodeImpl* node)
{
    fromCaller(caller);
    registerNode(nodeServerOf(node));
}

void ContextServer::unregisterNode(ContextImpl* caller, NodeImpl* node)
{
    fromCaller(caller);
    unregisterNode(nodeServerOf(node));
}

void ContextServer::startNodes(ContextImpl* caller)
{
    fromCaller(caller);
    startNodes();
}

void ContextServer::stopNodes(ContextImpl* caller)
{
    fromCaller(caller);
    stopNodes();
}

// -1 stands for a wait without limit.
void ContextServer::requestControl(ContextImpl* caller, DeviceImpl* device)
{
    requestControl(caller, device, -1);
}

void ContextServer::requestControl(ContextImpl* caller, DeviceImpl* device, std::int32_t timeoutMs)
{
    fromCaller(caller);
    requestControl(deviceServerOf(device), timeoutMs);
}

void ContextServer::requestControl(ContextImpl* caller, NodeImpl* node)
{
    requestControl(caller, node, -1);
}

void ContextServer::requestControl(ContextImpl* caller, NodeImpl* node, std::int32_t timeoutMs)
{
    fromCaller(caller);
    requestControl(nodeServerOf(node), timeoutMs);
}

void ContextServer::releaseControl(ContextImpl* caller, DeviceImpl* device)
{
    fromCaller(caller);
    releaseControl(deviceServerOf(device));
}

void ContextServer::releaseControl(ContextImpl* caller, NodeImpl* node)
{
    fromCaller(caller);
    releaseControl(nodeServerOf(node));
}

Version ContextServer::getServerVersion(ContextImpl* caller)
{
    fromCaller(caller);
    return getServerVersion();
}

std::vector<Utils::SmartPtr<NodeImpl>> ContextServer::getRegisteredNodes(ContextImpl* caller)
{
    fromCaller(caller);
    return asImplementations<NodeImpl>(getRegisteredNodes());
}

std::vector<Utils::SmartPtr<DeviceImpl>> ContextServer::getDevices(ContextImpl* caller)
{
    fromCaller(caller);
    return asImplementations<DeviceImpl>(getDevices());
}

ContextServer::ContextServer(bool standalone)
    : m_eventQueue(std::make_unique<EventQueue>())
    , m_standalone(standalone)
    , m_counted(this)
{
    // The instance lock comes before the shared memory, as its answer decides whether stale
    // segments may be removed. With another instance running they are left alone, since they may
    // be in use.
    if (standalone) {
        m_instanceLock = std::make_unique<Utils::UniqueInstance>(instanceLockName);
        // The cameras are this process's now: what an earlier owner that was killed left goes.
        if (!m_instanceLock->isAnotherInstanceRunning())
            Utils::StaleSegments::remove();
        Utils::SharedMemoryManager::initialize(true);
        // The program's reads of the frames map their segments, as a client's do; this context's end
        // unmaps them, as the end of a client's context does.
        KVR::SharedMemoryRegistry::acquire();
    }
    // This reference is taken by both constructors and given back by the destructor for either
    // kind of context. For a standalone context it comes on top of initialize, which has its own
    // release.
    Utils::SharedMemoryManager::incref();
    publish();
}

ContextServer::ContextServer(IPC::Connection& connection)
    : m_eventQueue(std::make_unique<EventQueue>())
    , m_connection(&connection)
    , m_forClient(true)
    , m_standalone(false)
    , m_counted(this)
{
    Utils::SharedMemoryManager::incref();
    publish();
}

// Ends the context in a fixed order: dispose first, while generator, connection and shared memory
// still exist, then the resources the constructors took. dispose returns at once if it was already
// called, so an earlier explicit call does no harm.
ContextServer::~ContextServer()
{
    dispose();
    {
        Utils::Threading::AutoLock lock(m_generatorLock);
        m_generator.reset();
    }
    Utils::SharedMemoryManager::decref();
    // markClosed has to run before detachConnection, because withConnection finds no connection
    // afterwards and would skip the step. Once detachConnection returns, no thread is still using
    // the connection through this context.
    if (m_forClient) {
        withConnection([](IPC::Connection& connection) { connection.markClosed(); });
        detachConnection();
        invalidate();
    }
    // Gives back what the standalone constructor took, in reverse order. The instance lock goes
    // last, so another process cannot take it while this one is still releasing its shared memory.
    if (m_standalone) {
        KVR::SharedMemoryRegistry::release();
        Utils::SharedMemoryManager::release();
        m_instanceLock.reset();
    }
    if (m_holdsLoggerReference)
        Utils::ZQLogger::release();
}

// Gives an empty pointer when the count refuses another reference, which lets a caller holding a
// bare pointer find out that the context is already ending. On success the reference taken by
// tryIncref is adopted by the SmartPtr.
Utils::SmartPtr<ContextServer> ContextServer::tryHold()
{
    if (!m_counted->tryIncref())
        return {};
    return Utils::SmartPtr<ContextServer>(this);
}

// A context without an instance lock also answers true, so false means just one thing: the lock
// exists and another instance is running.
bool ContextServer::ownsInstanceLock() const
{
    return !m_instanceLock || !m_instanceLock->isAnotherInstanceRunning();
}

// Registers this context with the device manager and keeps the manager's reference until
// detachFromDeviceManager releases it. A second call while attached does nothing.
void ContextServer::attachToDeviceManager()
{
    if (m_deviceManager)
        return;
    DeviceManager* manager = DeviceManager::instance();
    // Two levels of clean-up: the inner handler undoes the lock, the outer one the reference from
    // instance(). m_deviceManager is set after both have passed, so a failed attach leaves the
    // context unattached and dispose does not try to detach it.
    try {
        manager->lock();
        try {
            manager->registerContext(this);
        } catch (...) {
            manager->unlock();
            throw;
        }
        manager->unlock();
    } catch (...) {
        DeviceManager::release();
        throw;
    }
    m_deviceManager = manager;
    // The generator is created here but not started; adjustGenerator or nodeStartedStreaming
    // starts it later. generator() must be called with m_generatorLock held.
    Utils::Threading::AutoLock lock(m_generatorLock);
    generator();
}

std::vector<Utils::SmartPtr<DeviceServer>> ContextServer::getDevices()
{
    DeviceManager* manager = m_deviceManager;
    if (!manager)
        throw PInvalidOperationException::create("the context has no device manager");
    return manager->getDevices(true);
}

// Refuses a node the device manager no longer finds. Without a device manager there is nothing to
// ask, and the check passes.
void ContextServer::checkKnown(NodeServer* node)
{
    DeviceManager* manager = m_deviceManager;
    if (manager && !manager->findNode(node))
        throw PArgumentException::create("node", "node is removed");
}

void ContextServer::checkKnown(DeviceServer* device)
{
    DeviceManager* manager = m_deviceManager;
    if (manager && !manager->containsDevice(device))
        throw PArgumentException::create("device", "device is removed");
}

void ContextServer::adoptLoggerReference()
{
    if (m_holdsLoggerReference.exchange(true))
        Utils::ZQLogger::release(); // one reference is kept, whoever hands over more
}

// The change is announced after insertNode has returned and let go of m_nodeListLock, so the raise
// does not run under that lock. If insertNode throws, the list is unchanged and nothing is
// announced.
void ContextServer::registerNode(NodeServer* node)
{
    insertNode(node);
    registeredNodesChanged();
}

void ContextServer::unregisterNode(NodeServer* node)
{
    removeNode(node);
    registeredNodesChanged();
}

void ContextServer::registeredNodesChanged()
{
    // A node that leaves by itself as its camera goes reaches its contexts through its own list, which holds
    // no reference: one of them may already be on its way out, and the raise's reference on its sender
    // would bring it back.
    const Utils::SmartPtr<ContextServer> held = tryHold();
    if (!held)
        return;
    const PropertyBase property = Context::type().getProperty("registeredNodes");
    KVR::raiseEventTo<InterfaceEvents::PropertyChangedEvent>(*this, this,
                                                             Interface::PropertyChangedData{property}, false);
}

// Adds the node under the list lock, held to the end. The order is register, start if the nodes
// are already started, then list; a failure on the way therefore leaves m_nodes as it was.
void ContextServer::insertNode(NodeServer* node)
{
    if (!node)
        throw PArgumentException::create("node", "node is unset");
    if (node->getNodeType() == NodeServer::unsupportedNodeType)
        throw PArgumentException::create("node", "node is of type UnsupportedNode");

    Utils::Threading::AutoLock lock(m_nodeListLock);
    if (findNode(node) != m_nodes.end())
        throw PArgumentException::create("node", "node is already registered");

    // Taken before the node is touched, this reference becomes the list's at the end. If a step
    // throws, it is given back as the function unwinds.
    Utils::SmartPtr<NodeServer> held = holdReference(node);
    try {
        node->registerContext(this);
    } catch (const ArgumentException& failure) {
        logError("cannot register context on node %: %", node->getDevicePath(), failure.getMessage());
        throw;
    } catch (const InvalidOperationException& failure) {
        logError("cannot register context on node %: %", node->getDevicePath(), failure.getMessage());
        throw;
    }

    // A node that joins after startNodes would otherwise stay idle, so it is started here on its
    // own.
    if (m_nodesStarted) {
        try {
            startStreamingOrLeave(node);
        } catch (...) {
            // The node's start may have set the generator going before the node left again.
            adjustGenerator();
            throw;
        }
    }

    m_nodes.push_back(std::move(held));
    // Keeps the list ordered by node number: adding node 2 to 1, 3 gives 1, 2, 3. Nodes with equal
    // numbers stay in the order they were registered.
    std::stable_sort(m_nodes.begin(), m_nodes.end(),
                     [](const auto& a, const auto& b) { return a->getNodeNumber() < b->getNodeNumber(); });
    // Has to follow the push_back, since adjustGenerator looks for a streaming node in m_nodes and
    // would miss this one.
    if (m_nodesStarted)
        adjustGenerator();
}

// Starts one node and updates its device's video sync. On failure it stops the node, updates the
// sync again, unregisters the context and then raises. The failure is kept as an exception_ptr so
// that the clean-up can run, and fail itself, without losing it.
void ContextServer::startStreamingOrLeave(NodeServer* node)
{
    // Whatever fails, the node is left without this context, which it must not keep: the context may be
    // destroyed while the node lives on.
    std::exception_ptr failure;
    try {
        node->startStreaming(this);
    } catch (...) {
        failure = std::current_exception();
    }
    DeviceServer* device = node->getDeviceServer();
    bool videoSyncFailed = false;
    if (!failure && device) {
        try {
            device->updateVideoSync();
        } catch (const Exception&) {
            failure = std::current_exception();
            videoSyncFailed = true;
        }
    }
    if (!failure)
        return;

    try {
        node->stopStreaming(this);
    } catch (const std::exception& stopFailure) {
        logError("cannot stop node % after a failed start: %", node->getDevicePath(),
                 std::string(stopFailure.what()));
    }
    // The sync is updated again after the stop, so that the device takes account of the node no
    // longer streaming, whichever of the two steps failed.
    if (device) {
        try {
            device->updateVideoSync();
        } catch (const Exception&) {
            // the first failure is the one reported
        }
    }
    node->unregisterContext(this);

    // A start's configuration failure is reported as such; its streaming and I/O failures, and any failure
    // of the video sync, as a streaming failure; any other failure of the start as it was thrown.
    enum class Report
    {
        Configuration,
        Streaming,
        Unchanged,
    };
    Report report = Report::Unchanged;
    std::string message;
    // The failure is rethrown here just to sort it by type, with the specific types ahead of
    // Exception. A ConfigurationException from the start stays one, while the same type from the
    // video sync becomes a StreamingException. An IOException becomes a StreamingException from
    // either.
    try {
        std::rethrow_exception(failure);
    } catch (const ConfigurationException& thrown) {
        message = thrown.getMessage();
        report = videoSyncFailed ? Report::Streaming : Report::Configuration;
    } catch (const StreamingException& thrown) {
        message = thrown.getMessage();
        report = Report::Streaming;
    } catch (const IOException& thrown) {
        message = thrown.getMessage();
        report = Report::Streaming;
    } catch (const Exception& thrown) {
        message = thrown.getMessage();
        report = videoSyncFailed ? Report::Streaming : Report::Unchanged;
    } catch (const std::exception& thrown) {
        message = thrown.what();
    } catch (...) {
        message = "unknown failure";
    }
    logError("cannot enable streaming for node %: %", node->getDevicePath(), message);
    if (report == Report::Configuration)
        throw PConfigurationException::create(message);
    if (report == Report::Streaming)
        throw PStreamingException::create(message);
    // Rethrowing the stored exception keeps its original type and content, where creating a new
    // one from the message would lose them.
    std::rethrow_exception(failure);
}

void ContextServer::removeNode(NodeServer* node)
{
    if (!node)
        throw PArgumentException::create("node", "node is unset");
    Utils::Threading::AutoLock lock(m_nodeListLock);
    const auto position = findNode(node);
    if (position == m_nodes.end())
        throw PArgumentException::create("node", "node is not registered");
    // Keeps the node alive to the end of the function. Erasing the entry could otherwise drop the
    // last reference before the node is stopped and unregistered below.
    const Utils::SmartPtr<NodeServer> held = std::move(*position); // the list's reference
    m_nodes.erase(position);
    try {
        node->stopStreaming(this);
        if (DeviceServer* device = node->getDeviceServer())
            device->updateVideoSync();
    } catch (const std::exception& failure) {
        // The node leaves the context whatever its stop says.
        logError("cannot stop node % for a context that leaves it: %", node->getDevicePath(),
                 std::string(failure.what()));
    }
    node->unregisterContext(this);
    // If this was the last node streaming for the context, the generator is stopped; with others
    // still streaming it is left going.
    if (m_nodesStarted)
        adjustGenerator();
}

// Returns a copy with a reference on each node. startNodes and stopNodes use it to wait for their
// tasks without the list lock, while the nodes stay alive even if they are unregistered meanwhile.
std::vector<Utils::SmartPtr<NodeServer>> ContextServer::getRegisteredNodes() const
{
    Utils::Threading::AutoLock lock(m_nodeListLock);
    return m_nodes;
}

// Starts the given nodes with one task each and waits for all of them. An I/O failure reaches the
// caller as a StreamingException, while streaming and configuration failures keep their type. An
// empty list returns with nothing done.
void ContextServer::runStartPhase(const std::vector<Utils::SmartPtr<NodeServer>>& nodes)
{
    std::vector<Utils::SmartPtr<Task>> tasks;
    tasks.reserve(nodes.size());
    for (const auto& node : nodes)
        tasks.push_back(Utils::makeCounted<Task>(node.get(), this, Task::StartStreaming));

    // Every task is joined, a failed one or not, before anything is rolled back: a start still running
    // would otherwise start its node after the rollback stopped it.
    std::exception_ptr firstFailure;
    for (const auto& task : tasks) {
        try {
            task->join();
        } catch (...) {
            // First means first in node order, as the tasks are joined in that order, and not
            // first in time. Later failures are dropped.
            if (!firstFailure)
                firstFailure = std::current_exception();
        }
    }
    if (!firstFailure)
        return;

    try {
        std::rethrow_exception(firstFailure);
    } catch (const IOException& failure) {
        rollBack(nodes);
        throw PStreamingException::create(failure.getMessage());
    } catch (const StreamingException&) {
        rollBack(nodes);
        throw;
    } catch (const ConfigurationException&) {
        rollBack(nodes);
        throw;
    }
}

// Stops all nodes of the phase, including those whose own start failed. A failing stop is logged
// and passed over, so the remaining nodes still get theirs and the caller can report the failure
// of the start.
void ContextServer::rollBack(const std::vector<Utils::SmartPtr<NodeServer>>& nodes)
{
    for (const auto& node : nodes) {
        try {
            node->stopStreaming(this);
        } catch (const std::exception& failure) {
            logError("cannot stop node % after a failed start: %", node->getDevicePath(),
                     std::string(failure.what()));
        }
    }
}

void ContextServer::startNodes()
{
    if (m_nodesStarted)
        return;
    const std::vector<Utils::SmartPtr<NodeServer>> nodes = getRegisteredNodes();
    std::vector<Utils::SmartPtr<NodeServer>> audioNodes;
    std::vector<Utils::SmartPtr<NodeServer>> otherNodes;
    for (const auto& node : nodes)
        (node->getNodeType() == NodeServer::audioNodeType ? audioNodes : otherNodes).push_back(node);
    const std::vector<Utils::SmartPtr<DeviceServer>> devices = devicesOf(nodes);

    // The audio nodes are started and joined before any other node's start begins. The video sync
    // follows once both groups are through, so each device is updated once with its nodes already
    // streaming.
    runStartPhase(audioNodes);
    runStartPhase(otherNodes);
    try {
        updateVideoSync(devices);
    } catch (const IOException& failure) {
        rollBack(otherNodes);
        throw PStreamingException::create(failure.getMessage());
    } catch (const StreamingException&) {
        rollBack(otherNodes);
        throw;
    } catch (const ConfigurationException&) {
        rollBack(otherNodes);
        throw;
    }

    // Set after all starts have succeeded. Until then nodeStartedStreaming ignores the nodes that
    // begin to stream, so it is the adjustGenerator call below that sets the generator going. That
    // call reads m_nodes and needs the list lock.
    m_nodesStarted = true;
    Utils::Threading::AutoLock lock(m_nodeListLock);
    adjustGenerator();
}

void ContextServer::stopNodes()
{
    // The exchange lets one caller through even if several stop at once. Clearing the flag before
    // the generator stops also matters: a node reporting a stream start from now on cannot set the
    // generator going again.
    if (!m_nodesStarted.exchange(false))
        return;
    stopGenerator();
    const std::vector<Utils::SmartPtr<NodeServer>> nodes = getRegisteredNodes();
    const std::vector<Utils::SmartPtr<DeviceServer>> devices = devicesOf(nodes);
    std::vector<Utils::SmartPtr<Task>> tasks;
    tasks.reserve(nodes.size());
    for (const auto& node : nodes)
        tasks.push_back(Utils::makeCounted<Task>(node.get(), this, Task::StopStreaming));

    // All tasks are joined and all devices updated before anything is raised, so one failure does
    // not keep the rest from stopping. The last message wins: if a node fails and then a video
    // sync fails, the sync's message is reported.
    std::string lastFailure;
    bool failed = false;
    for (const auto& task : tasks) {
        try {
            task->join();
        } catch (const Exception& failure) {
            failed = true;
            lastFailure = failure.getMessage();
        }
    }
    for (const auto& device : devices) {
        try {
            device->updateVideoSync();
        } catch (const Exception& failure) {
            failed = true;
            lastFailure = failure.getMessage();
        }
    }
    if (failed)
        throw PStreamingException::create(lastFailure);
}

void ContextServer::requestControl(NodeServer* node, int timeoutMs)
{
    checkControllable(node);
    node->requestControl(this, timeoutMs);
}

void ContextServer::checkControllable(NodeServer* node)
{
    if (!node)
        throw PArgumentException::create("node", "node is unset");
    // Unsupported nodes are refused for a request only; releaseControl goes without this check.
    if (node->getNodeType() == NodeServer::unsupportedNodeType)
        throw PArgumentException::create("node", "node is of type UnsupportedNode");
    checkKnown(node);
}

void ContextServer::releaseControl(NodeServer* node)
{
    if (!node)
        throw PArgumentException::create("node", "node is unset");
    checkKnown(node);
    node->releaseControl(this);
}

// Works in three steps: note the request under the list lock, wait for control without it, then
// take the lock again and list the device as controlled. The request entry holds no reference and
// is removed whether the wait succeeds or throws.
void ContextServer::requestControl(DeviceServer* device, int timeoutMs)
{
    if (!device)
        throw PArgumentException::create("device", "device is unset");
    checkKnown(device);
    {
        Utils::Threading::AutoLock lock(m_deviceListLock);
        const auto listed = [device](const std::vector<DeviceServer*>& devices) {
            return std::find(devices.begin(), devices.end(), device) != devices.end();
        };
        if (listed(m_controlledDevices) || listed(m_requestedDevices))
            throw PArgumentException::create("device", "device is already controlled");
        // Makes a second request for the same device fail at once while the first is still
        // waiting. Without the entry both would pass the check, as the device enters
        // m_controlledDevices only after the grant.
        m_requestedDevices.push_back(device);
    }
    // The wait for control (without limit for -1) holds no lock of this context: the device manager's
    // thread takes the device list when it removes another device that the context controls.
    try {
        device->requestControl(this, timeoutMs);
    } catch (...) {
        Utils::Threading::AutoLock lock(m_deviceListLock);
        std::erase(m_requestedDevices, device);
        throw;
    }
    Utils::Threading::AutoLock lock(m_deviceListLock);
    std::erase(m_requestedDevices, device);
    // The device may have been disposed, or this context disposed, since control was granted.
    if (m_disposed || device->getController() != this) {
        if (device->getController() == this)
            device->releaseControl(this);
        throw PArgumentException::create("device", "device is removed");
    }
    // The list holds bare pointers but owns one reference for each. detach hands it over, and
    // releaseControl or dispose takes it back by wrapping the pointer in a SmartPtr.
    m_controlledDevices.push_back(holdReference(device).detach());
}

void ContextServer::releaseControl(DeviceServer* device)
{
    if (!device)
        throw PArgumentException::create("device", "device is unset");
    checkKnown(device);
    Utils::Threading::AutoLock lock(m_deviceListLock);
    const auto position = std::find(m_controlledDevices.begin(), m_controlledDevices.end(), device);
    if (position == m_controlledDevices.end())
        throw PArgumentException::create("device", "device is not controlled");
    // The entry goes before the device is told, so the list no longer names the device while its
    // releaseControl runs.
    m_controlledDevices.erase(position);
    Utils::SmartPtr<DeviceServer> held(device); // the list's reference
    device->releaseControl(this);
}

void ContextServer::removeControlledDevice(DeviceServer* device, bool lock)
{
    // Shared by both ways of calling; it needs the list lock and raises if the device is not
    // listed. Erasing a bare pointer leaves the device's reference count as it is.
    auto remove = [&]() KESTRAVION_REQUIRES(m_deviceListLock) {
        const auto position = std::find(m_controlledDevices.begin(), m_controlledDevices.end(), device);
        if (position == m_controlledDevices.end())
            throw PArgumentException::create("device", "device is not controlled");
        m_controlledDevices.erase(position);
    };
    if (!lock) {
        // The caller holds the list lock: whether it does is an argument, which the analysis cannot read.
        m_deviceListLock.assertHeld();
        remove();
        return;
    }
    Utils::Threading::AutoLock held(m_deviceListLock);
    remove();
}

// Runs a step on the connection and gives false, without running it, once the connection is
// detached. The step runs outside the lock, with a user count keeping detachConnection waiting. A
// step must therefore not call detachConnection itself, as it would wait for its own use to end.
bool ContextServer::withConnection(const std::function<void(IPC::Connection&)>& step)
{
    IPC::Connection* connection = nullptr;
    {
        Utils::Threading::ConditionAutoLock lock(m_connectionIdle);
        m_connectionLock.assertHeld();
        connection = m_connection;
        if (!connection)
            return false;
        ++m_connectionUsers;
    }
    auto endUse = [this] {
        {
            Utils::Threading::ConditionAutoLock lock(m_connectionIdle);
            m_connectionLock.assertHeld();
            --m_connectionUsers;
        }
        m_connectionIdle.notifyAll();
    };
    try {
        // endUse has to run on both ways out. A use left counted after an exception would keep
        // detachConnection waiting forever.
        step(*connection);
    } catch (...) {
        endUse();
        throw;
    }
    endUse();
    return true;
}

void ContextServer::detachConnection()
{
    Utils::Threading::ConditionAutoLock lock(m_connectionIdle);
    m_connectionLock.assertHeld();
    // Clearing the pointer first keeps new users out, so the count can only fall while this waits.
    // The loop checks the count again after each wake-up, since one user leaving does not mean
    // that all have.
    m_connection = nullptr;
    while (m_connectionUsers > 0)
        m_connectionIdle.wait();
}

// Failures do not reach the caller for the types transfer handles: they mark the context invalid,
// and later calls return at the first check.
void ContextServer::sendNotification(const Utils::ByteArray& payload)
{
    if (!isValid())
        return;
    transfer([&] {
        withConnection([&](IPC::Connection& connection) {
            connection.send(IPC::Connection::notificationChannel, payload);
        });
    });
}

void ContextServer::waitAcknowledgement()
{
    if (!isValid())
        return;
    // Lets one thread at a time collect acknowledgements. The deadline is computed after the lock
    // is taken, so time spent waiting for another thread is not charged to this one.
    Utils::Threading::AutoLock lock(m_acknowledgementLock);
    const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(acknowledgementTimeout);
    transfer([&] {
        withConnection([&](IPC::Connection& connection) KESTRAVION_REQUIRES(m_acknowledgementLock) {
            // The owed acknowledgements come first; the last one taken is this notification's.
            ++m_owedAcknowledgements;
            // An acknowledgement that missed its deadline stays owed. After one timeout the count
            // is 1; the next call raises it to 2, takes the late one first and then its own.
            // Without the count the late one would pass for the new one. All receives of a call
            // share one deadline.
            while (m_owedAcknowledgements > 0) {
                if (!connection.receive(IPC::Connection::notificationChannel, deadline)) {
                    Utils::writeLog(Utils::ZQ_LOG_WARNING,
                                    "context %: no acknowledgement within % ms, event skipped for it",
                                    static_cast<const void*>(static_cast<ContextImpl*>(this)),
                                    acknowledgementTimeout);
                    return;
                }
                --m_owedAcknowledgements;
            }
        });
    });
}

// Runs a connection step and turns its failures into an invalid context. The order of the handlers
// matters: the specific types stand before UException, which would otherwise catch them and log an
// ordinary end of the connection as an error.
void ContextServer::transfer(const std::function<void()>& step)
{
    try {
        step();
    } catch (const Utils::UNullMessageException&) {
        // A woken receive: the connection is ending, nothing to report.
        invalidate();
    } catch (const IPC::ConnectionEnded&) {
        // The client left (or broke the protocol, which the transport reported): not an error here.
        invalidate();
    } catch (const Utils::UInvalidOperationException& failure) {
        connectionFailed("invalid operation: %", failure.message());
    } catch (const Utils::UException& failure) {
        connectionFailed("I/O exception: %", failure.message());
    } catch (const Exception& failure) {
        connectionFailed("I/O exception: %", failure.getMessage());
    }
}

// The format needs exactly one % for the text.
void ContextServer::connectionFailed(const char* format, const std::string& text)
{
    logError(format, text);
    invalidate();
}

bool ContextServer::isStandalone() const
{
    return m_standalone;
}

Version ContextServer::getServerVersion() const
{
    // Tests for a client connection rather than m_standalone, so a context from the first
    // constructor raises here even when it was built with standalone false.
    if (!m_forClient)
        throw PInvalidOperationException::create("current context is a standalone context");
    return sdkVersion();
}

void ContextServer::setRunning(bool running)
{
    // The new state is stored before adjustGenerator reads it through isRunning. With the nodes
    // not started there is nothing to adjust yet, and startNodes does it later.
    ContextImpl::setRunning(running);
    if (!m_nodesStarted)
        return;
    Utils::Threading::AutoLock lock(m_nodeListLock);
    adjustGenerator();
}

EventQueue* ContextServer::getEventQueue() const
{
    return m_eventQueue.get();
}

bool ContextServer::isGeneratorActive()
{
    Utils::Threading::AutoLock lock(m_generatorLock);
    return m_generator && m_generator->isActive();
}

bool ContextServer::isGeneratorParked()
{
    Utils::Threading::AutoLock lock(m_generatorLock);
    return m_generator && m_generator->isParked();
}

NewSampleReceivedEventsGenerator& ContextServer::generator()
{
    if (!m_generator)
        m_generator = std::make_unique<NewSampleReceivedEventsGenerator>(this);
    return *m_generator;
}

// Starts the generator for a node that has begun to stream. It takes the generator lock alone and
// does not read m_nodes, so it can be called while another function holds the list lock.
void ContextServer::nodeStartedStreaming()
{
    Utils::Threading::AutoLock lock(m_generatorLock);
    if (!m_disposed && m_nodesStarted && isRunning())
        generator().start();
}

void ContextServer::stopGenerator()
{
    Utils::Threading::AutoLock lock(m_generatorLock);
    if (m_generator)
        m_generator->stop();
}

std::vector<Utils::SmartPtr<NodeServer>>::iterator ContextServer::findNode(const NodeServer* node)
{
    return std::find_if(m_nodes.begin(), m_nodes.end(),
                        [node](const auto& held) { return held.get() == node; });
}

bool ContextServer::anyNodeStreaming()
{
    return std::any_of(m_nodes.begin(), m_nodes.end(),
                       [this](const auto& node) { return node->isStreamingFor(this); });
}

// Brings the generator in line with the state: going while the context runs and a node streams for
// it, stopped otherwise. The caller holds m_nodeListLock, as m_nodes is read here, so the order is
// list lock first, generator lock second. Taking them the other way round could deadlock.
void ContextServer::adjustGenerator()
{
    Utils::Threading::AutoLock lock(m_generatorLock);
    if (isRunning() && anyNodeStreaming()) {
        if (!m_disposed)
            generator().start();
    } else if (m_generator) {
        m_generator->stop();
    }
}

void ContextServer::unregisterAllNodes()
{
    std::vector<Utils::SmartPtr<NodeServer>> nodes;
    {
        Utils::Threading::AutoLock lock(m_nodeListLock);
        // Emptying the list in one swap lets the nodes be stopped without the list lock, and a
        // second call finds nothing left to do.
        nodes.swap(m_nodes);
    }
    std::vector<Utils::SmartPtr<DeviceServer>> devices;
    for (Utils::SmartPtr<NodeServer>& listed : nodes) {
        // The list's reference, given back before the next node's turn.
        const Utils::SmartPtr<NodeServer> held = std::move(listed);
        NodeServer* node = held.get();
        try {
            node->stopStreaming(this);
        } catch (const Exception& failure) {
            logError("Failed to unregister nodes: %", failure.getMessage());
        }
        DeviceServer* device = node->getDeviceServer();
        if (device && std::none_of(devices.begin(), devices.end(),
                                   [device](const auto& known) { return known.get() == device; }))
            devices.push_back(holdReference(device));
        node->unregisterContext(this);
    }
    // The sync waits until all nodes have left, so a device with several nodes is updated once,
    // for its final state.
    for (const auto& device : devices) {
        try {
            device->updateVideoSync();
        } catch (const IOException& failure) {
            logError("Failed to unregister nodes: %", failure.getMessage());
        }
    }
}

// Takes the context out of use once; later calls return at once. Order matters: the flag stops new
// generator starts, the generator ends before the nodes it serves are let go, and the device
// manager is left last because the steps before still deal with its nodes and devices.
void ContextServer::dispose()
{
    if (m_disposed.exchange(true))
        return;
    invalidate();
    ContextImpl::setRunning(false);
    std::unique_ptr<NewSampleReceivedEventsGenerator> generator;
    {
        // The flag was set before this lock is taken, so a concurrent nodeStartedStreaming either
        // started the generator that is moved out here or sees the flag and creates no new one.
        Utils::Threading::AutoLock lock(m_generatorLock);
        generator = std::move(m_generator);
    }
    // Its thread finishes its pass and is joined with no lock of the context held: the pass may wait for a
    // handler that changes a node's configuration, whose restart of the node's streams takes the generator
    // lock (nodeStartedStreaming).
    generator.reset();
    DeviceManager* manager = m_deviceManager;
    if (manager) {
        manager->lock();
        try {
            manager->unregisterContext(this);
            unregisterAllNodes();
        } catch (...) {
            manager->unlock();
            throw;
        }
        manager->unlock();
    } else {
        unregisterAllNodes();
    }
    std::vector<DeviceServer*> devices;
    {
        Utils::Threading::AutoLock lock(m_deviceListLock);
        // Swapped out so that the devices are released without the list lock. Each pointer's
        // reference is given back at the end of its turn in the loop.
        devices.swap(m_controlledDevices);
    }
    for (DeviceServer* device : devices) {
        Utils::SmartPtr<DeviceServer> held(device); // the list's reference
        try {
            device->releaseControl(this);
        } catch (const ArgumentException&) {
            // the device already ended the control itself
        }
    }
    if (manager)
        detachFromDeviceManager();
    m_nodesStarted = false;
}

// Needs an attached manager, which dispose checks beforehand. It clears what devices and nodes
// still keep under this context's pointer, so no entry outlives the context. The manager's
// reference is released last, as the loop still uses the manager.
void ContextServer::detachFromDeviceManager()
{
    DeviceManager* manager = m_deviceManager.exchange(nullptr);
    for (const auto& device : manager->getDevices(false)) {
        device->forgetControlRefusals(this);
        for (const auto& node : device->getNodeServers())
            node->removeContextSettings(this);
    }
    DeviceManager::release();
}

} // namespace Kestravion::Core
