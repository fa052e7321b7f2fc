// The viewer's depth sample handler per sample with nine buffers, one or all of them displayed, in a
// standalone context, against a copy of the same bytes into the same slots (goal: at most 3 times with the
// Depth buffer displayed): built once for the emulated KV150 (QQVGA) in the sandbox under the camera rig,
// once with KESTRAVION_VIEWER_BENCH_KIT for the camera kit's VGA frames.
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

// What the handler copies into one buffer's write slot from the kept sample: the buffer's map (the Combined
// buffer's slot takes the phase map too), or for a deviation buffer its accumulator's sigma image.
struct SlotCopy
{
    BufferData* buffer;
    const void* source;
    std::size_t bytes;
};

template <typename T>
SlotCopy copyOf(BufferData* buffer, const Pointer<T>& map)
{
    return {buffer, static_cast<const T*>(map), sizeof(T) * static_cast<std::size_t>(map.size())};
}

SlotCopy sigmaCopyOf(BufferData* buffer, const StandardDeviation& deviation)
{
    return {buffer, deviation.getSigmaImage(),
            sizeof(float) * static_cast<std::size_t>(deviation.valueCount())};
}

// After a first sample through the handler, which makes the sigma images.
std::vector<SlotCopy> slotCopies()
{
    Depth::SampleData sample = theSession->catcher.kept.sampleData;
    DepthNodeData* node = theSession->node;
    std::vector<SlotCopy> copies;
    for (BufferData* buffer : node->buffers) {
        switch (buffer->type) {
        case BufferType::Phase:
        case BufferType::Combined:
            copies.push_back(copyOf(buffer, sample.getPhaseMap()));
            break;
        case BufferType::Confidence:
            copies.push_back(copyOf(buffer, sample.getConfidenceMap()));
            break;
        case BufferType::Depth:
            copies.push_back(copyOf(buffer, sample.getDepthMap()));
            break;
        case BufferType::DepthFloatingPoint:
            copies.push_back(copyOf(buffer, sample.getDepthMapFloatingPoint()));
            break;
        case BufferType::Vertices:
            copies.push_back(copyOf(buffer, sample.getVertices()));
            break;
        case BufferType::VerticesFloatingPoint:
            copies.push_back(copyOf(buffer, sample.getVerticesFloatingPoint()));
            break;
        case BufferType::DepthSigma:
            copies.push_back(sigmaCopyOf(buffer, node->depthDeviation));
            break;
        case BufferType::ConfidenceSigma:
            copies.push_back(sigmaCopyOf(buffer, node->confidenceDeviation));
            break;
        default:
            break;
        }
    }
    return copies;
}

// The handler per sample with nine buffers, against its yardstick: a copy of the same bytes into the same
// slots, each buffer's slot flipped first as the handler flips it. Both run in every repetition, one after
// the other, so they meet the same caches and the same load on the machine. The argument is how many of the
// buffers a window shows: the Depth buffer alone, or all of them (every slot is filled either way; only the
// shown buffers get their pictures). The time is the handler's; "copy" is the yardstick's and "ratio" the
// handler's time over it (goal: at most 3 with the Depth buffer shown).
void BM_DepthHandlerAgainstACopyIntoItsSlots(benchmark::State& state)
{
    if (!ready(state))
        return;
    const bool allShown = state.range(0) == static_cast<std::int64_t>(std::size(benchTypes));
    for (BufferData* buffer : theSession->node->buffers)
        buffer->displayed = allShown || buffer->type == BufferType::Depth;
    KestravionThread* thread = KestravionThread::instance();
    thread->onNewDepthSample(theSession->depth, theSession->catcher.kept);
    const std::vector<SlotCopy> copies = slotCopies();
    using Clock = std::chrono::steady_clock;
    Clock::duration handler{};
    Clock::duration copy{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        thread->onNewDepthSample(theSession->depth, theSession->catcher.kept);
        const Clock::time_point handled = Clock::now();
        for (const SlotCopy& slot : copies) {
            slot.buffer->flipWriteSlot();
            std::memcpy(slot.buffer->writingSlot().data, slot.source, slot.bytes);
        }
        benchmark::ClobberMemory();
        const Clock::time_point copied = Clock::now();
        handler += handled - start;
        copy += copied - handled;
        state.SetIterationTime(std::chrono::duration<double>(handled - start).count());
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["copy_us"] = std::chrono::duration<double, std::micro>(copy).count() / iterations;
    state.counters["ratio"] = std::chrono::duration<double>(handler) / std::chrono::duration<double>(copy);
    for (BufferData* buffer : theSession->node->buffers)
        if (buffer->noData)
            state.SkipWithError(("no data in " + buffer->getTypeName().toStdString()).c_str());
}
BENCHMARK(BM_DepthHandlerAgainstACopyIntoItsSlots)
        ->ArgName("displayed")
        ->Arg(1)
        ->Arg(static_cast<std::int64_t>(std::size(benchTypes)))
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);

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
