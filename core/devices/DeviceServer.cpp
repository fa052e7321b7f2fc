// Core::DeviceServer: node list, device lock, the pause of the other nodes and device control.
#include "core/devices/DeviceServer.h"

#include "core/context/ContextServer.h"
#include "core/nodes/NodeServer.h"

#include <algorithm>

namespace Kestravion::Core {

namespace {

constexpr std::int32_t deviceSourceKind = 1;

} // namespace

DeviceServer::DeviceServer()
    : CoreEvent::Source(deviceSourceKind)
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
    dispose();
}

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
    node->decref();
}

bool DeviceServer::hasNodes() const
{
    Utils::Threading::AutoLock lock(m_nodeListLock);
    return !m_nodes.empty();
}

bool DeviceServer::containsNode(NodeServer* node) const
{
    Utils::Threading::AutoLock lock(m_nodeListLock);
    return std::find(m_nodes.begin(), m_nodes.end(), node) != m_nodes.end();
}

std::vector<Utils::SmartPtr<NodeServer>> DeviceServer::getNodeServers() const
{
    Utils::Threading::AutoLock lock(m_nodeListLock);
    std::vector<Utils::SmartPtr<NodeServer>> nodes;
    for (NodeServer* node : m_nodes) {
        node->incref();
        nodes.emplace_back(node);
    }
    return nodes;
}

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

void DeviceServer::requestControl(ContextServer* context, int timeoutMs)
{
    if (!context)
        return;
    m_control.request(context, timeoutMs, [this] { return m_disposing.load(); });
    for (const auto& node : getNodeServers()) {
        if (node->getNodeType() == NodeServer::unsupportedNodeType)
            continue;
        try {
            node->requestControl(context, timeoutMs);
        } catch (const ArgumentException&) {
            // the context already controls that node, or the node is on its way out
        } catch (const TimeoutException&) {
            releaseControl(context);
            throw PTimeoutException::create();
        }
    }
}

void DeviceServer::releaseNodesOf(ContextServer* context)
{
    for (const auto& node : getNodeServers()) {
        if (node->getNodeType() == NodeServer::unsupportedNodeType)
            continue;
        try {
            node->releaseControl(context);
        } catch (const ArgumentException&) {
            // the node was not controlled by the context
        }
    }
}

void DeviceServer::releaseControl(ContextServer* context)
{
    if (!m_control.release(context))
        throw PArgumentException::create("device", "context does not have control over the device");
    // The controller is cleared first, so the nodes accept the release of their control.
    releaseNodesOf(context);
}

// The context is being destroyed: nothing may call into it any more, so its control ends here and on
// each node without touching its weak references.
void DeviceServer::releaseControlOfContext(Utils::Refcounted*, ContextServer* context)
{
    if (!m_control.forget(context))
        return;
    for (const auto& node : getNodeServers())
        node->onControllingContextDestroyed(context);
}

ContextServer* DeviceServer::getController() const
{
    return m_control.holder();
}

void DeviceServer::updateVideoSync()
{}

void DeviceServer::setVersions(int tofControllerVersion, int usbBackendVersion)
{
    m_tofControllerVersion = tofControllerVersion;
    m_usbBackendVersion = usbBackendVersion;
}

void DeviceServer::dispose()
{
    if (m_disposing.exchange(true))
        return;
    m_control.wakeAll();
    if (ContextServer* controller = m_control.releaseAny()) {
        try {
            controller->removeControlledDevice(this, true);
            decref(); // the reference the context's list held
        } catch (const ArgumentException&) {
            // the context's list did not hold the device
        }
        releaseNodesOf(controller);
    }
    std::vector<NodeServer*> nodes;
    {
        Utils::Threading::AutoLock lock(m_nodeListLock);
        nodes.swap(m_nodes);
    }
    for (NodeServer* node : nodes) {
        node->close();
        node->decref();
    }
}

} // namespace Kestravion::Core
