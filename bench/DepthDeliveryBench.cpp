// The depth node's deliver of a 640 x 480 sample with every map chosen, beside a memcpy of the 48 bytes a
// pixel its references describe (goal: at most 0.05 times). Delivery copies no map: its cost is the seven
// references, the IMU and sample data objects and the two raises to a server-side context.
#include <Kestravion/DepthNode.h>

#include "core/context/ContextServer.h"
#include "core/nodes/DepthNodeServer.h"
#include "core/nodes/DepthSampleLayout.h"
#include "core/nodes/NodeServerLocks.h"
#include "foundation/counting/MakeCounted.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace Kestravion::Test {
namespace {

constexpr int width = 640;
constexpr int height = 480;
constexpr std::size_t slotBytes = std::size_t{48} * width * height;

// A context in the server whose client takes every notification at once; each is dropped.
class SilentContext : public Core::ContextServer
{
public:
    void sendNotification(const Utils::ByteArray&) override {}
    void waitAcknowledgement() override {}
};

Core::NodeEvent depthEvent()
{
    Core::NodeEvent event(nullptr);
    event.nodeType = Core::NodeServer::depthNodeType;
    return event;
}

void BM_DepthDeliverEveryMapVga(benchmark::State& state)
{
    auto node = Utils::makeCounted<Core::DepthNodeServer>(depthEvent(), nullptr);
    SilentContext context;
    node->registerContext(&context);
    for (Core::DepthOutput output :
         {Core::DepthOutput::EnableConfidenceMap, Core::DepthOutput::EnablePhaseMap,
          Core::DepthOutput::EnableDepthMap, Core::DepthOutput::EnableDepthMapFloatingPoint,
          Core::DepthOutput::EnableVertices, Core::DepthOutput::EnableVerticesFloatingPoint,
          Core::DepthOutput::EnableUvMap, Core::DepthOutput::EnableAccelerometer})
        node->setOutput(&context, output, true);
    {
        Core::DataBufferHold<Core::DepthNodeServer::DataBuffer> hold(*node, &context);
        Core::DepthNodeServer::DataBuffer& buffer = *hold.buffer();
        buffer.bufferSize = Core::DepthSampleLayout::configure(buffer, width, height);
        buffer.sharedMemoryId = 0x1234567800000001ULL;
        buffer.bufferIndex = 5;
        buffer.notReady = false;
        buffer.timeOfCapture = 1000;
        buffer.timeOfArrival = 2000;
        // A version-4 frame's histogram.
        buffer.metadata.autoExposure.exposureHistogram.assign(79, 17);
    }
    context.setRunning(true);
    node->enableEvent(DepthNode::NewSampleReceivedEvent::eventID, &context, true);
    node->enableEvent(DepthNode::NewSampleReceived2Event::eventID, &context, true);
    for (auto _ : state)
        node->deliver(&context);
    node->unregisterContext(&context);
    context.dispose();
}
BENCHMARK(BM_DepthDeliverEveryMapVga);

void BM_MemcpyOfTheDepthSlotVga(benchmark::State& state)
{
    std::vector<unsigned char> source(slotBytes, 0x5a);
    std::vector<unsigned char> destination(slotBytes);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), source.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(slotBytes));
}
BENCHMARK(BM_MemcpyOfTheDepthSlotVga);

} // namespace
} // namespace Kestravion::Test
