// The base of the viewer's items.
#include "app/DeviceNodeBufferData.h"

#include "app/BufferData.h"
#include "app/DeviceData.h"
#include "app/NodeData.h"

// Resolves an item to its node or camera from kind alone, so kind must match the real class: the
// static_casts check nothing.
NodeData* DeviceNodeBufferData::getNodeData()
{
    switch (kind) {
    case NodeKind:
        return static_cast<NodeData*>(this);
    case BufferKind:
        return static_cast<BufferData*>(this)->nodeData;
    default:
        return nullptr;
    }
}

DeviceData* DeviceNodeBufferData::getDeviceData()
{
    switch (kind) {
    case DeviceKind:
        return static_cast<DeviceData*>(this);
    case NodeKind:
    case BufferKind: {
        // A buffer reaches its camera through its node; removeNode clears those links, giving
        // null.
        NodeData* node = getNodeData();
        return node ? node->deviceData : nullptr;
    }
    default:
        return nullptr;
    }
}
