// The device server.
#include "core/devices/DeviceServer.h"

#include "core/nodes/NodeServer.h"

#include <algorithm>

namespace Kestravion::Core {

using Utils::Threading::RecursiveAutoLock;

DeviceServer::DeviceServer() = default;

DeviceServer::~DeviceServer() = default;

void DeviceServer::lockDevice()
{
    m_deviceLock.acquire();
}

void DeviceServer::unlockDevice()
{
    m_deviceLock.release();
}

void DeviceServer::addNode(NodeServer* node)
{
    RecursiveAutoLock lock(m_deviceLock);
    m_nodes.push_back(node);
}

void DeviceServer::removeNode(NodeServer* node)
{
    RecursiveAutoLock lock(m_deviceLock);
    m_nodes.erase(std::remove(m_nodes.begin(), m_nodes.end(), node), m_nodes.end());
}

std::vector<NodeServer*> DeviceServer::getNodes() const
{
    RecursiveAutoLock lock(m_deviceLock);
    return m_nodes;
}

void DeviceServer::pauseOtherNodes(NodeServer* node)
{
    for (NodeServer* other : getNodes()) {
        if (other != node)
            other->suspendPeriodicOperations();
    }
}

void DeviceServer::resumeOtherNodes(NodeServer* node)
{
    for (NodeServer* other : getNodes()) {
        if (other != node)
            other->resumePeriodicOperations();
    }
}

void DeviceServer::updateVideoSync()
{}

void DeviceServer::setVersions(int, int)
{}

} // namespace Kestravion::Core
