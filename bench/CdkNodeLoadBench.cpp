// Loading ten stored configurations from the controller board memory, against the same one-byte reads sent
// straight through the node's proxy to the board model, in the same run: the directory walk and the blob
// parsing should add little to the transfers (goal: at most 1.2 times). In the sandbox with the CDK model
// back end and the node's plug-in installed.
#include "camera-model/CdkMemoryImage.h"
#include "device-io/VideoDeviceProxy.h"
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/configurations/DepthProcessorData.h"
#include "plugin-framework/configurations/ParameterTypes.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "plugins/cdk/node/TICDKNodeImpl.h"
#include "plugins/cdk/node/support/CdkModelBackend.h"
#include "support/SandboxedBenchmark.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Kestravion;
using CameraModel::CdkBoardModel;
using CameraModel::CdkMemoryImage;
using Clock = std::chrono::steady_clock;

// The node with its directory load reachable.
class MeasuredNode : public Plugin::TICDKNodeImpl
{
public:
    void loadDirectory()
    {
        const Utils::Threading::AutoLock lock(m_mutex);
        loadStoredConfigurations();
    }
};

// A QVGA-D board stack whose controller board holds ten configurations of five parameters each.
std::shared_ptr<CdkBoardModel> boardWithTenConfigurations()
{
    auto model = std::make_shared<CdkBoardModel>(CameraModel::CdkSensorModel::Sensor::QVGA_D);
    const CdkMemoryImage::BoardEntry boards[] = {
            {9, 1, 0x56}, {0x103, 0x1100, 0x53}, {0x102, 0x2000, 0x52}, {4, 1, 0x54}, {4, 1, 0x55}};
    const uint8_t addresses[] = {0x56, 0x53, 0x52, 0x54, 0x55};
    for (std::size_t i = 0; i < 5; ++i)
        model->loadMemory(addresses[i], CdkMemoryImage::boardId(2, boards[i]));
    model->loadMemory(0x53, CdkMemoryImage::intrinsicsTable({}, true), 11);
    model->loadMemory(0x52, {10}, 11);
    std::vector<uint8_t> entries;
    for (const auto& entry : {CdkMemoryImage::floatEntry(PARAMETER_TYPE_FRAME_RATE, 30.0F),
                              CdkMemoryImage::intEntry(PARAMETER_TYPE_NATIVE_FRAME_FORMAT, 4),
                              CdkMemoryImage::intEntry(PARAMETER_TYPE_RAW_OUTPUT_MODE, 1),
                              CdkMemoryImage::boolEntry(PARAMETER_TYPE_DEALIASING_ON, false),
                              CdkMemoryImage::regionEntry(PARAMETER_TYPE_REGION_OF_INTEREST, 0, 0, 320, 240)})
        entries.insert(entries.end(), entry.begin(), entry.end());
    for (unsigned k = 0; k < 10; ++k) {
        CdkMemoryImage::Configuration stored;
        stored.usbFirmwareVersion = 6;
        stored.tofFirmwareVersion = 0x102;
        stored.boards = {boards[1], boards[3], boards[4], boards[0], boards[2]};
        stored.name = "configuration" + std::to_string(k);
        stored.commandEntries = entries;
        model->loadMemory(0x52, CdkMemoryImage::slot(stored, true), 12 + 156 * k);
    }
    model->setTfcFirmwareVersion(0x102);
    model->setNoFirmwareMarker(0xBEEF);
    return model;
}

void BM_LoadTenConfigurationsAgainstTheirReads(benchmark::State& state)
{
    const std::shared_ptr<CdkBoardModel> model = boardWithTenConfigurations();
    Test::CdkModelBackend::attach(model);
    Core::DepthNodeDescriptor descriptor({.node = {.vendorId = 0x0451,
                                                   .productId = 0x9100,
                                                   .nodeImplGUID = Plugin::tiCdkNodeGUID,
                                                   .avDeviceImplGUID = Test::cdkModelVideoBackendGUID}});
    Core::DescriptorStore store;
    store.setNodeDescriptor(&descriptor);
    DepthProcessorData data;
    Core::NodeEvent event(nullptr);
    {
        const Utils::SmartPtr<MeasuredNode> node = Utils::makeCounted<MeasuredNode>();
        node->initialize(&event, &store, &data);
        if (node->getConfigurations().size() != 10) {
            state.SkipWithError("the board's ten configurations did not load");
            node->dispose();
            return;
        }
        // The reads one load sends, to replay them as they were.
        model->clearRequests();
        node->loadDirectory();
        const std::vector<CdkBoardModel::Request> reads = model->requests();
        IO::VideoDeviceProxy& proxy = *node->getAVDeviceProxy();
        std::vector<uint8_t> answer(8);
        Clock::duration loading{};
        Clock::duration replaying{};
        for (auto _ : state) {
            const Clock::time_point start = Clock::now();
            node->loadDirectory();
            const Clock::time_point loaded = Clock::now();
            for (const CdkBoardModel::Request& read : reads)
                proxy.read(read.request, read.value, read.index, answer.data(),
                           static_cast<unsigned short>(read.data.size()));
            const Clock::time_point replayed = Clock::now();
            loading += loaded - start;
            replaying += replayed - loaded;
            model->clearRequests();
        }
        state.counters["reads"] = static_cast<double>(reads.size());
        state.counters["load_us"] = std::chrono::duration<double, std::micro>(loading).count() /
                                    static_cast<double>(state.iterations());
        state.counters["reads_us"] = std::chrono::duration<double, std::micro>(replaying).count() /
                                     static_cast<double>(state.iterations());
        state.counters["ratio"] = std::chrono::duration<double>(loading).count() /
                                  std::chrono::duration<double>(replaying).count();
        node->dispose();
    }
    Test::CdkModelBackend::detach();
}

BENCHMARK(BM_LoadTenConfigurationsAgainstTheirReads)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return Kestravion::Bench::runSandboxedBenchmarks(argc, argv);
}
