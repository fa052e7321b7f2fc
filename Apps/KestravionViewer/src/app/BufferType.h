// The kinds of displayable stream a node offers, their names, slot sizes and enabling properties.
#pragma once

#include <QString>

#include <cstddef>

enum class BufferType : int
{
    Color = 0,
    Phase = 1,
    Confidence = 2,
    Depth = 3,
    DepthFloatingPoint = 4,
    Vertices = 5,
    VerticesFloatingPoint = 6,
    Uv = 7,
    DepthSigma = 8,
    ConfidenceSigma = 9,
    Combined = 10,
    Audio = 11,
    Ambient = 12,
};

// The number of buffer types; a value at or above it has no name, no storage and no property.
constexpr int BufferTypeCount = 13;

// "Unknown" for a value outside the types.
QString bufferTypeName(BufferType type);
// Bytes of one slot's sample storage; 0 outside the types.
std::size_t bufferSlotSize(BufferType type);
// The depth-node property that switches the map on; empty for Audio and outside the types.
QString bufferEnablePropertyName(BufferType type);
