// The colour node's deliver of a 1280 x 720 MJPEG sample (both outputs chosen) beside a memcpy of its colour
// map (goal: at most 0.05 times), and the audio node's deliver of one 50 ms sample. Delivery copies no
// frame bytes: its cost is the references, the sample data object and the raise to a server-side context.
#include <Kestravion/AudioNode.h>
#include <Kestravion/ColorNode.h>

#include "core/context/ContextServer.h"
#include "core/nodes/AudioNodeServer.h"
#include "core/nodes/ColorNodeServer.h"
#include "core/nodes/NodeServerLocks.h"
#include "foundation/counting/MakeCounted.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace Kestravion::Test {
namespace {

constexpr int mjpegMapBytes = 1280 * 720 * 3;

// A context in the server whose client takes every notification at once; each is dropped.
class SilentContext : public Core::ContextServer
{
public:
    void sendNotification(const Utils::ByteArray&) override {}
    void waitAcknowledgement() override {}
};

Core::NodeEvent eventOfType(int nodeType)
{
    Core::NodeEvent event(nullptr);
    event.nodeType = nodeType;
    return event;
}

// A colour node as one streaming a 720p MJPEG configuration would be; no plug-in is needed to deliver.
class MjpegColorNode : public Core::ColorNodeServer
{
public:
    MjpegColorNode()
        : NodeServer(eventOfType(colorNodeType), nullptr)
        , ColorNodeServer(eventOfType(colorNodeType), nullptr)
    {}
    ColorNodeValues::Configuration currentConfiguration() override
    {
        return {FRAME_FORMAT_WXGA_H, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_MJPEG};
    }
};

// The record a processor leaves after a sample: where its output lies in the shared-memory ring.
void fillOutput(Core::NodeServer::DataBuffer& buffer, int slotBytes)
{
    buffer.sharedMemoryId = 0x1234567800000001ULL;
    buffer.bufferIndex = 5;
    buffer.bufferSize = slotBytes;
    buffer.notReady = false;
    buffer.timeOfCapture = 1000;
    buffer.timeOfArrival = 2000;
}

void BM_ColorDeliverMjpeg720p(benchmark::State& state)
{
    auto node = Utils::makeCounted<MjpegColorNode>();
    SilentContext context;
    node->registerContext(&context);
    node->setEnableColorMap(&context, true);
    node->setEnableCompressedData(&context, true);
    {
        Core::DataBufferHold<Core::ColorDataBuffer> hold(*node, &context);
        fillOutput(*hold.buffer(), Core::ColorNodeServer::outputSlotSize);
        hold.buffer()->colorMapSize = mjpegMapBytes;
        hold.buffer()->colorMapCapacity = mjpegMapBytes;
        hold.buffer()->compressedDataSize = 180000;
    }
    context.setRunning(true);
    node->enableEvent(ColorNode::NewSampleReceivedEvent::eventID, &context, true);
    for (auto _ : state)
        node->deliver(&context);
    node->unregisterContext(&context);
    context.dispose();
}
BENCHMARK(BM_ColorDeliverMjpeg720p);

void BM_MemcpyOfTheColourMap720p(benchmark::State& state)
{
    std::vector<unsigned char> source(mjpegMapBytes, 0x5a);
    std::vector<unsigned char> destination(mjpegMapBytes);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), source.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * mjpegMapBytes);
}
BENCHMARK(BM_MemcpyOfTheColourMap720p);

void BM_AudioDeliverPerSample(benchmark::State& state)
{
    auto node =
            Utils::makeCounted<Core::AudioNodeServer>(eventOfType(Core::NodeServer::audioNodeType), nullptr);
    SilentContext context;
    node->registerContext(&context);
    {
        Core::DataBufferHold<Core::AudioDataBuffer> hold(*node, &context);
        fillOutput(*hold.buffer(), Core::AudioNodeServer::audioDataCapacity);
        hold.buffer()->audioDataSize = 9600;
    }
    context.setRunning(true);
    node->enableEvent(AudioNode::NewSampleReceivedEvent::eventID, &context, true);
    for (auto _ : state)
        node->deliver(&context);
    state.SetItemsProcessed(state.iterations());
    node->unregisterContext(&context);
    context.dispose();
}
BENCHMARK(BM_AudioDeliverPerSample);

} // namespace
} // namespace Kestravion::Test
