// Core::DeviceServer as far as the sample road runs through it: the camera's device lock, its node list,
// the pause of the other nodes' periodic work, and control of the whole camera by one context.
#pragma once

#include "core/context/ControlGate.h"
#include "foundation/Mutex.h"
#include "foundation/RecursiveMutex.h"
#include "plugin-framework/CoreEvent.h"
#include "remote/DeviceImpl.h"

#include <atomic>
#include <vector>

namespace Kestravion::Core {

class ContextServer;
class NodeServer;

// One per camera. It holds one reference on each of its node servers. A node server may have no device
// server at all; it then skips every device step.
//
// Threads: node servers take the device lock (before their own node lock) around the start and stop of
// streaming; contexts request and release control on their threads; the device manager's thread adds and
// removes nodes and disposes the device. The node-list lock is held only while the list is read or changed.
class DeviceServer : public CoreEvent::Source, public virtual DeviceImpl
{
public:
    DeviceServer();
    ~DeviceServer() override;
    DeviceServer(const DeviceServer&) = delete;
    DeviceServer& operator=(const DeviceServer&) = delete;

    // Taken by each node server of the camera before its own node lock.
    void lockDevice() KESTRAVION_ACQUIRE(m_deviceLock);
    void unlockDevice() KESTRAVION_RELEASE(m_deviceLock);

    // The list takes one reference on an added node; removal gives it back.
    void addNode(NodeServer* node);
    void removeNode(NodeServer* node);
    bool hasNodes() const;
    bool containsNode(NodeServer* node) const;
    // One reference each, in the order the nodes were added.
    std::vector<Utils::SmartPtr<NodeServer>> getNodeServers() const;

    // suspendPeriodicOperations, or resumePeriodicOperations, on every node of the camera but node.
    void pauseOtherNodes(NodeServer* node);
    void resumeOtherNodes(NodeServer* node);

    // Control of the camera and of each of its nodes but unsupported ones. -1 waits without limit; a
    // node's own control request that times out undoes the device's and fails with TimeoutException.
    void requestControl(ContextServer* context, int timeoutMs);
    void releaseControl(ContextServer* context);
    // The weak-reference target: the controlling context is being destroyed.
    void releaseControlOfContext(Utils::Refcounted* dying, ContextServer* context);
    ContextServer* getController() const;

    // Re-evaluates the synchronisation of depth and colour streams. Nothing to do until the camera's
    // descriptor says it synchronises them.
    virtual void updateVideoSync();
    virtual void setVersions(int tofControllerVersion, int usbBackendVersion);

    // Ends control and drops every node; later calls return.
    void dispose();
    bool isDisposed() const { return m_disposing.load(); }

private:
    void releaseNodesOf(ContextServer* context);

    mutable Utils::Threading::RecursiveMutex m_deviceLock;
    mutable Utils::Threading::Mutex m_nodeListLock;
    std::vector<NodeServer*> m_nodes KESTRAVION_GUARDED_BY(m_nodeListLock); // one reference each
    ControlGate<ContextServer> m_control;
    std::atomic<bool> m_disposing{false};
    std::atomic<int> m_tofControllerVersion{0};
    std::atomic<int> m_usbBackendVersion{0};
};

} // namespace Kestravion::Core
