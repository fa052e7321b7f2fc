// The FX2 depth nodes' own cost: a Molbrin start (its command lists with the FPGA upload) against the same
// transfers sent straight through a device proxy to the same board model, and the KV290's on-the-fly
// configuration against one clone of a configuration.
#include "camera-model/FpgaImages.h"
#include "camera-model/KV290BoardModel.h"
#include "camera-model/MolbrinBoardModel.h"
#include "device-io/VideoDeviceProxy.h"
#include "device-io/chips/support/ModelBackend.h"
#include "foundation/counting/MakeCounted.h"
#include "foundation/threads/Clock.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/DepthProcessorData.h"
#include "plugin-framework/configurations/FourCC.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "plugin-framework/requests/FwUploadRequest.h"
#include "plugin-framework/requests/UVCCommandRequest.h"
#include "plugins/nodes/kv290-depth/KV290DepthImpl.h"
#include "plugins/nodes/molbrin-depth/MolbrinImpl.h"
#include "support/FX2TransferReplay.h"
#include "support/SandboxedBenchmark.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <vector>

namespace {

using namespace Kestravion;
using ConfigurationPtr = Utils::SmartPtr<DepthBaseConfiguration>;
using Command = Utils::SmartPtr<IO::xuRequest>;
using Transfer = CameraModel::FX2CameraBoardModel::Transfer;

constexpr const char* molbrinImage = "molb_0_11_3_0_0_2_build8_5CGXFC7C7F23.fpp";

Command uvc(IO::UVCPrefix prefix, unsigned int address, unsigned int value)
{
    return Utils::makeCounted<IO::UVCCommandRequest>(prefix, address, value);
}

ConfigurationPtr configuration(uint16_t uid, int framerate, std::vector<uint16_t> uids,
                               std::vector<Command> commands)
{
    auto* depth = new DepthConfiguration(FRAME_FORMAT_QVGA, framerate,
                                         DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, false,
                                         Core::createFourCC(Core::FOURCC_I8IQ), uid, 0);
    depth->setCalibrationUIDs(std::move(uids));
    depth->setCommands(commands);
    return ConfigurationPtr(depth);
}

// A node of class Node over a board model behind the model back end, its descriptor with one configuration
// list of the board's kind.
template <typename Node>
struct NodeOnBoard
{
    NodeOnBoard(std::shared_ptr<CameraModel::FX2CameraBoardModel> board,
                std::vector<ConfigurationPtr> configurations)
    {
        Test::ModelBackend::attachBoard(std::move(board));
        Core::DepthNodeDescriptor::Fields fields;
        fields.node.avDeviceImplGUID = Test::modelVideoBackendGUID;
        descriptor = std::make_unique<Core::DepthNodeDescriptor>(fields);
        descriptor->configurations.emplace(configurations);
        store.setNodeDescriptor(descriptor.get());
        store.setProfile(Core::PROFILE_STREAMING);
        store.selectNodeSpecificSettings(configurations.front());
        node = Utils::makeCounted<Node>();
        node->initialize(&event, &store, &data);
    }
    ~NodeOnBoard()
    {
        node->dispose();
        Test::ModelBackend::detachBoard();
    }

