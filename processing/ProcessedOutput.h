// The steps the colour and audio processors share around a conversion: binding the context's buffer, a
// turn that gives the context no data, and the common part of a record that names the buffer written.
#pragma once

#include "processing/DataProcessor.h"
#include "processing/ProcessorHost.h"

#include <cstdint>

namespace Kestravion::Calc::ProcessedOutput {

// Regions of a pool buffer start at multiples of 32 bytes, for the aligned loads and stores of the passes.
inline std::int64_t roundUpTo32(std::int64_t value)
{
    return (value + 31) / 32 * 32;
}

// No data for the context this turn: record, when given, names no buffer and is not ready.
inline void refuse(DataBuffer* record, bool* processed)
{
    if (record) {
        record->clearBufferReference();
        record->notReady = true;
    }
    if (processed)
        *processed = false;
}

// Binds the context's output buffer for the frame: the context's record of kind Record, or null when the
// turn has ended already (a record of another kind or none, or no buffer to write: every one is held by
// other contexts, or the shared frame has none).
template <class Record>
Record* bind(DataProcessor& processor, DataBuffer* dataBuffer, const RawFrame& frame, bool* processed)
{
    auto* record = dynamic_cast<Record*>(dataBuffer);
    if (!record) {
        // There is nowhere to say where the output went: nothing is written.
        refuse(nullptr, processed);
        return nullptr;
    }
    processor.acquireFrameBuffer(dataBuffer, frame);
    if (processor.getCurrentBufferIndex() < 0 || !processor.getCurrentBuffer()) {
        refuse(record, processed);
        return nullptr;
    }
    return record;
}

// Names the buffer written for the frame and marks the frame processed.
inline void deliver(DataBuffer& record, RawFrame& frame, bool* processed, std::uint64_t sharedMemoryId,
                    int index, int bufferSize)
{
    record.timeOfArrival = frame.getTimeOfArrival();
    record.timeOfCapture = frame.getTimeOfCapture();
    record.sharedMemoryId = sharedMemoryId;
    record.bufferIndex = index;
    record.bufferSize = bufferSize;
    frame.setProcessed(true);
    if (processed)
        *processed = true;
}

} // namespace Kestravion::Calc::ProcessedOutput
