// The process's link between the main window and tree and the context holder's lists, requests, streaming
// state and info panel: the one place where the window's needs meet the holder's operations.
#pragma once

#include "app/MainWindowSession.h"

#include <QString>

#include <map>
#include <utility>
#include <vector>

// Main thread only, like the window. Until the context holder keeps the item lists and runs the register,
// control and streaming requests, and until the info panel shows pages, the bridge keeps the lists itself,
// holds the Frozen mark and answers the requests and pages with nothing; each operation becomes a call to
// the holder or the panel of the same name.
class SessionBridge : public MainWindowSession
{
public:
    static SessionBridge& instance();

    unsigned int getDeviceCount() override;
    DeviceData* getDevice(int row) override;
    void appendDevice(DeviceData* device) override;
    void appendNode(NodeData* node) override;
    void removeDevice(DeviceData* device) override;
    void removeNode(NodeData* node) override;

    void registerNode(NodeData* node, bool doRegister) override;
    void requestNodeControl(NodeData* node, bool request) override;
    void registerDevice(DeviceData* device, bool doRegister) override;
    void requestDeviceControl(DeviceData* device, bool request) override;
    void updateNodeBufferWindows(NodeData* node) override;
    void setSelectedItem(DeviceNodeBufferData* item) override;
    KestravionViewer* getMainWindow() override;

    void showNothing() override;
    void showNode(NodeData* node) override;
    void showDevice(DeviceData* device) override;

    void addBuffer(BufferData* buffer) override;
    void removeBuffer(BufferData* buffer) override;
    void acquireEnableProperty(NodeData* node, const QString& name) override;
    int releaseEnableProperty(NodeData* node, const QString& name) override;
    bool setNodeBoolProperty(NodeData* node, const QString& name, bool value) override;
    void notifyTreeDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) override;
    // The buffers that have a sub-window, in the order they opened.
    const std::vector<BufferData*>& getDisplayedBuffers() const { return m_displayedBuffers; }

    void setDeviceTreeView(DeviceTreeView* view) override;
    void pauseStreaming() override;
    bool isFrozen() override;
    void promptApplyChanges() override;

private:
    std::vector<DeviceData*> m_devices;
    std::vector<BufferData*> m_displayedBuffers;
    // Enabling-property use counts by node and property name; a node's entries go with the node.
    std::map<std::pair<NodeData*, QString>, int> m_enableUseCounts;
    DeviceNodeBufferData* m_selectedItem = nullptr;
    DeviceTreeView* m_treeView = nullptr;
    bool m_frozen = false;
};
