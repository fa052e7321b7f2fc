// The process's link between the main window and tree and the context holder.
#include "app/SessionBridge.h"

#include "app/BufferData.h"
#include "app/BufferSubWindow.h"
#include "app/DeviceData.h"
#include "app/KestravionSession.h"
#include "app/KestravionViewer.h"
#include "app/NodeData.h"
#include "app/Popups.h"
#include "panels/DeviceTreeView.h"

#include <Kestravion/Exception.h>
#include <Kestravion/Interface.h>
#include <Kestravion/Property.h>

#include <algorithm>

SessionBridge& SessionBridge::instance()
{
    static SessionBridge bridge;
    return bridge;
}

unsigned int SessionBridge::getDeviceCount()
{
    return static_cast<unsigned int>(m_devices.size());
}

DeviceData* SessionBridge::getDevice(int row)
{
    return m_devices[static_cast<std::size_t>(row)];
}

void SessionBridge::appendDevice(DeviceData* device)
{
    device->listIndex = static_cast<int>(m_devices.size());
    m_devices.push_back(device);
}

void SessionBridge::appendNode(NodeData* node)
{
    node->deviceData->nodes.push_back(node);
}

void SessionBridge::removeDevice(DeviceData* device)
{
    const auto found = std::find(m_devices.begin(), m_devices.end(), device);
    if (found == m_devices.end())
        return;
    for (auto later = m_devices.erase(found); later != m_devices.end(); ++later)
        --(*later)->listIndex;
    device->unref();
}

void SessionBridge::removeNode(NodeData* node)
{
    for (BufferData* buffer : node->buffers) {
        if (BufferSubWindow* window = buffer->subWindow) {
            removeBuffer(buffer);
            window->detachBuffer();
            buffer->subWindow = nullptr;
            if (KestravionViewer* mainWindow = getMainWindow())
                mainWindow->removeSubWindow(window);
        }
    }
    for (auto entry = m_enableUseCounts.begin(); entry != m_enableUseCounts.end();)
        entry = entry->first.first == node ? m_enableUseCounts.erase(entry) : std::next(entry);
    DeviceData* device = node->deviceData;
    if (device) {
        auto& nodes = device->nodes;
        const auto found = std::find(nodes.begin(), nodes.end(), node);
        if (found != nodes.end())
            for (auto later = nodes.erase(found); later != nodes.end(); ++later)
                --(*later)->listIndex;
    }
    node->deviceData = nullptr;
    node->unref();
}

void SessionBridge::registerNode(NodeData*, bool)
{}

void SessionBridge::requestNodeControl(NodeData*, bool)
{}

void SessionBridge::registerDevice(DeviceData*, bool)
{}

void SessionBridge::requestDeviceControl(DeviceData*, bool)
{}

void SessionBridge::updateNodeBufferWindows(NodeData*)
{}

void SessionBridge::setSelectedItem(DeviceNodeBufferData* item)
{
    m_selectedItem = item;
}

KestravionViewer* SessionBridge::getMainWindow()
{
    return KestravionSession::exists() ? KestravionSession::instance()->getMainWindow() : nullptr;
}

void SessionBridge::showNothing()
{}

void SessionBridge::showNode(NodeData*)
{}

void SessionBridge::showDevice(DeviceData*)
{}

void SessionBridge::addBuffer(BufferData* buffer)
{
    ++buffer->nodeData->subscriberCount;
    m_displayedBuffers.push_back(buffer);
}

void SessionBridge::removeBuffer(BufferData* buffer)
{
    if (buffer->nodeData)
        --buffer->nodeData->subscriberCount;
    const auto found = std::find(m_displayedBuffers.begin(), m_displayedBuffers.end(), buffer);
    if (found != m_displayedBuffers.end())
        m_displayedBuffers.erase(found);
}

void SessionBridge::acquireEnableProperty(NodeData* node, const QString& name)
{
    ++m_enableUseCounts[{node, name}];
}

int SessionBridge::releaseEnableProperty(NodeData* node, const QString& name)
{
    return --m_enableUseCounts[{node, name}];
}

bool SessionBridge::setNodeBoolProperty(NodeData* node, const QString& name, bool value)
{
    try {
        Kestravion::Property<bool>::setValue(Kestravion::Interface(node->node),
                                             name.toLocal8Bit().constData(), value);
    } catch (const Kestravion::Exception& exception) {
        showWarningPopup(QString("Could not set property %1: %2").arg(name, exception.what()));
        return false;
    }
    node->hasSamples = false;
    if (KestravionViewer* window = getMainWindow())
        window->updateExportActions();
    return true;
}

void SessionBridge::notifyTreeDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (m_treeView && topLeft.isValid())
        m_treeView->dataChanged(topLeft, bottomRight);
}

void SessionBridge::setDeviceTreeView(DeviceTreeView* view)
{
    m_treeView = view;
}

void SessionBridge::pauseStreaming()
{
    m_frozen = true;
}

bool SessionBridge::isFrozen()
{
    return m_frozen;
}

void SessionBridge::promptApplyChanges()
{}
