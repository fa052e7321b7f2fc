// What the device tree asks of the context holder and the info panel: the item lists, the register and
// control requests, the selection and the pages.
#pragma once

class DeviceData;
class DeviceNodeBufferData;
class KestravionViewer;
class NodeData;

// The tree owns this interface; the viewer's context holder implements it for the process, tests with lists
// of their own. Main thread only, like the tree.
class DeviceTreeSession
{
public:
    virtual ~DeviceTreeSession() = default;

    // The top-level rows. getDevice takes a row below getDeviceCount.
    virtual unsigned int getDeviceCount() = 0;
    virtual DeviceData* getDevice(int row) = 0;
    // The list changes the tree model makes between its begin and end notifications. appendDevice sets the
    // device's listIndex; appendNode adds the node to its device's nodes as well; the removals drop the
    // list's reference and renumber the later rows.
    virtual void appendDevice(DeviceData* device) = 0;
    virtual void appendNode(NodeData* node) = 0;
    virtual void removeDevice(DeviceData* device) = 0;
    virtual void removeNode(NodeData* node) = 0;

    // Requests of the main window's actions; each reports its own failure.
    virtual void registerNode(NodeData* node, bool doRegister) = 0;
    virtual void requestNodeControl(NodeData* node, bool request) = 0;
    virtual void registerDevice(DeviceData* device, bool doRegister) = 0;
    virtual void requestDeviceControl(DeviceData* device, bool request) = 0;
    // The node's displayed buffers show its registration state.
    virtual void updateNodeBufferWindows(NodeData* node) = 0;

    virtual void setSelectedItem(DeviceNodeBufferData* item) = 0;
    virtual KestravionViewer* getMainWindow() = 0;

    // The info panel's pages.
    virtual void showNothing() = 0;
    virtual void showNode(NodeData* node) = 0;
    virtual void showDevice(DeviceData* device) = 0;
};
