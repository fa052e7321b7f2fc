// A data processor for tests of the sample road: it converts nothing, and records what it was asked to do.
#pragma once

#include "core/nodes/NodeServer.h"
#include "core/nodes/Sample.h"
#include "foundation/Mutex.h"
#include "processing/DataProcessor.h"

#include <functional>
#include <ostream>
#include <vector>

namespace Kestravion::Test {

// The output record of the test nodes: which frame the context's latest sample was.
class RecordedDataBuffer : public Core::NodeServer::DataBuffer
{
public:
    int frameCounter = -1;
};

// processFrame keeps the contract of every processor: it binds the context's output buffer (which records a
// raw sample as the node's last sample and stores its slot there), marks the sample processed and releases
// one reference. A sample with raw data counts as a conversion; one without (the node's last-sample record)
// as a frame shared from an earlier conversion.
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

    explicit RecordingDataProcessor(Core::NodeServer* node)
        : DataProcessor(node)
    {}

    void skipFrame(Core::NodeServer::DataBuffer*, Core::Sample*, bool* processed) override
    {
        if (processed)
            *processed = false;
    }

    void processFrame(Core::NodeServer::DataBuffer* dataBuffer, Core::Sample* sample,
                      bool* processed) override
    {
        if (failure)
            failure(*sample);
        const bool converted = sample->getRawBuffer() != nullptr;
        acquireFrameBuffer(dataBuffer, sample);
        if (auto* recorded = dynamic_cast<RecordedDataBuffer*>(dataBuffer))
            recorded->frameCounter = sample->getFrameCounter();
        sample->setProcessed(true);
        {
            Utils::Threading::AutoLock lock(m_callsLock);
            m_calls.push_back({sample->getFrameCounter(), converted});
        }
        if (processed)
            *processed = true;
        sample->release();
    }

    std::vector<Call> calls() const
    {
        Utils::Threading::AutoLock lock(m_callsLock);
        return m_calls;
    }

    // Called first by processFrame; a test makes it throw.
    std::function<void(Core::Sample&)> failure;

private:
    mutable Utils::Threading::Mutex m_callsLock;
    std::vector<Call> m_calls KESTRAVION_GUARDED_BY(m_callsLock);
};

} // namespace Kestravion::Test
