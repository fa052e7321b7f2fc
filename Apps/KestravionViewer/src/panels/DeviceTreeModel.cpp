// The item model of the device tree.
#include "panels/DeviceTreeModel.h"

#include "app/BufferData.h"
#include "app/DeviceData.h"
#include "app/NodeData.h"
#include "panels/DeviceTreeSession.h"

#include <Kestravion/AudioNode.h>
#include <Kestravion/ColorNode.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/Exception.h>

#include <QDataStream>
#include <QFont>
#include <QMimeData>

#include <cstdint>

namespace {

// Bold for what is in use; italic for a node that is registered but not controlled.
QFont stateFont(bool bold, bool italic)
{
    QFont font;
    font.setWeight(bold ? 75 : 50);
    font.setItalic(italic);
    return font;
}

} // namespace

DeviceTreeModel::DeviceTreeModel(DeviceTreeSession* session)
    : m_session(session)
    , m_deviceIcon(QIcon(":/images/device.png"))
    , m_audioIcon(QIcon(":/images/audio.png"))
    , m_colorIcon(QIcon(":/images/colour.png"))
    , m_depthIcon(QIcon(":/images/depth.png"))
    , m_unsupportedIcon(QIcon(":/images/unsupported.png"))
{}

// Each valid index of this model carries its item as a DeviceNodeBufferData pointer, converted to
// that base before it became a void pointer. The cast back must therefore name the same base; the
// kind then tells which derived class to cast to. An invalid index gives null.
DeviceNodeBufferData* DeviceTreeModel::itemAt(const QModelIndex& index) const
{
    return static_cast<DeviceNodeBufferData*>(index.internalPointer());
}

// Takes the row from the item's own listIndex instead of searching the list. This is right only
// while the session keeps listIndex equal to the position, which is why removals renumber the
// later rows.
QModelIndex DeviceTreeModel::indexOf(DeviceNodeBufferData* item) const
{
    item->modelIndex = createIndex(item->listIndex, 0, item);
    return item->modelIndex;
}

QModelIndex DeviceTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // hasIndex checks row and column against rowCount and columnCount, which keeps the unchecked
    // vector accesses below in range. A buffer as parent has no rows, so it is turned away here as
    // well.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    DeviceNodeBufferData* item = nullptr;
    if (!parent.isValid()) {
        item = m_session->getDevice(row);
    } else {
        DeviceNodeBufferData* parentItem = itemAt(parent);
        if (parentItem->kind == DeviceNodeBufferData::DeviceKind)
            item = static_cast<DeviceData*>(parentItem)->nodes[static_cast<std::size_t>(row)];
        else if (parentItem->kind == DeviceNodeBufferData::NodeKind)
            item = static_cast<NodeData*>(parentItem)->buffers[static_cast<std::size_t>(row)];
    }
    if (!item)
        return QModelIndex();
    // The index is also kept in the item, so that code holding only the item can name its row.
    item->modelIndex = createIndex(row, column, item);
    return item->modelIndex;
}

// Climbs by the back pointers of the items. For a buffer of the second node of a device this gives
// row 1 with that node as its item; asked again with that index, it gives the device's row; a
// device has no parent and gives an invalid index.
QModelIndex DeviceTreeModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    DeviceNodeBufferData* item = itemAt(index);
    DeviceNodeBufferData* parentItem = nullptr;
    if (item->kind == DeviceNodeBufferData::NodeKind)
        parentItem = static_cast<NodeData*>(item)->deviceData;
    else if (item->kind == DeviceNodeBufferData::BufferKind)
        parentItem = static_cast<BufferData*>(item)->nodeData;
    return parentItem ? indexOf(parentItem) : QModelIndex();
}

int DeviceTreeModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0)
        return 0;
    if (!parent.isValid())
        return static_cast<int>(m_session->getDeviceCount());
    DeviceNodeBufferData* item = itemAt(parent);
    if (item->kind == DeviceNodeBufferData::DeviceKind)
        return static_cast<int>(static_cast<DeviceData*>(item)->nodes.size());
    if (item->kind == DeviceNodeBufferData::NodeKind)
        return static_cast<int>(static_cast<NodeData*>(item)->buffers.size());
    // Buffers are the leaves of the tree.
    return 0;
}

int DeviceTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant DeviceTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    DeviceNodeBufferData* item = itemAt(index);
    if (item->kind == DeviceNodeBufferData::DeviceKind) {
        auto* device = static_cast<DeviceData*>(item);
        if (role == Qt::DecorationRole)
            return m_deviceIcon;
        // Leaves before the library calls below, so that the many other roles a view asks for do
        // not query the device.
        if (role != Qt::DisplayRole)
            return QVariant();
        // Model and serial number are read from the library each time the text is wanted. If that
        // throws, the row stays in the tree with a question mark, and the exception does not
        // escape into Qt's painting code.
        try {
            const QString model = QString::fromStdString(
                    KVR::toStdString(Kestravion::Device::Model_toString_p(device->device.getModel())));
            const QString serial =
                    QString::fromStdString(KVR::toStdString(device->device._p_getSerialNumber()));
            return QString("%1 (%2)").arg(model, serial);
        } catch (const Kestravion::Exception&) {
            return QString("?");
        }
    }
    if (item->kind == DeviceNodeBufferData::NodeKind) {
        auto* node = static_cast<NodeData*>(item);
        const Kestravion::Node& handle = node->node;
        if (role == Qt::DisplayRole) {
            if (handle.is<Kestravion::AudioNode>())
                return QString("Audio Node");
            if (handle.is<Kestravion::ColorNode>())
                return QString("Color Node");
            if (handle.is<Kestravion::DepthNode>())
                return QString("Depth Node");
            return QString("Unsupported Node");
        }
        if (role == Qt::DecorationRole) {
            if (handle.is<Kestravion::AudioNode>())
                return m_audioIcon;
            if (handle.is<Kestravion::ColorNode>())
                return m_colorIcon;
            if (handle.is<Kestravion::DepthNode>())
                return m_depthIcon;
            return m_unsupportedIcon;
        }
        // An unregistered node is plain even when controlled, a registered one without control is
        // bold italic, and one with both is bold.
        if (role == Qt::FontRole)
            return stateFont(node->registered, node->registered && !node->controlled);
        return QVariant();
    }
    if (item->kind == DeviceNodeBufferData::BufferKind) {
        auto* buffer = static_cast<BufferData*>(item);
        if (role == Qt::DisplayRole)
            return buffer->getTypeName();
        // Bold while the buffer has a sub-window.
        if (role == Qt::FontRole)
            return stateFont(buffer->subWindow != nullptr, false);
    }
    return QVariant();
}

QVariant DeviceTreeModel::headerData(int, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QString("Devices");
    return QVariant();
}

Qt::ItemFlags DeviceTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (itemAt(index)->kind == DeviceNodeBufferData::BufferKind)
        result |= Qt::ItemIsDragEnabled;
    return result;
}

// Only the first index is packed, whatever the number selected. Null is returned when there is
// nothing to drag; otherwise the caller takes over the new object.
QMimeData* DeviceTreeModel::mimeData(const QModelIndexList& indexes) const
{
    const QStringList types = mimeTypes();
    if (indexes.isEmpty() || types.isEmpty())
        return nullptr;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // Widened to 64 bits, so eight bytes are written whatever the pointer size. The address means
    // something only inside this process and while the item lives; a reader has to turn it back
    // into a DeviceNodeBufferData pointer before casting further.
    stream << static_cast<qint64>(reinterpret_cast<std::intptr_t>(indexes.first().internalPointer()));
    auto* mime = new QMimeData;
    mime->setData(types.first(), bytes);
    return mime;
}

bool DeviceTreeModel::removeItem(int row, const QModelIndex& parent)
{
    // Also keeps the list accesses below in range, since rowCount reads the same lists.
    if (row < 0 || row >= rowCount(parent))
        return false;
    if (!parent.isValid()) {
        DeviceData* device = m_session->getDevice(row);
        // Qt requires the list to change between the begin and end calls, so that views and
        // persistent indexes follow. The session drops its reference in between, so the device
        // pointer must not be used afterwards.
        beginRemoveRows(parent, row, row);
        m_session->removeDevice(device);
        endRemoveRows();
        return true;
    }
    DeviceNodeBufferData* parentItem = itemAt(parent);
    // Here the parent is a node, so the row would be a buffer.
    if (parentItem->kind != DeviceNodeBufferData::DeviceKind)
        return false;
    NodeData* node = static_cast<DeviceData*>(parentItem)->nodes[static_cast<std::size_t>(row)];
    beginRemoveRows(parent, row, row);
    m_session->removeNode(node);
    endRemoveRows();
    return true;
}

// The row is only announced to Qt; the session's append calls are not given it and add at the end.
// The caller must therefore pass the present number of rows: with two devices in the list, a new
// one goes in as row 2.
bool DeviceTreeModel::insertItem(int row, DeviceNodeBufferData* item, const QModelIndex& parent)
{
    if (!parent.isValid() && item->kind == DeviceNodeBufferData::DeviceKind) {
        beginInsertRows(parent, row, row);
        m_session->appendDevice(static_cast<DeviceData*>(item));
        endInsertRows();
    } else if (parent.isValid() && item->kind == DeviceNodeBufferData::NodeKind) {
        // The session puts the node under the node's own device, so parent has to be the index of
        // that same device.
        beginInsertRows(parent, row, row);
        m_session->appendNode(static_cast<NodeData*>(item));
        endInsertRows();
    } else {
        return false;
    }
    // Has to follow the append, because index() refuses a row that the list does not hold yet.
    item->modelIndex = index(row, 0, parent);
    return true;
}
