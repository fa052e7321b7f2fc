// A node server without plug-in for tests of the dispatch: the test hands it frames one by one.
#pragma once

#include "core/DeliveryRecord.h"
#include "core/HandFedNodeServer.h"
#include "core/RecordingDataProcessor.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Kestravion::Test {

// A depth node of 64-byte frames converted by the recording processor. deliver() records, per context, each
// new frame the context's output holds with the context's dropped counts.
class ScriptedNodeServer : public HandFedNodeServer
{
public:
    using Delivery = DeliveryRecord::Delivery;

    explicit ScriptedNodeServer(Core::DeviceServer* device = nullptr)
        : HandFedNodeServer(1, "/dev/video-scripted", device, 64)
    {
        auto processor = std::make_unique<RecordingDataProcessor>(*this);
        m_processor = processor.get();
        attachProcessor(std::move(processor), 16, 64);
    }

    // A new frame with arrival time frameCounter * 1000 µs; false when every sample is taken.
    bool offer(int frameCounter) { return HandFedNodeServer::offer(nullptr, 64, frameCounter); }

    void deliver(Core::ContextServer* context) override
    {
        ++deliveryAttempts;
        if (failingDelivery)
            throw InvalidOperationException();
        m_deliveries.record(*this, context);
    }

    std::vector<Delivery> deliveries(Core::ContextServer* context)
    {
        return m_deliveries.deliveries(context);
    }

    RecordingDataProcessor& processor() { return *m_processor; }

    // Counts the dispatches that selected the node for a context: such a pass has begun.
    bool selectContext(Core::ContextServer* context) override
    {
        const bool selected = HandFedNodeServer::selectContext(context);
        if (selected && context)
            ++selections;
        return selected;
    }

    std::atomic<bool> failingDelivery{false};
    // Every call of deliver, failed or not.
    std::atomic<int> deliveryAttempts{0};
    std::atomic<int> selections{0};

    int configureDataBuffer(Core::ContextServer*) override { return 64; }
    std::unique_ptr<DataBuffer> createDataBuffer(Core::ContextServer*) override
    {
        return std::make_unique<RecordedDataBuffer>();
    }

private:
    DeliveryRecord m_deliveries;
    RecordingDataProcessor* m_processor; // owned by the node
};

} // namespace Kestravion::Test
