// The device tree view of the main window.
#include "panels/DeviceTreeView.h"

#include "app/DeviceData.h"
#include "app/KestravionViewer.h"
#include "app/NodeData.h"
#include "app/Popups.h"
#include "panels/DeviceTreeSession.h"

#include "foundation/messages/ZQLogger.h"

#include <Kestravion/AudioNode.h>
#include <Kestravion/ColorNode.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/Exception.h>

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalMapper>

namespace {

QString fromLibrary(const KVR::String& text)
{
    return QString::fromStdString(KVR::toStdString(text));
}

} // namespace

DeviceTreeView::DeviceTreeView(QWidget* parent)
    : QTreeView(parent)
    , m_audioControlIcon(QIcon(":/images/audio-ctrl.png"))
    , m_audioRegisterIcon(QIcon(":/images/audio-reg.png"))
    , m_colorControlIcon(QIcon(":/images/colour-ctrl.png"))
    , m_colorRegisterIcon(QIcon(":/images/colour-reg.png"))
    , m_depthControlIcon(QIcon(":/images/depth-ctrl.png"))
    , m_depthRegisterIcon(QIcon(":/images/depth-reg.png"))
{}

DeviceNodeBufferData* DeviceTreeView::firstSelectedItem() const
{
    // There is no selection model until the view has been given a model, and no selection counts
    // before the session is set.
    if (!m_session || !selectionModel())
        return nullptr;
    const QModelIndexList indexes = selectionModel()->selectedIndexes();
    return indexes.isEmpty() ? nullptr
                             : static_cast<DeviceNodeBufferData*>(indexes.first().internalPointer());
}

// Switches the info panel's page, then sets the main window's actions to match. The flags start in
// the state for an empty selection and the branches change what applies, so every path ends in the
// same block of updates. A registered, uncontrolled color node, for example, shows both node
// actions, with only the register one checked, and hides the export.
void DeviceTreeView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    if (!m_session)
        return;
    KestravionViewer* window = m_session->getMainWindow();
    bool nodeActionsVisible = false;
    bool exportVisible = false;
    bool itemSelected = false;
    bool nodeRegistered = false;
    bool nodeControlled = false;
    bool deviceRegistered = false;
    bool deviceControlled = false;
    const QIcon* registerIcon = nullptr;
    const QIcon* controlIcon = nullptr;

    // These are the newly selected indexes only, while firstSelectedItem reads the whole current
    // selection.
    const QModelIndexList indexes = selected.indexes();
    if (indexes.isEmpty()) {
        m_session->showNothing();
    } else {
        itemSelected = true;
        // Asked before the selected item and the page change below, while the previous page is
        // still in place.
        if (window)
            window->promptUnappliedChanges();
        auto* item = static_cast<DeviceNodeBufferData*>(indexes.first().internalPointer());
        // Cleared first and set again only for a node, so with a device row the session's selected
        // item stays null.
        m_session->setSelectedItem(nullptr);
        if (NodeData* node = item->getNodeData()) {
            // The session receives the node that getNodeData returned, which is also the one whose
            // page is shown.
            m_session->setSelectedItem(node);
            m_session->showNode(node);
            if (node->node.is<Kestravion::DepthNode>()) {
                registerIcon = &m_depthRegisterIcon;
                controlIcon = &m_depthControlIcon;
                exportVisible = true;
            } else if (node->node.is<Kestravion::ColorNode>()) {
                registerIcon = &m_colorRegisterIcon;
                controlIcon = &m_colorControlIcon;
            } else if (node->node.is<Kestravion::AudioNode>()) {
                registerIcon = &m_audioRegisterIcon;
                controlIcon = &m_audioControlIcon;
            }
            // A node of any other type still gets its page, but its register and control actions
            // are hidden.
            nodeActionsVisible = registerIcon != nullptr;
            nodeRegistered = node->registered;
            nodeControlled = node->controlled;
            // The device actions stay usable while a node is selected, so they show the state of
            // the device it belongs to.
            if (node->deviceData) {
                deviceRegistered = node->deviceData->registered;
                deviceControlled = node->deviceData->controlled;
            }
        } else if (item->kind == DeviceNodeBufferData::DeviceKind) {
            auto* device = static_cast<DeviceData*>(item);
            m_session->showDevice(device);
            deviceRegistered = device->registered;
            deviceControlled = device->controlled;
        }
    }
    // Page and selection are already up to date at this point; only the actions need a window.
    if (!window)
        return;
    const KestravionViewerForm& form = window->form();
    // Both icons are set together in the branches above, so testing one covers the other. Without
    // a new icon the hidden actions keep their old one.
    if (registerIcon) {
        form.actionRegisterNode->setIcon(*registerIcon);
        form.actionControlNode->setIcon(*controlIcon);
    }
    form.actionRegisterNode->setVisible(nodeActionsVisible);
    // setChecked does not emit triggered(), so slots connected to that signal are not run by these
    // updates.
    form.actionRegisterNode->setChecked(nodeRegistered);
    form.actionControlNode->setVisible(nodeActionsVisible);
    form.actionControlNode->setChecked(nodeControlled);
    form.actionRegisterDevice->setChecked(deviceRegistered);
    form.actionControlDevice->setVisible(itemSelected);
    form.actionControlDevice->setChecked(deviceControlled);
    form.actionExportYAML->setVisible(exportVisible);
    window->updateExportActions();
}

NodeData* DeviceTreeView::selectedNode() const
{
    DeviceNodeBufferData* item = firstSelectedItem();
    return item ? item->getNodeData() : nullptr;
}