    std::unique_ptr<Core::DepthNodeDescriptor> descriptor;
    Core::DescriptorStore store;
    DepthProcessorData data;
    Core::NodeEvent event{nullptr};
    Utils::SmartPtr<Node> node;
};

// What one start sent, sent again: each vendor request as the board saw it, the image after its upload start,
// and the streaming request that ends the start.
void replay(IO::VideoDeviceProxy& proxy, const std::vector<Transfer>& transfers,
            const std::vector<uint8_t>& image, const ConfigurationPtr& streamed)
{
    Bench::replayVendorRequests(proxy, transfers, [&](const Transfer& transfer) {
        if (transfer.request == 0xBB)
            proxy.write(CameraModel::FX2CameraBoardModel::imageEndpoint, image.data(),
                        static_cast<int>(image.size()));
    });
    proxy.enableStreaming(streamed);
}

// Each iteration times one start of the node and one replay of its transfers; the counters are per start.
void molbrinStartAgainstDirectTransfers(benchmark::State& state)
{
    const auto camera = std::make_shared<CameraModel::MolbrinBoardModel>(10, 0x0B03);
    const std::vector<Command> own{uvc(IO::UVC_PREFIX_GPIO, 3, 0), uvc(IO::UVC_PREFIX_GPIO, 3, 1),
                                   Utils::makeCounted<IO::FwUploadRequest>(molbrinImage),
                                   uvc(IO::UVC_PREFIX_CONTROLLER_REGISTER, 16, 0x0102),
                                   uvc(IO::UVC_PREFIX_LASER_DRIVER_REGISTER, 0x05, 0x34)};
    std::unique_ptr<NodeOnBoard<Plugin::MolbrinImpl>> setUp;
    std::vector<Transfer> transfers;
    std::vector<uint8_t> image;
    IO::VideoDeviceProxy direct(Test::modelVideoBackendGUID, true);
    try {
        setUp = std::make_unique<NodeOnBoard<Plugin::MolbrinImpl>>(
                std::shared_ptr<CameraModel::FX2CameraBoardModel>(camera, &camera->board()),
                std::vector{configuration(0x0101, 30, {0x0101}, own)});
        const ConfigurationPtr streamed = setUp->node->getConfigurations().front();
        {
            const std::lock_guard hold(Test::ModelBackend::boardMutex());
            camera->board().clearTransfers();
        }
        setUp->node->startStreaming(streamed);
        setUp->node->stopStreaming(0);
        const std::lock_guard hold(Test::ModelBackend::boardMutex());
        transfers = camera->board().transfers();
        image = CameraModel::fpgaImageBytes(*CameraModel::findFpgaImage(molbrinImage));
    } catch (const Plugin::PluginException& failure) {
        state.SkipWithError(failure.message().c_str());
        return;
    }
    const ConfigurationPtr streamed = setUp->node->getConfigurations().front();
    double nodeMicroseconds = 0;
    double directMicroseconds = 0;
    try {
        for (auto _ : state) {
            const long long began = Utils::Clock::nowUs();
            setUp->node->startStreaming(streamed);
            const long long started = Utils::Clock::nowUs();
            setUp->node->stopStreaming(0);
            const long long directBegan = Utils::Clock::nowUs();
            replay(direct, transfers, image, streamed);
            const long long replayed = Utils::Clock::nowUs();
            nodeMicroseconds += static_cast<double>(started - began);
            directMicroseconds += static_cast<double>(replayed - directBegan);
        }
    } catch (const Plugin::PluginException& failure) {
        state.SkipWithError(failure.message().c_str());
        return;
    }
    const auto average = benchmark::Counter::kAvgIterations;
    state.counters["node_us"] = benchmark::Counter(nodeMicroseconds, average);
    state.counters["direct_us"] = benchmark::Counter(directMicroseconds, average);
    state.counters["ratio"] = directMicroseconds > 0 ? nodeMicroseconds / directMicroseconds : 0;
    state.counters["transfers"] = static_cast<double>(transfers.size());
}
BENCHMARK(molbrinStartAgainstDirectTransfers)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Each iteration asks for one on-the-fly configuration and makes one clone; the counters are per call.
void onTheFlyAgainstOneClone(benchmark::State& state)
{
    const auto camera = std::make_shared<CameraModel::KV290BoardModel>(10, 0x1302);
    std::vector<ConfigurationPtr> described;
    for (uint16_t uid = 0x0101; uid <= 0x0108; ++uid)
        described.push_back(
                configuration(uid, 60, {uid}, {uvc(IO::UVC_PREFIX_CONTROLLER_REGISTER, 24, uid)}));
    std::unique_ptr<NodeOnBoard<Plugin::KV290DepthImpl>> setUp;
    std::vector<ConfigurationPtr> listed;
    try {
        setUp = std::make_unique<NodeOnBoard<Plugin::KV290DepthImpl>>(
                std::shared_ptr<CameraModel::FX2CameraBoardModel>(camera, &camera->board()), described);
        listed = setUp->node->getConfigurations();
    } catch (const Plugin::PluginException& failure) {
        state.SkipWithError(failure.message().c_str());
        return;
    }
    // The frame names the last listed configuration, at a quarter of its rate.
    const ConfigurationPtr active = configuration(0x0901, 15, {0x0108}, {});
    const auto& model = static_cast<const DepthConfiguration&>(*listed.back());
    double onTheFlyNanoseconds = 0;
    double cloneNanoseconds = 0;
    for (auto _ : state) {
        const long long began = Utils::Clock::nowUs();
        ConfigurationPtr found = setUp->node->getOnTheFlyConfiguration(0, active);
        const long long asked = Utils::Clock::nowUs();
        ConfigurationPtr clone(model.clone());
        const long long cloned = Utils::Clock::nowUs();
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(clone);
        onTheFlyNanoseconds += 1000.0 * static_cast<double>(asked - began);
        cloneNanoseconds += 1000.0 * static_cast<double>(cloned - asked);
    }
    const auto average = benchmark::Counter::kAvgIterations;
    state.counters["on_the_fly_ns"] = benchmark::Counter(onTheFlyNanoseconds, average);
    state.counters["clone_ns"] = benchmark::Counter(cloneNanoseconds, average);
    state.counters["ratio"] = cloneNanoseconds > 0 ? onTheFlyNanoseconds / cloneNanoseconds : 0;
}
BENCHMARK(onTheFlyAgainstOneClone);

} // namespace

int main(int argc, char** argv)
{
    return Kestravion::Bench::runSandboxedBenchmarks(argc, argv);
}
