// The steps the colour and audio processors share around a conversion: binding the context's buffer, a
// turn that gives the context no data, and the common part of a record that names the buffer written.
#pragma once

#include "core/nodes/NodeServer.h"
#include "core/nodes/Sample.h"
#include "processing/DataProcessor.h"

#include <cstdint>

namespace Kestravion::Calc::ProcessedOutput {

// Regions of a pool buffer start at multiples of 32 bytes, for the aligned loads and stores of the passes.
inline std::int64_t roundUpTo32(std::int64_t value)
{
    return (value + 31) / 32 * 32;
}

// No data for the context this turn: record, when given, names no buffer and is not ready; the sample's use
// is consumed either way.
inline void refuse(Core::NodeServer::DataBuffer* record, Core::Sample* sample, bool* processed)
{
    if (record) {
        record->clearBufferReference();
        record->notReady = true;
    }
    if (processed)
        *processed = false;
    sample->release();
}

// Binds the context's output buffer for the sample: the context's record of kind Record, or null when the
// turn has ended already (a record of another kind or none, or no buffer to write: every one is held by
// other contexts, or the shared frame has none), its sample released.
template <class Record>
Record* bind(DataProcessor& processor, Core::NodeServer::DataBuffer* dataBuffer, Core::Sample* sample,
             bool* processed)
{
    auto* record = dynamic_cast<Record*>(dataBuffer);
    if (!record) {
        // There is nowhere to say where the output went: nothing is written.
        refuse(nullptr, sample, processed);
        return nullptr;
    }
    processor.acquireFrameBuffer(dataBuffer, sample);
    if (processor.getCurrentBufferIndex() < 0 || !processor.getCurrentBuffer()) {
        refuse(record, sample, processed);
        return nullptr;
    }
    return record;
}

// Names the buffer written for the sample, marks the sample processed and consumes its use.
inline void deliver(Core::NodeServer::DataBuffer& record, Core::Sample* sample, bool* processed,
                    std::uint64_t sharedMemoryId, int index, int bufferSize)
{
    record.timeOfArrival = sample->getTimeOfArrival();
    record.timeOfCapture = sample->getTimeOfCapture();
    record.sharedMemoryId = sharedMemoryId;
    record.bufferIndex = index;
    record.bufferSize = bufferSize;
    sample->setProcessed(true);
    if (processed)
        *processed = true;
    sample->release();
}

} // namespace Kestravion::Calc::ProcessedOutput
