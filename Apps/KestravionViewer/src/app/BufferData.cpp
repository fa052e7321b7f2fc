// The viewer's buffer item and its two slots.
#include "app/BufferData.h"

#include "render/ViewerUtilities.h"

#include <new>

BufferData::Slot::Slot(std::size_t size)
    : data(static_cast<unsigned char*>(alignedMalloc(static_cast<int>(size), 32)))
    , size(size)
{
    if (!data)
        throw std::bad_alloc();
}

BufferData::Slot::~Slot()
{
    alignedFree(data);
}

BufferData::BufferData(NodeData* nodeData, BufferType type)
    : DeviceNodeBufferData(BufferKind)
    , nodeData(nodeData)
    , type(type)
    , m_slots{Slot(bufferSlotSize(type)), Slot(bufferSlotSize(type))}
{}
