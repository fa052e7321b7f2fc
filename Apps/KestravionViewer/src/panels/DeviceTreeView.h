// The device tree on the left of the main window: selection to info panel pages and actions, the register
// and control requests, and the context menu of node rows.
#pragma once

#include <QIcon>
#include <QTreeView>

#include <memory>

class DeviceData;
class DeviceNodeBufferData;
class DeviceTreeSession;
class NodeData;
class QMenu;

// Main thread only. Every operation acts on the first selected row and does nothing without one.
class DeviceTreeView : public QTreeView
{
    Q_OBJECT

public:
    explicit DeviceTreeView(QWidget* parent = nullptr);

    // The main window gives the session once, after setting the model; nothing is asked of the session
    // before.
    void setSession(DeviceTreeSession* session) { m_session = session; }

    // Toggles the node's registration and updates its displayed buffers; nothing with a device selected.
    void registerSelectedNode();
    // Toggles control of the node and rebuilds its page; nothing with a device selected.
    void controlSelectedNode();
    // Toggle the device marks of the selected row's device.
    void registerSelectedDevice();
    void controlSelectedDevice();

    // The menu a right-click on the selected row shows: the node actions, for a depth node the configuration
    // names (enabled while the viewer controls the node, the current one checked), the calibration export;
    // null when the first selected row is no node.
    std::unique_ptr<QMenu> createContextMenu();

protected slots:
    // Shows the selected item's page and sets the main window's register, control and export actions from
    // it, after the page being left has had its chance to ask about unapplied changes.
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private slots:
    // A refused name shows the warning "Error setting configuration '%1': %2".
    void onSetConfigurationActionTriggered(const QString& name);

private:
    DeviceNodeBufferData* firstSelectedItem() const;
    // The selected row's node (a buffer's node) or device (a node's or buffer's device), or null.
    NodeData* selectedNode() const;
    DeviceData* selectedDevice() const;

    DeviceTreeSession* m_session = nullptr;
    QIcon m_audioControlIcon;
    QIcon m_audioRegisterIcon;
    QIcon m_colorControlIcon;
    QIcon m_colorRegisterIcon;
    QIcon m_depthControlIcon;
    QIcon m_depthRegisterIcon;
};
