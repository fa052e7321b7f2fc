// Core::ContextServer: the core side of one context: its registered nodes, their start and stop, control
// of nodes and devices, its event queue, its dispatch thread and the sample dispatch.
#pragma once

#include "core/context/EventQueue.h"
#include "foundation/Mutex.h"
#include "foundation/SmartPtr.h"
#include "remote/ContextImpl.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Kestravion::Utils {
class UniqueInstance;
} // namespace Kestravion::Utils

namespace Kestravion::Core {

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
// stopNodes start and stop nodes. Lock order: node-list lock before the generator lock; the device-list lock
// is held across a device's control request. The node-list lock is held only while the list is read or
// changed and while a node registers or unregisters the context, never during a dispatch.
class ContextServer : public virtual ContextImpl
{
public:
    // How long one dispatch waits for a new sample.
    static constexpr int notificationTimeout = 500;

    // standalone: the process's own context, which tries to take the machine-wide single-instance lock and
    // sets up the shared-memory manager as the creating side. Otherwise the process (the server) has done
    // both already.
    explicit ContextServer(bool standalone = false);
    ~ContextServer() override;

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
    // Stops every node in parallel; throws StreamingException with the last failure's message.
    virtual void stopNodes();
    bool areNodesStarted() const { return m_nodesStarted.load(); }

    // Node control; -1 waits without limit, any other negative time-out is ArgumentException ("timeout").
    virtual void requestControl(NodeServer* node, int timeoutMs = -1);
    virtual void releaseControl(NodeServer* node);
    // Device control: the device and each of its nodes.
    virtual void requestControl(DeviceServer* device, int timeoutMs = -1);
    virtual void releaseControl(DeviceServer* device);
    // For a device server that ends this context's control by itself. lock: take the device-list lock.
    virtual void removeControlledDevice(DeviceServer* device, bool lock);

    // A context without a client connection has nobody to notify.
    void sendNotification(const Utils::ByteArray& payload) override;
    void setRunning(bool running) override;

    virtual EventQueue* getEventQueue() const;

    // One dispatch of the generator thread: claims the newest sample of every registered node that has one
    // (waiting up to notificationTimeout for the first) and has each node's data processor convert it for
    // this context. TimeoutException when no sample came.
    void dispatchSamples();

    // Stops, unregisters and releases everything; later calls return. The destructor runs it when needed.
    void dispose();

    // Whether the generator exists and is active (tests and the event loop).
    bool isGeneratorActive();

private:
    // The generator, made on first need. The caller holds m_generatorLock.
    NewSampleReceivedEventsGenerator& generator() KESTRAVION_REQUIRES(m_generatorLock);
    void startGenerator();
    void stopGenerator();
    // Starts the generator when the context runs and a node streams for it, stops it otherwise.
    void adjustGenerator() KESTRAVION_REQUIRES(m_nodeListLock);
    bool anyNodeStreaming() KESTRAVION_REQUIRES(m_nodeListLock);
    // Starts (or stops) the given nodes for this context in parallel; on a failure of a start every node
    // is stopped again. Rethrows the failure in the public form the context's callers expect.
    void runStartPhase(const std::vector<Utils::SmartPtr<NodeServer>>& nodes);
    // Stops the nodes again for this context; failures are logged.
    void rollBack(const std::vector<Utils::SmartPtr<NodeServer>>& nodes);
    void unregisterAllNodes();

    const std::unique_ptr<EventQueue> m_eventQueue;
    std::atomic<bool> m_nodesStarted{false};

    mutable Utils::Threading::Mutex m_nodeListLock;
    std::vector<NodeServer*> m_nodes KESTRAVION_GUARDED_BY(m_nodeListLock); // one reference each

    Utils::Threading::Mutex m_deviceListLock;
    std::vector<DeviceServer*> m_controlledDevices KESTRAVION_GUARDED_BY(m_deviceListLock);

    Utils::Threading::Mutex m_generatorLock;
    std::unique_ptr<NewSampleReceivedEventsGenerator> m_generator KESTRAVION_GUARDED_BY(m_generatorLock);

    std::unique_ptr<Utils::UniqueInstance> m_instanceLock; // standalone only
    const bool m_standalone;
    std::atomic<bool> m_disposed{false};
};

} // namespace Kestravion::Core
