// The item model of the device tree: devices, their nodes and the nodes' buffers, read from the session.
#pragma once

#include <QAbstractItemModel>
#include <QIcon>

class DeviceNodeBufferData;
class DeviceTreeSession;

// Main thread only. Holds no copy of the lists: every answer is read from the session when asked, and rows
// change only through insertItem and removeItem. Each index made for an item is also stored in the item's
// modelIndex, which the session passes back when it removes rows.
class DeviceTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit DeviceTreeModel(DeviceTreeSession* session);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // Row texts, kind icons and, for nodes and buffers, fonts by state.
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // One signed 64-bit integer, the first index's item address, under the default drag type.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    // Only buffer rows can be dragged.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Removes a device row (invalid parent) or a node row (device parent); a buffer row is never removed
    // here, and false is returned.
    virtual bool removeItem(int row, const QModelIndex& parent);
    // Inserts a device (invalid parent) or a node (under its device's index); anything else is refused with
    // false.
    virtual bool insertItem(int row, DeviceNodeBufferData* item, const QModelIndex& parent);

private:
    DeviceNodeBufferData* itemAt(const QModelIndex& index) const;
    QModelIndex indexOf(DeviceNodeBufferData* item) const;

    DeviceTreeSession* m_session;
    QIcon m_deviceIcon;
    QIcon m_audioIcon;
    QIcon m_colorIcon;
    QIcon m_depthIcon;
    QIcon m_unsupportedIcon;
};
