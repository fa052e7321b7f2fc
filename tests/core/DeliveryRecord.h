// What the test nodes delivered to each context: every new frame of the context's output, with its dropped
// counts at the time.
#pragma once

#include "core/RecordingDataProcessor.h"
#include "core/nodes/NodeServer.h"
#include "foundation/threads/Mutex.h"

#include <map>
#include <ostream>
#include <vector>

namespace Kestravion::Test {

class DeliveryRecord
{
public:
    struct Delivery
    {
        int frameCounter;
        int dropped;
        int cumulativeDropped;
        bool operator==(const Delivery&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const Delivery& delivery)
        {
            return out << "{frame " << delivery.frameCounter << ", dropped " << delivery.dropped
                       << ", cumulative " << delivery.cumulativeDropped << "}";
        }
    };

    // For a node's deliver: notes the frame the context's output holds when it is new for the context.
    void record(Core::NodeServer& node, Core::ContextServer* context)
    {
        int frameCounter = -1;
        if (auto* buffer = dynamic_cast<RecordedDataBuffer*>(node.lockDataBuffer(context)))
            frameCounter = buffer->frameCounter;
        node.unlockDataBuffers();
        Delivery delivery{frameCounter, 0, 0};
        node.getDroppedSampleCounts(context, &delivery.cumulativeDropped, &delivery.dropped);
        Utils::Threading::AutoLock lock(m_lock);
        std::vector<Delivery>& list = m_deliveries[context];
        if (frameCounter >= 0 && (list.empty() || list.back().frameCounter != frameCounter))
            list.push_back(delivery);
    }

    std::vector<Delivery> deliveries(Core::ContextServer* context)
    {
        Utils::Threading::AutoLock lock(m_lock);
        return m_deliveries[context];
    }

private:
    Utils::Threading::Mutex m_lock;
    std::map<Core::ContextServer*, std::vector<Delivery>> m_deliveries KESTRAVION_GUARDED_BY(m_lock);
};

} // namespace Kestravion::Test