DeviceData* DeviceTreeView::selectedDevice() const
{
    DeviceNodeBufferData* item = firstSelectedItem();
    return item ? item->getDeviceData() : nullptr;
}

// Acts as a toggle: it asks for the opposite of the node's present state. The buffer windows are
// refreshed after the request whether or not it succeeded, since the session reports a failure
// itself and returns nothing.
void DeviceTreeView::registerSelectedNode()
{
    if (NodeData* node = selectedNode()) {
        m_session->registerNode(node, !node->registered);
        m_session->updateNodeBufferWindows(node);
    }
}

void DeviceTreeView::controlSelectedNode()
{
    if (NodeData* node = selectedNode()) {
        m_session->requestNodeControl(node, !node->controlled);
        // Shown again after the request, so that the page is brought in line with the control
        // state that resulted.
        m_session->showNode(node);
    }
}

void DeviceTreeView::registerSelectedDevice()
{
    if (DeviceData* device = selectedDevice())
        m_session->registerDevice(device, !device->registered);
}

void DeviceTreeView::controlSelectedDevice()
{
    DeviceData* device = selectedDevice();
    if (!device)
        return;
    // Controlling the device can change what the current page should show, so that page is shown
    // again afterwards: the node's if the selection leads to a node, else the device's.
    m_session->requestDeviceControl(device, !device->controlled);
    if (NodeData* node = selectedNode())
        m_session->showNode(node);
    else
        m_session->showDevice(device);
}

// Builds the menu for a selected node; any other row, an empty selection or a missing window gives
// null and no menu. The caller owns the result.
std::unique_ptr<QMenu> DeviceTreeView::createContextMenu()
{
    DeviceNodeBufferData* item = firstSelectedItem();
    if (!item || item->kind != DeviceNodeBufferData::NodeKind)
        return nullptr;
    auto* node = static_cast<NodeData*>(item);
    KestravionViewer* window = m_session->getMainWindow();
    if (!window)
        return nullptr;
    // The group and the mapper belong to the menu, so that each right-click leaves nothing behind.
    auto menu = std::make_unique<QMenu>(this);
    // addAction does not take ownership, so the window's shared actions outlive the menu. They
    // appear with the visibility and check marks that selectionChanged gave them.
    menu->addAction(window->form().actionRegisterNode);
    menu->addAction(window->form().actionControlNode);
    // For a node of another type the handle comes back unset, and the configuration submenu is
    // left out.
    Kestravion::DepthNode depth = node->node.as<Kestravion::DepthNode>();
    if (depth.isSet()) {
        try {
            // Both library reads come before the submenu is made, so if one throws, the menu has
            // no empty submenu and still gets its export entry.
            const QString current = fromLibrary(depth._p_getConfigurationName());
            const KVR::Vector<KVR::String> names = depth._p_getConfigurationList();
            menu->addSeparator();
            QMenu* submenu = menu->addMenu("Set Configuration by Name...");
            submenu->setEnabled(node->controlled);
            auto* group = new QActionGroup(menu.get());
            group->setExclusive(true);
            // Turns a click into a name: the action's triggered() calls map(), which looks up the
            // name stored for the sending action and emits it through mappedString.
            auto* mapper = new QSignalMapper(menu.get());
            connect(mapper, &QSignalMapper::mappedString, this,
                    &DeviceTreeView::onSetConfigurationActionTriggered);
            for (int i = 0; i < names.size(); ++i) {
                const QString name = fromLibrary(names[i]);
                // Having the group as parent adds the action to it, which makes the entries
                // exclusive, and also lets it be deleted with the menu.
                auto* action = new QAction(name, group);
                action->setCheckable(true);
                action->setEnabled(node->controlled);
                // With the names A, B and C and the current configuration B, only B is checked.
                action->setChecked(name.toUtf8() == current.toUtf8());
                // qOverload<>() picks the map() without arguments; the checked flag of triggered()
                // is dropped.
                connect(action, &QAction::triggered, mapper, qOverload<>(&QSignalMapper::map));
                mapper->setMapping(action, name);
                submenu->addAction(action);
            }
        } catch (const Kestravion::Exception& exception) {
            // The menu offers what it has so far.
            Kestravion::Utils::writeLog(Kestravion::Utils::ZQ_LOG_WARNING,
                                        "DeviceTreeView: configuration names unavailable: %",
                                        exception.getMessage());
        }
    }
    // Added for every node type; selectionChanged makes the action visible for depth nodes only.
    menu->addAction(window->form().actionExportYAML);
    return menu;
}

void DeviceTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    // exec() returns once the menu has closed, and the menu is deleted straight after with its
    // group, mapper and configuration actions.
    if (std::unique_ptr<QMenu> menu = createContextMenu())
        menu->exec(event->globalPos());
}

// Only the name arrives through the mapper, so the node is taken from the selection again and has
// to pass the same kind and type tests as when the menu was built.
void DeviceTreeView::onSetConfigurationActionTriggered(const QString& name)
{
    DeviceNodeBufferData* item = firstSelectedItem();
    if (!item || item->kind != DeviceNodeBufferData::NodeKind)
        return;
    Kestravion::DepthNode depth = static_cast<NodeData*>(item)->node.as<Kestravion::DepthNode>();
    if (!depth.isSet())
        return;
    try {
        depth.setConfigurationByName(name.toLocal8Bit().constData());
    } catch (const Kestravion::Exception& exception) {
        // The user asked for this change, so a failure pops up, whereas unreadable names in the
        // menu are only logged. The two-argument arg() fills both places in one pass, so a name
        // containing %2 is left as it is.
        showWarningPopup(QString("Error setting configuration '%1': %2")
                                 .arg(name, QString::fromStdString(exception.getMessage())));
    }
}
