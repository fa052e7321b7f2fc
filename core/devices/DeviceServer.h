// Kestravion::Core::DeviceServer as far as its node servers reach it: the device lock, the node list and
// the pause of the other nodes' periodic work.
#pragma once

#include "foundation/RecursiveMutex.h"

#include <vector>

namespace Kestravion::Core {

class NodeServer;

// One a camera; owns its node servers' places in the node list (not the nodes).
class DeviceServer
{
public:
    DeviceServer();
    virtual ~DeviceServer();
    DeviceServer(const DeviceServer&) = delete;
    DeviceServer& operator=(const DeviceServer&) = delete;

    void lockDevice() KESTRAVION_ACQUIRE(m_deviceLock);
    void unlockDevice() KESTRAVION_RELEASE(m_deviceLock);

    void addNode(NodeServer* node);
    void removeNode(NodeServer* node);
    std::vector<NodeServer*> getNodes() const;

    // suspendPeriodicOperations, or resumePeriodicOperations, on every node of the camera but node.
    void pauseOtherNodes(NodeServer* node);
    void resumeOtherNodes(NodeServer* node);
    // Re-evaluates the depth and colour streams' synchronisation after a colour node stopped.
    virtual void updateVideoSync();
    virtual void setVersions(int tofControllerVersion, int usbBackendVersion);

private:
    mutable Utils::Threading::RecursiveMutex m_deviceLock;
    std::vector<NodeServer*> m_nodes KESTRAVION_GUARDED_BY(m_deviceLock);
};

} // namespace Kestravion::Core
