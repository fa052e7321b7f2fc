// The viewer's depth sample handler per sample with nine buffers, one or all of them displayed, in a
// standalone context, against a memcpy of the maps it copies from the same sample (goal: at most 3 times with
// one displayed): built once for the emulated KV150 (QQVGA) in the sandbox under the camera rig, once with
// KESTRAVION_VIEWER_BENCH_KIT for the camera kit's VGA frames.
#include "app/BufferData.h"
#include "app/DepthNodeData.h"
#include "app/DeviceData.h"
#include "app/KestravionSession.h"
#include "app/KestravionThread.h"

#include "support/SandboxedBenchmark.h"
#include "tests/Apps/KestravionViewer/DepthMapSwitches.h"

#include <Kestravion/EventHandler.h>

#ifdef KESTRAVION_VIEWER_BENCH_KIT
#include "tests/kit/CameraKit.h"
#endif

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

using namespace Kestravion;

// Phase, confidence, depth, floating-point depth, both vertex kinds, both deviations and the combined view.
constexpr BufferType benchTypes[] = {BufferType::Phase,      BufferType::Confidence,
                                     BufferType::Depth,      BufferType::DepthFloatingPoint,
                                     BufferType::Vertices,   BufferType::VerticesFloatingPoint,
                                     BufferType::DepthSigma, BufferType::ConfidenceSigma,
                                     BufferType::Combined};

// Keeps the first sample the node delivers.
struct SampleCatcher
{
    void sample(DepthNode, DepthNode::NewSampleReceived2Data data)
    {
        if (!caught) {
            kept = data;
            caught = true;
        }
    }
    DepthNode::NewSampleReceived2Data kept;
    std::atomic<bool> caught = false;
};

#ifdef KESTRAVION_VIEWER_BENCH_KIT
// The kit's depth node streams by itself at this rate, in the VGA configuration its camera offers.
void chooseVga(Context& context, DepthNode& depth)
{
    for (const DepthNode::Configuration& configuration : depth.getConfigurations()) {
        if (configuration.frameFormat != FRAME_FORMAT_VGA)
            continue;
        context.requestControl(depth, 5000);
        depth.setConfiguration(configuration);
        context.releaseControl(depth);
        return;
    }
}
#endif

