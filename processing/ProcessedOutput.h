// The closing steps the colour and audio processors share: a turn that gives a context no data, and the
// common part of a record that names the buffer written.
#pragma once

#include "core/nodes/NodeServer.h"
#include "core/nodes/Sample.h"

#include <cstdint>

namespace Kestravion::Calc::ProcessedOutput {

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
