// The device tree: the model through Qt's model checker while devices and nodes come and go, fonts by
// state, the drag data of buffer rows, the selection driving the main window's actions and the info panel,
// the register and control requests and the context menu.
#include "ViewerWindowFixture.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QDataStream>
#include <QFont>
#include <QMenu>
#include <QMimeData>

#include <gtest/gtest.h>

#include <cstdint>

namespace Kestravion::Test {
namespace {

// Qt's model checker reports through warnings; the case collects them.
QStringList* s_checkerFailures = nullptr;

void collectCheckerFailures(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (s_checkerFailures && type != QtDebugMsg && type != QtInfoMsg)
        s_checkerFailures->append(message);
}

using DeviceTreeTest = ViewerWindowTest;

TEST_F(DeviceTreeTest, RowsStayConsistentWhileDevicesAndNodesComeAndGo)
{
    QStringList failures;
    s_checkerFailures = &failures;
    const QtMessageHandler previous = qInstallMessageHandler(collectCheckerFailures);
    {
        QAbstractItemModelTester checker(model, QAbstractItemModelTester::FailureReportingMode::Warning);
        EXPECT_EQ(model->rowCount(), 0);
        EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Devices");
        EXPECT_FALSE(model->headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());

        DeviceData* first = addDevice();
        DeviceData* second = addDevice();
        NodeData* depth = addNode(first, {BufferType::Depth, BufferType::Phase});
        NodeData* colour = addNode(first, {BufferType::Color});
        NodeData* audio = addNode(second, {BufferType::Audio});
        tree()->expandAll();
        EXPECT_EQ(model->rowCount(), 2);
        EXPECT_EQ(model->rowCount(indexOf(first)), 2);
        EXPECT_EQ(model->rowCount(indexOf(depth)), 2);
        EXPECT_EQ(model->rowCount(indexOf(depth->buffers[1])), 0);
        EXPECT_EQ(model->data(indexOf(depth->buffers[1]), Qt::DisplayRole).toString(), "Phase");
        EXPECT_EQ(model->parent(indexOf(colour->buffers[0])), indexOf(colour));
        EXPECT_EQ(colour->modelIndex, indexOf(colour));

        // A buffer row is never removed on its own; a node row goes, and the later one moves up.
        EXPECT_FALSE(model->removeItem(0, indexOf(depth)));
        EXPECT_EQ(model->rowCount(indexOf(depth)), 2);
        EXPECT_FALSE(model->removeItem(5, QModelIndex()));
        EXPECT_TRUE(model->removeItem(0, indexOf(first)));
        EXPECT_EQ(colour->listIndex, 0);
        EXPECT_EQ(model->index(0, 0, indexOf(first)).internalPointer(), colour);

        // Only nodes go under a parent; the first device goes and the second moves up.
        auto* stray =
                RefCounted::create<DeviceData>(Kestravion::Device(), std::vector<Kestravion::PropertyBase>());
        EXPECT_FALSE(model->insertItem(0, stray, indexOf(second)));
        stray->unref();
        EXPECT_TRUE(model->removeItem(0, indexOf(first)));
        EXPECT_TRUE(model->removeItem(0, QModelIndex()));
        EXPECT_EQ(second->listIndex, 0);
        EXPECT_EQ(model->data(indexOf(audio), Qt::DisplayRole).toString(), "Unsupported Node");

        // Back again, as a re-plugged camera comes.
        DeviceData* again = addDevice();
        addNode(again, {BufferType::Depth});
        tree()->expandAll();
        EXPECT_EQ(model->rowCount(), 2);
    }
    qInstallMessageHandler(previous);
    s_checkerFailures = nullptr;
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
}

TEST_F(DeviceTreeTest, FontsFollowRegistrationControlAndOpenWindows)
{
    struct Row
    {
        bool registered;
        bool controlled;
        bool bold;
        bool italic;
    };
    const Row rows[] = {
            {false, false, false, false},
            {false, true, false, false},
            {true, false, true, true},
            {true, true, true, false},
    };
    NodeData* node = addNode(addDevice(), {BufferType::Depth});
    for (const Row& row : rows) {
        node->registered = row.registered;
        node->controlled = row.controlled;
        const QFont font = model->data(indexOf(node), Qt::FontRole).value<QFont>();
        EXPECT_EQ(font.weight(), row.bold ? 75 : 50) << row.registered << row.controlled;
        EXPECT_EQ(font.italic(), row.italic) << row.registered << row.controlled;
    }
    BufferData* buffer = node->buffers[0];
    EXPECT_EQ(model->data(indexOf(buffer), Qt::FontRole).value<QFont>().weight(), 50);
    // Only whether a window is set matters to the row.
    buffer->subWindow = reinterpret_cast<BufferSubWindow*>(buffer);
    EXPECT_EQ(model->data(indexOf(buffer), Qt::FontRole).value<QFont>().weight(), 75);
    buffer->subWindow = nullptr;
    EXPECT_FALSE(model->data(indexOf(node->deviceData), Qt::FontRole).isValid());
    EXPECT_FALSE(model->data(indexOf(buffer), Qt::DecorationRole).isValid());
    EXPECT_FALSE(model->data(indexOf(node), Qt::DecorationRole).value<QIcon>().isNull());
}

TEST_F(DeviceTreeTest, OnlyBufferRowsDragTheirItemsAddress)
{
    NodeData* node = addNode(addDevice(), {BufferType::Confidence});
    BufferData* buffer = node->buffers[0];
    EXPECT_TRUE(model->flags(indexOf(buffer)) & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(model->flags(indexOf(node)) & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(model->flags(indexOf(node->deviceData)) & Qt::ItemIsDragEnabled);
    EXPECT_EQ(model->flags(QModelIndex()), Qt::NoItemFlags);
    EXPECT_EQ(model->mimeData({}), nullptr);

    const std::unique_ptr<QMimeData> mime(model->mimeData({indexOf(buffer)}));
    ASSERT_NE(mime, nullptr);
    EXPECT_EQ(mime->formats(), QStringList({"application/x-qabstractitemmodeldatalist"}));
    QByteArray bytes = mime->data("application/x-qabstractitemmodeldatalist");
    EXPECT_EQ(bytes.size(), 8);
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    qint64 address = 0;
    stream >> address;
    EXPECT_EQ(address, static_cast<qint64>(reinterpret_cast<std::intptr_t>(buffer)));
}

TEST_F(DeviceTreeTest, SelectionShowsThePageAndSetsTheActions)
{
    const KestravionViewerForm& form = window->form();
    DeviceData* device = addDevice();
    NodeData* node = addNode(device, {BufferType::Depth});
    node->registered = true;
    device->controlled = true;

    select(node->buffers[0]);
    EXPECT_EQ(session.calls, std::vector<std::string>({"promptApplyChanges", "showNode"}));
    EXPECT_EQ(session.selectedItem, node);
    // An unsupported node: no node actions, no calibration export; the device's marks are shown.
    EXPECT_FALSE(form.actionRegisterNode->isVisible());
    EXPECT_FALSE(form.actionExportYAML->isVisible());
    EXPECT_TRUE(form.actionRegisterNode->isChecked());
    EXPECT_TRUE(form.actionControlDevice->isVisible());
    EXPECT_TRUE(form.actionControlDevice->isChecked());
    EXPECT_FALSE(form.actionRegisterDevice->isVisible());

    session.calls.clear();
    select(device);
    EXPECT_EQ(session.calls, std::vector<std::string>({"promptApplyChanges", "showDevice"}));
    EXPECT_EQ(session.selectedItem, nullptr);
    EXPECT_FALSE(form.actionRegisterNode->isChecked());
    EXPECT_TRUE(form.actionControlDevice->isChecked());

    session.calls.clear();
    tree()->selectionModel()->clearSelection();
    EXPECT_EQ(session.calls, std::vector<std::string>({"showNothing"}));
    EXPECT_FALSE(form.actionControlDevice->isVisible());
    EXPECT_FALSE(form.actionControlDevice->isChecked());
}

TEST_F(DeviceTreeTest, ActionsRequestRegistrationAndControlOfTheSelectedRow)
{
    const KestravionViewerForm& form = window->form();
    DeviceData* device = addDevice();
    NodeData* node = addNode(device, {BufferType::Depth});
    node->controlled = true;
    struct Row
    {
        DeviceNodeBufferData* selected;
        QAction* action;
        std::vector<std::string> calls;
    };
    const Row rows[] = {
            {node->buffers[0], form.actionRegisterNode, {"registerNode 1", "updateNodeBufferWindows"}},
            {node, form.actionControlNode, {"requestNodeControl 0", "showNode"}},
            {device, form.actionRegisterNode, {}},
            {device, form.actionControlNode, {}},
            {node, form.actionRegisterDevice, {"registerDevice 1"}},
            {node->buffers[0], form.actionControlDevice, {"requestDeviceControl 1", "showNode"}},
            {device, form.actionControlDevice, {"requestDeviceControl 1", "showDevice"}},
    };
    for (const Row& row : rows) {
        select(row.selected);
        session.calls.clear();
        row.action->trigger();
        EXPECT_EQ(session.calls, row.calls) << row.action->objectName().toStdString();
    }
    tree()->selectionModel()->clearSelection();
    session.calls.clear();
    for (QAction* action : {form.actionRegisterNode, form.actionControlNode, form.actionRegisterDevice,
                            form.actionControlDevice})
        action->trigger();
    EXPECT_TRUE(session.calls.empty());
}

TEST_F(DeviceTreeTest, ContextMenuIsOfferedOnNodeRowsOnly)
{
    const KestravionViewerForm& form = window->form();
    DeviceData* device = addDevice();
    NodeData* node = addNode(device, {BufferType::Depth});
    EXPECT_EQ(tree()->createContextMenu(), nullptr);
    for (DeviceNodeBufferData* item : std::vector<DeviceNodeBufferData*>{device, node->buffers[0]}) {
        select(item);
        EXPECT_EQ(tree()->createContextMenu(), nullptr) << item->kind;
    }
    select(node);
    const std::unique_ptr<QMenu> menu = tree()->createContextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions(),
              QList<QAction*>({form.actionRegisterNode, form.actionControlNode, form.actionExportYAML}));
}

} // namespace
} // namespace Kestravion::Test
