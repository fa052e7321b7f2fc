// The legacy KV290 node's replay of a generated mode: 0x101's command list without its pause, executed by the
// node on the legacy board model, against the same vendor requests sent bare through a device proxy.
#include "camera-model/KV290LegacyBoardModel.h"
#include "device-io/VideoDeviceProxy.h"
#include "device-io/chips/support/ModelBackend.h"
#include "foundation/counting/MakeCounted.h"
#include "foundation/threads/Clock.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/DepthProcessorData.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "plugins/nodes/kv290-legacy/KV290DepthLegacyImpl.h"
#include "support/FX2TransferReplay.h"
#include "support/SandboxedBenchmark.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <vector>

namespace {

using namespace Kestravion;
using Command = Utils::SmartPtr<IO::xuRequest>;
using Transfer = CameraModel::FX2CameraBoardModel::Transfer;

// The legacy node initialised over a legacy board whose ROM reports sensor and lens type 0 (the standard mode
// list), behind the model back end; disposed and detached at the end.
struct LegacyNodeOnBoard
{
    LegacyNodeOnBoard()
    {
        board->writeLegacyROM(2, 0, 1, 1);
        Test::ModelBackend::attachBoard(
                std::shared_ptr<CameraModel::FX2CameraBoardModel>(board, &board->board()));
        Core::DepthNodeDescriptor::Fields fields;
        fields.node.vendorId = event.hardwareIds.vendorId = 0x04B4;
        fields.node.productId = event.hardwareIds.productId = 0x1003;
        fields.node.avDeviceImplGUID = Test::modelVideoBackendGUID;
        fields.romElements = Core::DepthNodeDescriptor::ROMElementMap{
                {4, {0x133, 255}},
                {0, {CameraModel::KV290LegacyBoardModel::phaseElementAddress, 2}},
                {10, {CameraModel::KV290LegacyBoardModel::hardwareElementAddress, 6}},
                {11, {CameraModel::KV290LegacyBoardModel::versionElementAddress, 4}}};
        descriptor = std::make_unique<Core::DepthNodeDescriptor>(fields);
        store.setNodeDescriptor(descriptor.get());
        store.setProfile(Core::PROFILE_STREAMING);
    }
    ~LegacyNodeOnBoard()
    {
        node->dispose();
        Test::ModelBackend::detachBoard();
    }

    std::vector<Transfer> takeTransfers()
    {
        const std::lock_guard hold(Test::ModelBackend::boardMutex());
        std::vector<Transfer> transfers = board->board().transfers();
        board->board().clearTransfers();
        return transfers;
    }

    std::shared_ptr<CameraModel::KV290LegacyBoardModel> board =
            std::make_shared<CameraModel::KV290LegacyBoardModel>(10, 0x0102);
    std::unique_ptr<Core::DepthNodeDescriptor> descriptor;
    Core::DescriptorStore store;
    DepthProcessorData data;
    Core::NodeEvent event{nullptr};
    Utils::SmartPtr<Plugin::KV290DepthLegacyImpl> node = Utils::makeCounted<Plugin::KV290DepthLegacyImpl>();
};

// 0x101's list without its pause.
std::vector<Command> mode101Replay(Plugin::KV290DepthLegacyImpl& node)
{
    const auto configurations = node.getConfigurations();
    if (configurations.empty() || configurations.front()->getSectionUID() != 0x101)
        throw Plugin::InitializationPluginException("the board offers no mode 0x101");
    std::vector<Command> list;
    for (const Command& command : configurations.front()->getCommands()) {
        if (command->type != IO::XU_REQUEST_SLEEP)
            list.push_back(command);
    }
    return list;
}

// Each iteration times the node's replay of the list and one bare replay of the transfers that replay made
// (the first with the sensor's registers read into the node's cache, the others from it); the counters are
// per replay.
void mode101ReplayAgainstBareTransfers(benchmark::State& state)
{
    LegacyNodeOnBoard setUp;
    IO::VideoDeviceProxy direct(Test::modelVideoBackendGUID, true);
    double nodeMicroseconds = 0;
    double directMicroseconds = 0;
    std::size_t records = 0;
    std::size_t transferCount = 0;
    try {
        setUp.node->initialize(&setUp.event, &setUp.store, &setUp.data);
        const std::vector<Command> list = mode101Replay(*setUp.node);
        records = list.size();
        for (auto _ : state) {
            // What the board saw before, the last bare replay's requests among it, is not this replay's.
            state.PauseTiming();
            setUp.takeTransfers();
            state.ResumeTiming();
            const long long began = Utils::Clock::nowUs();
            for (const Command& command : list)
                setUp.node->process(command);
            const long long replayed = Utils::Clock::nowUs();
            state.PauseTiming();
            const std::vector<Transfer> transfers = setUp.takeTransfers();
            transferCount = transfers.size();
            state.ResumeTiming();
            const long long directBegan = Utils::Clock::nowUs();
            Bench::replayVendorRequests(direct, transfers);
            nodeMicroseconds += static_cast<double>(replayed - began);
            directMicroseconds += static_cast<double>(Utils::Clock::nowUs() - directBegan);
        }
    } catch (const Plugin::PluginException& failure) {
        state.SkipWithError(failure.message().c_str());
        return;
    }
    state.counters["node_us"] = benchmark::Counter(nodeMicroseconds, benchmark::Counter::kAvgIterations);
    state.counters["direct_us"] = benchmark::Counter(directMicroseconds, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = directMicroseconds > 0 ? nodeMicroseconds / directMicroseconds : 0;
    state.counters["records"] = static_cast<double>(records);
    state.counters["transfers"] = static_cast<double>(transferCount);
}
BENCHMARK(mode101ReplayAgainstBareTransfers)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    return Kestravion::Bench::runSandboxedBenchmarks(argc, argv);
}