struct Session
{
    Session()
    {
#ifdef KESTRAVION_VIEWER_BENCH_KIT
        setenv(Test::streamFramesPerSecondVariable, "30", 1);
#endif
        KestravionSession::setStandalone(true);
        session = KestravionSession::instance();
        context = session->getContext();
        loop = std::thread([this] { context.run(); });
        for (int i = 0; i < 1000 && context.getDevices().empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (context.getDevices().empty())
            return;
        Device device = context.getDevices()[0];
        for (Node node : device.getNodes())
            if (node.is<DepthNode>())
                depth = node.as<DepthNode>();
        if (!depth.isSet())
            return;
#ifdef KESTRAVION_VIEWER_BENCH_KIT
        chooseVga(context, depth);
#endif
        deviceItem = RefCounted::create<DeviceData>(device, std::vector<PropertyBase>{});
        session->appendDevice(deviceItem);
        node = RefCounted::create<DepthNodeData>(
                Node(depth), deviceItem, std::vector<PropertyBase>{}, nullptr,
                std::make_unique<DepthNode::Configuration>(depth.getConfiguration()), depth.getRange());
        for (BufferType type : benchTypes)
            node->addBuffer(RefCounted::create<BufferData>(node, type));
        session->appendNode(node);
        {
            Utils::Threading::AutoLock lock(session->paletteMutex());
            node->roi = {0, 0, 9, 4};
        }
        Test::enableViewerDepthMaps(depth);
        depth.newSampleReceived2Event().connect(
                std::make_unique<MethodHandler<DepthNode, DepthNode::NewSampleReceived2Data, SampleCatcher>>(
                        &catcher, &SampleCatcher::sample)
                        .release());
        context.registerNode(depth);
        session->startStreaming();
        for (int i = 0; i < 1000 && !catcher.caught; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The node stops so that its frames do not compete with the measurement; the kept sample's maps stay.
        context.stopNodes();
    }
    ~Session()
    {
        context.quit();
        if (loop.joinable())
            loop.join();
        KestravionSession::destroyInstance();
    }

    KestravionSession* session = nullptr;
    Context context;
    std::thread loop;
    DepthNode depth;
    DeviceData* deviceItem = nullptr;
    DepthNodeData* node = nullptr;
    SampleCatcher catcher;
};

Session* theSession = nullptr;

bool ready(benchmark::State& state)
{
    if (!theSession || !theSession->catcher.caught) {
        state.SkipWithError("no sample of the emulated camera");
        return false;
    }
    return true;
}

// The argument is how many of the nine buffers a window shows: the Depth buffer alone, or all of them. Every
// buffer's slot is filled either way; only the shown ones get their pictures.
void BM_DepthHandlerNineBuffers(benchmark::State& state)
{
    if (!ready(state))
        return;
    const bool allShown = state.range(0) == static_cast<std::int64_t>(std::size(benchTypes));
    for (BufferData* buffer : theSession->node->buffers)
        buffer->displayed = allShown || buffer->type == BufferType::Depth;
    KestravionThread* thread = KestravionThread::instance();
    for (auto _ : state)
        thread->onNewDepthSample(theSession->depth, theSession->catcher.kept);
    for (BufferData* buffer : theSession->node->buffers)
        if (buffer->noData)
            state.SkipWithError(("no data in " + buffer->getTypeName().toStdString()).c_str());
}
BENCHMARK(BM_DepthHandlerNineBuffers)
        ->ArgName("displayed")
        ->Arg(1)
        ->Arg(static_cast<std::int64_t>(std::size(benchTypes)))
        ->Unit(benchmark::kMicrosecond);

template <typename T>
void addMap(std::vector<std::pair<const void*, std::size_t>>& maps, const Pointer<T>& map)
{
    maps.push_back({static_cast<const T*>(map), sizeof(T) * static_cast<std::size_t>(map.size())});
}

std::vector<std::pair<const void*, std::size_t>> copiedMaps()
{
    Depth::SampleData sample = theSession->catcher.kept.sampleData;
    std::vector<std::pair<const void*, std::size_t>> maps;
    addMap(maps, sample.getPhaseMap());
    addMap(maps, sample.getConfidenceMap());
    addMap(maps, sample.getDepthMap());
    addMap(maps, sample.getDepthMapFloatingPoint());
    addMap(maps, sample.getVertices());
    addMap(maps, sample.getVerticesFloatingPoint());
    addMap(maps, sample.getPhaseMap());
    return maps;
}

// The goal's yardstick: every map into one target, which stays in the cache.
void BM_MemcpyOfTheCopiedMaps(benchmark::State& state)
{
    if (!ready(state))
        return;
    const std::vector<std::pair<const void*, std::size_t>> maps = copiedMaps();
    std::vector<unsigned char> target(4 * 1024 * 1024);
    for (auto _ : state) {
        for (const auto& [data, bytes] : maps)
            std::memcpy(target.data(), data, bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyOfTheCopiedMaps)->Unit(benchmark::kMicrosecond);

// The handler's own floor: each map into a target of its own, as into the buffers' slots (two a buffer, so
// that a sample writes where the one before did not).
void BM_MemcpyIntoTargetsOfTheirOwn(benchmark::State& state)
{
    if (!ready(state))
        return;
    const std::vector<std::pair<const void*, std::size_t>> maps = copiedMaps();
    std::vector<std::vector<unsigned char>> targets;
    for (const auto& map : maps)
        for (int slot = 0; slot < 2; ++slot)
            targets.emplace_back(map.second, 1);
    std::size_t flip = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < maps.size(); ++i)
            std::memcpy(targets[2 * i + flip].data(), maps[i].first, maps[i].second);
        flip = 1 - flip;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyIntoTargetsOfTheirOwn)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv(KESTRAVION_BENCHMARK_SANDBOXED))
        return Kestravion::Bench::runInSandbox(argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        Session session;
        theSession = &session;
        benchmark::RunSpecifiedBenchmarks();
        theSession = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
