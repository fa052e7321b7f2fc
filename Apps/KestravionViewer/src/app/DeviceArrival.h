// The viewer's items for a camera and its nodes when the library announces them: the node kind's item with
// its configurations, the buffers the node can produce, and their rows in the device tree.
#pragma once

#include <Kestravion/Device.h>
#include <Kestravion/Node.h>

class DeviceData;
class DeviceTreeModel;
class DeviceTreeSession;
class DeviceTreeView;
class NodeData;

// Main thread only: the main window's arrival slots call it. The items go into the session's lists through
// the tree model's insertion.
class DeviceArrival
{
public:
    DeviceArrival(DeviceTreeSession& session, DeviceTreeModel& model, DeviceTreeView& view);

    // A top-level row for the camera, expanded when "general/autoExpandDevices" is set.
    void addDevice(const Kestravion::Device& device);
    // The node's item under its camera's row, expanded when "general/autoExpandNodes" is set; null (and a
    // log line) for a kind switched off on the command line, a camera without a row, an unknown kind or a
    // library failure on the way.
    NodeData* onNodeConnected(const Kestravion::Device& device, const Kestravion::Node& node);

private:
    NodeData* buildNode(const Kestravion::Node& node, DeviceData* deviceData);

    DeviceTreeSession& m_session;
    DeviceTreeModel& m_model;
    DeviceTreeView& m_view;
};
