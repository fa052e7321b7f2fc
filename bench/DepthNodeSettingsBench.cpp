// A node-wide setting changed on the depth node (compare and store under the record lock, then a copy of the
// whole record handed to the processor) beside a plain copy of the record (goal: at most 2 times).
#include "core/nodes/DepthNodeServer.h"
#include "foundation/counting/MakeCounted.h"
#include "processing/DataProcessor.h"

#include <benchmark/benchmark.h>

namespace Kestravion::Test {
namespace {

// Keeps the last record it is given, as a real processor keeps its settings.
class KeepingProcessor : public Calc::DataProcessor
{
public:
    explicit KeepingProcessor(Calc::ProcessorHost& host)
        : DataProcessor(host)
    {}
    void setProcessorData(const DepthProcessorData& data) override { m_data = data; }
    void skipFrame(Calc::DataBuffer*, Calc::RawFrame&, bool*) override {}
    void processFrame(Calc::DataBuffer*, Calc::RawFrame&, bool*) override {}

private:
    DepthProcessorData m_data;
};

Core::NodeEvent depthEvent()
{
    Core::NodeEvent event(nullptr);
    event.nodeType = Core::NodeServer::depthNodeType;
    return event;
}

// A record as an opened camera's: serial, two laser positions, the descriptor's values.
DepthProcessorData cameraRecord()
{
    DepthProcessorData data;
    data.deviceSerialId = "KIT0000012345";
    data.width = 640;
    data.height = 480;
    data.laserPositions = {{0.0135F, 0.0F, 0.01124F}, {-0.0135F, 0.0F, 0.01124F}};
    return data;
}

void BM_NodeWideSetterChange(benchmark::State& state)
{
    auto node = Utils::makeCounted<Core::DepthNodeServer>(depthEvent(), nullptr);
    node->setDataProcessor(std::make_unique<KeepingProcessor>(*node));
    const DepthProcessorData initial = cameraRecord();
    node->changeProcessorData([&](DepthProcessorData& data) {
        data = initial;
        return true;
    });
    int threshold = 0;
    for (auto _ : state) {
        threshold = threshold == 50 ? 60 : 50;
        const bool changed = node->changeProcessorData([&](DepthProcessorData& data) {
            if (data.confidenceThreshold == threshold)
                return false;
            data.confidenceThreshold = threshold;
            return true;
        });
        benchmark::DoNotOptimize(changed);
    }
}
BENCHMARK(BM_NodeWideSetterChange);

void BM_PlainRecordCopy(benchmark::State& state)
{
    const DepthProcessorData source = cameraRecord();
    DepthProcessorData target;
    for (auto _ : state) {
        target = source;
        benchmark::DoNotOptimize(target);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainRecordCopy);

} // namespace
} // namespace Kestravion::Test
