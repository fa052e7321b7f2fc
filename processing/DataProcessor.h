// Kestravion::Calc::DataProcessor, the base of the node servers' data processors: raw frame buffers,
// a context's hold on the output, and the processing of one sample.
#pragma once

#include "core/nodes/NodeServer.h"

namespace Kestravion::Core {
class ContextServer;
class Sample;
} // namespace Kestravion::Core

namespace Kestravion::Calc {

// Owned by its node server from the concrete node's open to the base close; called with the node's
// data-buffer lock held.
class DataProcessor
{
public:
    DataProcessor();
    virtual ~DataProcessor();
    DataProcessor(const DataProcessor&) = delete;
    DataProcessor& operator=(const DataProcessor&) = delete;

    // A 32-byte-aligned raw frame buffer, null on failure; freed with freeRawBuffer.
    virtual void* allocateRawBuffer(int size);
    virtual void freeRawBuffer(void* buffer);
    // The context no longer streams: 0, or -1 for no context.
    virtual int releaseContext(Core::ContextServer* context);
    // Turns the sample into the current context's output, marks it processed and releases one reference.
    virtual void processFrame(Core::NodeServer::DataBuffer* buffer, Core::Sample* sample,
                              bool* processed) = 0;
};

} // namespace Kestravion::Calc
