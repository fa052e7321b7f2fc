// The depth output record and pool buffer sizes of a frame, as the depth node sets them, for the processors'
// tests and benchmarks.
#pragma once

#include "processing/ProcessorHost.h"

#include <cstddef>

namespace Kestravion::Test {

// Capacities of every map record for pixels pixels, as the depth node sets them.
inline Calc::DepthDataBuffer* depthRecord(int pixels)
{
    auto* record = new Calc::DepthDataBuffer;
    constexpr int bytesPerPixel[Calc::DepthDataBuffer::mapCount] = {2, 2, 2, 4, 6, 12, 6, 12, 8};
    for (int map = 0; map < Calc::DepthDataBuffer::mapCount; ++map) {
        auto& entry = record->maps[static_cast<std::size_t>(map)];
        entry.capacity = pixels * bytesPerPixel[map];
        entry.count = pixels;
    }
    return record;
}

// The pool buffer that those capacities need: seven regions of 48 bytes a pixel in all.
inline int depthBufferSize(int pixels)
{
    return 48 * pixels;
}

} // namespace Kestravion::Test
