// Core::ContextServer: the core side of one context: its registered nodes, their start and stop, control
// of nodes and devices, its event queue, its dispatch thread and the sample dispatch.
#pragma once

#include "core/context/EventQueue.h"
#include "foundation/counting/SmartPtr.h"
#include "foundation/threads/Condition.h"
#include "foundation/threads/Mutex.h"
#include "ipc/Connection.h"
#include "remote/ContextImpl.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace Kestravion::Utils {
class UniqueInstance;
} // namespace Kestravion::Utils

namespace Kestravion::Core {

class DeviceManager;
class DeviceServer;
class NewSampleReceivedEventsGenerator;
class NodeServer;

// The standalone context of a process that runs the cameras itself, or one context per client connection
// in the server. It keeps its registered nodes (one reference each, in ascending node number) and the
// devices it controls, owns its event queue (into which the streamers of its nodes post) and its generator
// thread, which runs dispatchSamples and has the nodes deliver.
//
// Threads: public calls come from the application's threads (standalone) or the connection's request
// thread; the generator thread reads the node list and dispatches; the task threads of startNodes and
// stopNodes start and stop nodes; a node that starts streaming for the context tells it on the starting
// thread (nodeStartedStreaming). Lock order: the node-list lock, then a node's device and node locks, then
// the generator lock, then a node's data-buffer lock (the generator's state is decided under the generator
// lock from whether each node streams); the generator lock is never held while the generator's thread is
// joined. The device-list lock is held while the list is read or changed, never across the wait of a control
// request (the device manager's thread takes it when a controlled device goes). The node-list lock is held
// only while the list is read or changed and while a node registers or unregisters the context, never during
// a dispatch. Raising threads send notifications; m_acknowledgementLock lets one of them at a time wait on
// the client's channel.
class ContextServer : public virtual ContextImpl
{
public:
    // How long one dispatch waits for a new sample.
    static constexpr int notificationTimeout = 500;
    // How long a raiser waits for the client's acknowledgement of a synchronous notification.
    static constexpr int acknowledgementTimeout = 5000;

    // standalone: the process's own context, which tries to take the machine-wide single-instance lock and
    // sets up the shared-memory manager as the creating side. Otherwise the process (the server) has done
    // both already; such a context without a connection has nobody to notify (tests).
    explicit ContextServer(bool standalone = false);
    // The context of one client connection, which must outlive it or be detached from it first; a
    // destructor that still finds it attached marks it closed.
    explicit ContextServer(IPC::Connection& connection);
    ~ContextServer() override;

    // The context server behind the caller of an operation; null for none. A caller that is a context of
    // another kind raises InvalidOperationException "the calling context is not a context of this process".
    static ContextServer* fromCaller(ContextImpl* caller);

    // The Context operations. The caller is converted first (fromCaller) and otherwise only vouches for the
    // call: each acts on this context, through the forms below that take the core's own classes. A node or
    // device object of another kind than this process's servers is refused with ArgumentException under its
    // parameter name ("node", "device"); a null one with the forms' "is unset".
    void registerNode(ContextImpl* caller, NodeImpl* node) override;
    void unregisterNode(ContextImpl* caller, NodeImpl* node) override;
    void startNodes(ContextImpl* caller) override;
    void stopNodes(ContextImpl* caller) override;
    void requestControl(ContextImpl* caller, DeviceImpl* device) override;
    void requestControl(ContextImpl* caller, DeviceImpl* device, std::int32_t timeoutMs) override;
    void requestControl(ContextImpl* caller, NodeImpl* node) override;
    void requestControl(ContextImpl* caller, NodeImpl* node, std::int32_t timeoutMs) override;
    void releaseControl(ContextImpl* caller, DeviceImpl* device) override;
    void releaseControl(ContextImpl* caller, NodeImpl* node) override;
    Version getServerVersion(ContextImpl* caller) override;
    std::vector<Utils::SmartPtr<NodeImpl>> getRegisteredNodes(ContextImpl* caller) override;
    std::vector<Utils::SmartPtr<DeviceImpl>> getDevices(ContextImpl* caller) override;

    // One more reference, or none when the context is already on its way out (its count has reached 0 and
    // its destruction runs on some thread): for a thread that reaches the context through a list that holds
    // no reference, whose entry the destruction takes away only later. Reads nothing the destruction
    // changes, so any thread may ask while the context's memory is there.
    Utils::SmartPtr<ContextServer> tryHold();

    // Whether the context holds no single-instance lock or obtained the one it tried.
    bool ownsInstanceLock() const;
    // Takes the device manager (made on first use) and registers with it, so that device arrivals and
    // removals reach this context; makes the generator, idle. Once; the manager's failure passes on.
    void attachToDeviceManager();
    // The devices of the attached device manager, in order of arrival, one reference each; the first call
    // of the process waits for the first enumeration. InvalidOperationException when not attached.
    virtual std::vector<Utils::SmartPtr<DeviceServer>> getDevices();
    // Takes over one reference of the process logger, given back by the destructor (the standalone
    // context's start-up took it).
    void adoptLoggerReference();

