// A data processor for tests of the sample road: it converts nothing, and records what it was asked to do.
#pragma once

#include "foundation/threads/Mutex.h"
#include "processing/DataProcessor.h"
#include "processing/ProcessorHost.h"

#include <functional>
#include <ostream>
#include <vector>

namespace Kestravion::Test {

// The output record of the test nodes: which frame the context's latest sample was.
class RecordedDataBuffer : public Calc::DataBuffer
{
public:
    int frameCounter = -1;
};

// processFrame keeps the contract of every processor: it binds the context's output buffer (which records a
// raw frame as the node's last sample and stores its slot there) and marks the frame processed. A frame with
// raw data counts as a conversion; one without (the node's last-sample record) as a frame shared from an
// earlier conversion.
class RecordingDataProcessor : public Calc::DataProcessor
{
public:
    struct Call
    {
        int frameCounter;
        bool converted; // false: shared from the last-sample record
        bool operator==(const Call&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const Call& call)
        {
            return out << "{frame " << call.frameCounter << (call.converted ? ", converted}" : ", shared}");
        }
    };

    explicit RecordingDataProcessor(Calc::ProcessorHost& host)
        : DataProcessor(host)
    {}

    void skipFrame(Calc::DataBuffer*, Calc::RawFrame&, bool* processed) override
    {
        if (processed)
            *processed = false;
    }

    void processFrame(Calc::DataBuffer* dataBuffer, Calc::RawFrame& frame, bool* processed) override
    {
        if (failure)
            failure(frame);
        const bool converted = frame.getRawData() != nullptr;
        acquireFrameBuffer(dataBuffer, frame);
        const bool refused = notReady && notReady(frame.getFrameCounter());
        if (dataBuffer)
            dataBuffer->notReady = refused;
        if (auto* recorded = dynamic_cast<RecordedDataBuffer*>(dataBuffer); recorded && !refused)
            recorded->frameCounter = frame.getFrameCounter();
        frame.setProcessed(true);
        {
            Utils::Threading::AutoLock lock(m_callsLock);
            m_calls.push_back({frame.getFrameCounter(), converted});
        }
        if (processed)
            *processed = true;
    }

    // Called when the node stops streaming for a context, with the node's data-buffer lock held.
    int releaseContext(Calc::ContextKey context) override
    {
        if (onReleaseContext)
            onReleaseContext(context);
        return DataProcessor::releaseContext(context);
    }

    std::vector<Call> calls() const
    {
        Utils::Threading::AutoLock lock(m_callsLock);
        return m_calls;
    }

    // Called first by processFrame; a test makes it throw.
    std::function<void(Calc::RawFrame&)> failure;
    // Whether a frame's conversion leaves the context's record not ready, as a frame the processor refuses.
    std::function<bool(int frameCounter)> notReady;
    std::function<void(Calc::ContextKey)> onReleaseContext;

private:
    mutable Utils::Threading::Mutex m_callsLock;
    std::vector<Call> m_calls KESTRAVION_GUARDED_BY(m_callsLock);
};

} // namespace Kestravion::Test
