// Core::AudioDataBuffer: where an audio node's data processor left a context's latest sample.
#pragma once

#include "core/nodes/NodeServer.h"

#include <cstdint>

namespace Kestravion::Core {

// The audio node's per-context output record: audioDataSize bytes of 16-bit samples at offset 0 of the pool
// buffer. A new record is not ready until the processor has written a sample.
class AudioDataBuffer : public NodeServer::DataBuffer
{
public:
    AudioDataBuffer() { notReady = true; }

    std::int32_t audioDataSize = 0;
    std::int32_t audioDataCapacity = 0;
};

} // namespace Kestravion::Core
