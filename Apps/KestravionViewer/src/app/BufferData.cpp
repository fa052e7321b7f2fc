// The viewer's buffer item and its two slots.
#include "app/BufferData.h"

#include "render/DepthPalette.h"
#include "render/ViewerUtilities.h"

#include <new>

// Allocates the two sample slots of a buffer and colours a slot's texture from its raw samples.
// The buffer's type fixes both the slot size at construction and, in convertTexture, how the bytes
// are read. The caller picks the slot; convertTexture itself neither locks nor flips.
BufferData::Slot::Slot(std::size_t size)
    : data(static_cast<unsigned char*>(alignedMalloc(static_cast<int>(size), 32)))
    , size(size)
{
    // When this throws, the slot's destructor does not run, and with null data there is nothing to
    // free.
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

void BufferData::convertTexture(Slot& slot, const DepthPalette& palette, float range,
                                const std::uint16_t* confidence)
{
    Texture& texture = slot.texture;
    switch (type) {
    case BufferType::Phase:
    case BufferType::Confidence:
        texture.fromDepthLinear(reinterpret_cast<const std::uint16_t*>(slot.data), palette);
        break;
    // Read as signed 16-bit values, while Phase, Confidence and Combined are read as unsigned.
    case BufferType::Depth:
        texture.fromDepthScaled(reinterpret_cast<const std::int16_t*>(slot.data), palette, range);
        break;
    case BufferType::DepthFloatingPoint:
        texture.fromFloatScaled(reinterpret_cast<const float*>(slot.data), palette, range);
        break;
    case BufferType::DepthSigma:
        texture.fromFloatLinear(reinterpret_cast<const float*>(slot.data), palette, range);
        break;
    case BufferType::ConfidenceSigma:
        texture.fromFloatDirect(reinterpret_cast<const float*>(slot.data), palette);
        break;
    // Only this view uses confidence; the other conversions ignore the argument.
    case BufferType::Combined:
        texture.fromDepthWithConfidence(reinterpret_cast<const std::uint16_t*>(slot.data), confidence,
                                        palette);
        break;
    default:
        break;
    }
    slot.textureCurrent = true;
}