    // Node registration. Failures: ArgumentException ("node") "node is unset", "node is of type
    // UnsupportedNode", "node is already registered", "node is not registered"; a node that cannot start
    // streaming while the nodes are started is left unregistered with StreamingException or
    // ConfigurationException.
    virtual void registerNode(NodeServer* node);
    virtual void unregisterNode(NodeServer* node);
    // In ascending node number, one reference each.
    virtual std::vector<Utils::SmartPtr<NodeServer>> getRegisteredNodes() const;

    // Starts the registered nodes' streaming for this context, audio nodes first, each phase's nodes in
    // parallel. When a node of a phase fails, every task of the phase is ended first and then each node of
    // the phase is stopped again: no node of a failed phase is left streaming. Nodes of a finished audio
    // phase stay started.
    virtual void startNodes();
    // Stops the generator, then every node in parallel; throws StreamingException with the last failure's
    // message. The nodes count as stopped from the start, so that a node restarting its streams meanwhile
    // does not start the generator again. The generator goes first, so that no new pass takes the stopping
    // nodes' data-buffer locks, which their stops need.
    virtual void stopNodes();
    bool areNodesStarted() const { return m_nodesStarted.load(); }
    // Told by a node that has just started streaming for this context, with the node's locks held: a start
    // the context asked for, or the node's own restart or resume of its streams (a change of its
    // configuration, a system resume), which may come after the context's loop started and found no node
    // streaming. Starts the generator when the context runs with its nodes started. Takes only the
    // generator lock.
    void nodeStartedStreaming();

    // Node control; -1 waits without limit, any other negative time-out is ArgumentException ("timeout").
    // With a device manager attached, nodes and devices it no longer has are refused ("node is removed",
    // "device is removed").
    virtual void requestControl(NodeServer* node, int timeoutMs = -1);
    virtual void releaseControl(NodeServer* node);
    // Device control: the device and each of its nodes. A device whose control a request of this context
    // still waits for counts as controlled ("device is already controlled"); one that is disposed just as
    // control comes is "device is removed".
    virtual void requestControl(DeviceServer* device, int timeoutMs = -1);
    virtual void releaseControl(DeviceServer* device);
    // For a device server that ends this context's control by itself. lock: take the device-list lock.
    virtual void removeControlledDevice(DeviceServer* device, bool lock);

    // Lets go of the client's connection for good, once the notifications and acknowledgements under way
    // on it have returned (the owner shuts the connection down first, so they return at once): the context
    // reaches it no more, however long its other holders keep it. The owner calls it before it frees the
    // connection. Later notifications are dropped.
    void detachConnection();

    // Send one notification on the client's channel, and take the client's acknowledgement of it; nothing
    // without a connection or once the context is invalid. Neither throws: a failed transfer is logged at
    // ERROR and invalidates the context. The wait ends after acknowledgementTimeout: the event is then
    // skipped for this context (WARNING) and the acknowledgement owed, taken first by the next wait, since
    // the client acknowledges in order and its acknowledgements carry no id.
    void sendNotification(const Utils::ByteArray& payload) override;
    void waitAcknowledgement() override;
    void setRunning(bool running) override;
    // The standalone flag the context was made with.
    bool isStandalone() const override;
    // 1.9.0.5 for a context of a client connection; InvalidOperationException "current context is a
    // standalone context" otherwise.
    virtual Version getServerVersion() const;

    virtual EventQueue* getEventQueue() const;

    // One dispatch of the generator thread: claims the newest sample of every registered node that has one
    // (waiting up to notificationTimeout for the first) and has each node's data processor convert it for
    // this context. TimeoutException when no sample came. The nodes are selected (each one's data-buffer
    // lock held) while the dispatch takes its events, claims and converts; it waits with none selected.
    void dispatchSamples();

    // Stops, unregisters and releases everything; later calls return. The destructor runs it when needed.
    void dispose();

