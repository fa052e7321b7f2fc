// The legacy KV290 node's sensor register cache: a QVGA-D field write whose register is cached against the
// first one after a stop, which reads the register through the sensor port first.
#include "camera-model/KV290LegacyBoardModel.h"
#include "device-io/chips/support/ModelBackend.h"
#include "foundation/counting/MakeCounted.h"
#include "foundation/threads/Clock.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/DepthProcessorData.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "plugin-framework/requests/setI2CRegisterRequest.h"
#include "plugins/nodes/kv290-legacy/KV290DepthLegacyImpl.h"
#include "support/SandboxedBenchmark.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace Kestravion;

// num_lane and ge2_sp_en, two fields of sensor register 94.
constexpr unsigned int firstField = 2000 + 160;
constexpr unsigned int secondField = 2000 + 159;

Utils::SmartPtr<IO::xuRequest> fieldWrite(unsigned int address, unsigned int value)
{
    return Utils::makeCounted<IO::setI2CRegisterRequest>(0x42u, address, value, 1u, 1u);
}

// Each iteration stops the node (untimed), then times its first field write and a second one to the same
// register; the counters are per write.
void cachedFieldWriteAgainstTheFirstAfterAStop(benchmark::State& state)
{
    auto board = std::make_shared<CameraModel::KV290LegacyBoardModel>(10, 0x0102);
    Test::ModelBackend::attachBoard(
            std::shared_ptr<CameraModel::FX2CameraBoardModel>(board, &board->board()));
    Core::DepthNodeDescriptor::Fields fields;
    fields.node.avDeviceImplGUID = Test::modelVideoBackendGUID;
    fields.romElements = Core::DepthNodeDescriptor::ROMElementMap{{4, {0x133, 255}}};
    const auto descriptor = std::make_unique<Core::DepthNodeDescriptor>(fields);
    Core::DescriptorStore store;
    store.setNodeDescriptor(descriptor.get());
    store.setProfile(Core::PROFILE_STREAMING);
    DepthProcessorData data;
    Core::NodeEvent event{nullptr};
    const auto node = Utils::makeCounted<Plugin::KV290DepthLegacyImpl>();
    double firstMicroseconds = 0;
    double cachedMicroseconds = 0;
    try {
        node->initialize(&event, &store, &data);
        unsigned int value = 0;
        for (auto _ : state) {
            state.PauseTiming();
            node->stopStreaming(0);
            state.ResumeTiming();
            const long long start = Utils::Clock::nowUs();
            node->process(fieldWrite(firstField, ++value & 3));
            const long long between = Utils::Clock::nowUs();
            node->process(fieldWrite(secondField, value & 1));
            const long long end = Utils::Clock::nowUs();
            firstMicroseconds += static_cast<double>(between - start);
            cachedMicroseconds += static_cast<double>(end - between);
        }
    } catch (const Plugin::PluginException& failure) {
        state.SkipWithError(failure.message().c_str());
    }
    node->dispose();
    Test::ModelBackend::detachBoard();
    const auto average = benchmark::Counter::kAvgIterations;
    state.counters["first_us"] = benchmark::Counter(firstMicroseconds, average);
    state.counters["cached_us"] = benchmark::Counter(cachedMicroseconds, average);
    state.counters["ratio"] = firstMicroseconds > 0 ? cachedMicroseconds / firstMicroseconds : 0;
}
// Each stop sleeps 150 ms, untimed: a fixed count keeps the run short.
BENCHMARK(cachedFieldWriteAgainstTheFirstAfterAStop)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    return Kestravion::Bench::runSandboxedBenchmarks(argc, argv);
}
