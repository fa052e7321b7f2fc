// Core::ColorDataBuffer: where a colour node's data processor left a context's latest sample.
#pragma once

#include "core/nodes/NodeServer.h"

#include <cstdint>

namespace Kestravion::Core {

// The colour node's per-context output record: the decoded image at offset 0 of the pool buffer and, when
// kept, the frame as the camera sent it behind the image's capacity rounded up to 32 bytes. The node sizes
// the capacities when the context starts streaming; the processor writes the rest per sample. A new record
// is not ready until the processor has written a sample.
class ColorDataBuffer : public NodeServer::DataBuffer
{
public:
    ColorDataBuffer() { notReady = true; }

    // Where a region of a slot ends up: capacities round up to 32 bytes.
    static constexpr std::int64_t alignedSize(std::int64_t bytes) { return (bytes + 31) / 32 * 32; }

    std::int32_t colorMapSize = 0;
    std::int32_t colorMapCapacity = 0;
    std::int32_t compressedDataSize = 0;
    std::int32_t compressedDataCapacity = 0;
};

} // namespace Kestravion::Core