    // Whether the generator exists and is active (tests and the event loop).
    bool isGeneratorActive();
    // Whether the generator exists and has finished its last pass, waiting for a start (tests).
    bool isGeneratorParked();

protected:
    // The dispatch's wait for the next event of its queue, on the generator thread: null once timeoutMs
    // passed without one. Tests hold a dispatch in its wait through it.
    virtual std::unique_ptr<CoreEvent> awaitEvent(int timeoutMs);

private:
    // The generator, made on first need. The caller holds m_generatorLock.
    NewSampleReceivedEventsGenerator& generator() KESTRAVION_REQUIRES(m_generatorLock);
    void stopGenerator();
    // Starts the generator when the context runs and a node streams for it, stops it otherwise; decided
    // under the generator lock, so that a node that starts streaming meanwhile either is seen streaming
    // here or sees the running flag this call acts on.
    void adjustGenerator() KESTRAVION_REQUIRES(m_nodeListLock);
    bool anyNodeStreaming() KESTRAVION_REQUIRES(m_nodeListLock);
    // The node's entry in m_nodes, or its end.
    std::vector<Utils::SmartPtr<NodeServer>>::iterator findNode(const NodeServer* node)
            KESTRAVION_REQUIRES(m_nodeListLock);
    // Starts (or stops) the given nodes for this context in parallel; on a failure of a start every node
    // is stopped again. Rethrows the failure in the public form the context's callers expect.
    void runStartPhase(const std::vector<Utils::SmartPtr<NodeServer>>& nodes);
    // Stops the nodes again for this context; failures are logged.
    void rollBack(const std::vector<Utils::SmartPtr<NodeServer>>& nodes);
    void unregisterAllNodes();

    const std::unique_ptr<EventQueue> m_eventQueue;
    std::atomic<bool> m_nodesStarted{false};

    mutable Utils::Threading::Mutex m_nodeListLock;
    std::vector<Utils::SmartPtr<NodeServer>> m_nodes KESTRAVION_GUARDED_BY(m_nodeListLock);

    Utils::Threading::Mutex m_deviceListLock;
    std::vector<DeviceServer*> m_controlledDevices KESTRAVION_GUARDED_BY(m_deviceListLock);
    // Devices whose control a request of this context waits for; no reference.
    std::vector<DeviceServer*> m_requestedDevices KESTRAVION_GUARDED_BY(m_deviceListLock);

    Utils::Threading::Mutex m_generatorLock;
    std::unique_ptr<NewSampleReceivedEventsGenerator> m_generator KESTRAVION_GUARDED_BY(m_generatorLock);

    // registerNode and unregisterNode before the change is raised.
    void insertNode(NodeServer* node) KESTRAVION_EXCLUDES(m_nodeListLock);
    void removeNode(NodeServer* node) KESTRAVION_EXCLUDES(m_nodeListLock);
    // For a node that registers while the nodes are started: its stream for this context and the video sync
    // of its device. On any failure the node stops and leaves the context again, and the failure passes on:
    // a configuration failure as ConfigurationException, a streaming or I/O one, or a failed video sync,
    // as StreamingException, any other unchanged.
    void startStreamingOrLeave(NodeServer* node);
    // Runs one transfer on the client's channel; a failure is logged (but for a woken receive) and ends the
    // talk with the client.
    void transfer(const std::function<void()>& step);
    // Logs a failed transfer on the client's channel and stops talking to the client.
    void connectionFailed(const char* format, const std::string& text);
    // Raises the change of "registeredNodes" to this context, without waiting.
    void registeredNodesChanged();

    // Refuses a node or device the attached device manager no longer has.
    void checkKnown(NodeServer* node);
    void checkKnown(DeviceServer* device);
    // The refusals of a node that no context can control: unset, unsupported or no longer known.
    void checkControllable(NodeServer* node);
    // dispose's steps with a device manager attached: leave it and drop the nodes' settings of this context.
    void detachFromDeviceManager();

    // Runs step on the client's connection unless none is attached; false when none is. The connection
    // cannot be detached while a step runs on it.
    bool withConnection(const std::function<void(IPC::Connection&)>& step);

    // The client's connection (not owned) until it is detached, and the transfers running on it.
    Utils::Threading::Mutex m_connectionLock;
    Utils::Threading::Condition m_connectionIdle{&m_connectionLock};
    IPC::Connection* m_connection KESTRAVION_GUARDED_BY(m_connectionLock) = nullptr;
    int m_connectionUsers KESTRAVION_GUARDED_BY(m_connectionLock) = 0;
    // A context of a client connection, attached or detached.
    const bool m_forClient = false;
    // One reference while attached; set by the creating thread before the context is shared, cleared by
    // dispose.
    std::atomic<DeviceManager*> m_deviceManager{nullptr};
    Utils::Threading::Mutex m_acknowledgementLock;
    // Acknowledgements of notifications whose wait ended at its deadline, still to come.
    int m_owedAcknowledgements KESTRAVION_GUARDED_BY(m_acknowledgementLock) = 0;

    std::unique_ptr<Utils::UniqueInstance> m_instanceLock; // standalone only
    const bool m_standalone;
    std::atomic<bool> m_holdsLoggerReference{false};
    std::atomic<bool> m_disposed{false};
    // The counted base, found once while the context is built: reaching a virtual base later reads the
    // object's vtable pointer, which a destruction rewrites.
    Utils::Refcounted* const m_counted;
};

} // namespace Kestravion::Core
