// The process's link between the main window and tree and the context holder's lists, requests, streaming
// state and info panel: the one place where the window's needs meet the holder's operations.
#pragma once

#include "app/MainWindowSession.h"

#include <vector>

// Main thread only, like the window. Until the context holder keeps the item lists and runs the register,
// control and streaming requests, and until the info panel shows pages, the bridge keeps the lists itself,
// holds the Frozen mark and answers the requests and pages with nothing; each operation becomes a call to
// the holder or the panel of the same name.
class SessionBridge : public MainWindowSession
{
public:
    static SessionBridge& instance();
    // The device, node and buffer entries of the saved workspace, after the window's geometry.
    static void saveWorkspaceItems();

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

    void setDeviceTreeView(DeviceTreeView* view) override;
    void pauseStreaming() override;
    bool isFrozen() override;
    void promptApplyChanges() override;

private:
    std::vector<DeviceData*> m_devices;
    DeviceNodeBufferData* m_selectedItem = nullptr;
    DeviceTreeView* m_treeView = nullptr;
    bool m_frozen = false;
};
