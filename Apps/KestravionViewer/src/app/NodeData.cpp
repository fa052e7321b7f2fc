// The viewer's node item.
#include "app/NodeData.h"

#include "app/BufferData.h"
#include "app/DeviceData.h"

// Keeps a node's buffers in a list with an index by type beside it, and passes use count changes
// on to the camera's item when there is one.
NodeData::NodeData(const Kestravion::Node& node, DeviceData* deviceData,
                   std::vector<Kestravion::PropertyBase> properties)
    : DeviceNodeBufferData(NodeKind)
    , node(node)
    , deviceData(deviceData)
    , properties(std::move(properties))
{}

NodeData::~NodeData()
{
    for (BufferData*& buffer : buffers) {
        // A window may still hold the buffer; it must not reach the node any more.
        buffer->nodeData = nullptr;
        buffer->unref();
        buffer = nullptr;
    }
}

void NodeData::incrementUseCount()
{
    DeviceNodeBufferData::incrementUseCount();
    if (deviceData)
        deviceData->incrementUseCount();
}

void NodeData::decrementUseCount()
{
    DeviceNodeBufferData::decrementUseCount();
    if (deviceData)
        deviceData->decrementUseCount();
}

void NodeData::addBuffer(BufferData* buffer)
{
    // The size before the push is the new buffer's position, 0 for the first. A second buffer of a
    // type takes over the entry; the earlier one stays in the list.
    bufferIndexByType[buffer->type] = static_cast<unsigned int>(buffers.size());
    buffers.push_back(buffer);
}

BufferData* NodeData::findBuffer(BufferType type) const
{
    // Using find avoids adding an entry with index 0 for an absent type, as [] would.
    const auto found = bufferIndexByType.find(type);
    return found == bufferIndexByType.end() ? nullptr : buffers[found->second];
}
