// The base of the viewer's device, node and buffer items: tree position, removal mark and job count.
#pragma once

#include "app/RefCounted.h"

#include <QModelIndex>

#include <atomic>

class DeviceData;
class NodeData;

// Threads: items are created, linked, flagged and destroyed on the main thread, which alone changes the use
// count and the tree fields.
class DeviceNodeBufferData : public RefCounted
{
public:
    enum Kind
    {
        DeviceKind = 0,
        NodeKind = 1,
        BufferKind = 2,
    };

    explicit DeviceNodeBufferData(int kind)
        : kind(kind)
    {}

    // A node also counts on its device, so a device's count is the sum of its nodes'.
    virtual void incrementUseCount() { ++m_useCount; }
    virtual void decrementUseCount() { --m_useCount; }
    int getUseCount() const { return m_useCount; }

    // The item itself, its parent node or device; null where the kind has none.
    NodeData* getNodeData();
    DeviceData* getDeviceData();

    // Invalid until the tree model inserts the item, and again once it has been taken out.
    QModelIndex modelIndex;
    // A device's row in the session's list, a node's row under its device; 0 for a buffer.
    int listIndex = 0;
    const int kind;
    // Reported gone while jobs were pending: removed when the last one is done. Set on the main thread,
    // read by the working thread's jobs.
    std::atomic<bool> disconnected{false};

protected:
    ~DeviceNodeBufferData() override { modelIndex = QModelIndex(); }

private:
    int m_useCount = 0;
};
