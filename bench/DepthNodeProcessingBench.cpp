// The depth data processor's processFrame with every map at QVGA, per raw format, through one context's
// dispatch, beside the depth processor's main pass alone on the same frame (the difference is this class's
// own cost: regions, record, sub-frames, accumulation); dual-frequency frames with dealiasing; and the turn
// of a second context that receives a frame already converted.
#include "camera-model/frames/RawDepthFrames.h"
#include "processing/DepthProcessingTesting.h"
#include "processing/simd/DepthProcessorTesting.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace Kestravion;

constexpr int s_width = 320;
constexpr int s_height = 240;
constexpr int s_pixels = s_width * s_height;

constexpr Core::FourCCs s_codes[] = {Core::FOURCC_PIQ,  Core::FOURCC_I8IQ, Core::FOURCC_M8IQ,
                                     Core::FOURCC_I8CP, Core::FOURCC_I8CD, Core::FOURCC_TI32,
                                     Core::FOURCC_STLR, Core::FOURCC_ABAB, Core::FOURCC_D8IQ};

Test::DepthScene planeScene()
{
    Test::DepthScene scene;
    scene.distance = 1.2;
    scene.focalLengthX = scene.focalLengthY = 0.7 * s_width;
    scene.principalPointX = 0.5 * (s_width - 1);
    scene.principalPointY = 0.5 * (s_height - 1);
    return scene;
}

DepthProcessorData planeSettings(Core::FourCCs code)
{
    DepthProcessorData data = Test::depthStream(code, s_width, s_height);
    data.range = Test::DepthScene::unambiguousRange(80.0F);
    data.dealiasingMode = code == Core::FOURCC_D8IQ ? 1 : 0;
    return data;
}

// A depth processor's host with two contexts, over the best depth processor of the machine.
struct DepthNodeBench
{
    explicit DepthNodeBench(Core::FourCCs code)
        : node(std::make_unique<Test::FrameHost>(
                  [](Calc::ProcessorHost& owner) {
                      return std::make_unique<Calc::DepthNodeDataProcessor>(owner, 0, 0);
                  },
                  [] { return Test::depthRecord(s_pixels); }, 8 * s_pixels, 16,
                  Test::depthBufferSize(s_pixels)))
        , frame(Test::rawDepthFrame(code, s_width, s_height, planeScene()))
    {
        Test::depthProcessorOf(*node).setProcessorData(planeSettings(code));
        Test::depthProcessorOf(*node).setCameraParameters(Test::cameraFor(s_width, s_height));
        for (Test::FrameContext* context : {&first, &second})
            node->addContext(*context);
    }
    bool ready(Test::FrameContext& context) { return !node->record(context)->notReady; }

    Test::SharedMemoryScope sharedMemory;
    Test::FrameContext first;
    Test::FrameContext second;
    std::unique_ptr<Test::FrameHost> node;
    std::vector<std::uint8_t> frame;
};

void depthProcessFrame(benchmark::State& state)
{
    const Core::FourCCs code = s_codes[state.range(0)];
    state.SetLabel(Core::FourCCs_toString(code));
    DepthNodeBench bench(code);
    int counter = 0;
    for (auto _ : state) {
        bench.node->offer(bench.frame, ++counter);
        bench.node->dispatch(bench.first);
    }
    if (!bench.ready(bench.first))
        state.SkipWithError("the frame was not converted");
}

// The main pass and the output passes alone, on the same frame and settings: what processFrame costs beyond.
void depthMainPass(benchmark::State& state)
{
    const Core::FourCCs code = s_codes[state.range(0)];
    state.SetLabel(Core::FourCCs_toString(code));
    std::unique_ptr<Calc::Processor> processor = Calc::createProcessor(0);
    if (!processor || code == Core::FOURCC_ABAB || code == Core::FOURCC_D8IQ) {
        state.SkipWithError("no single main pass decodes this format");
        return;
    }
    processor->configure(planeSettings(code));
    processor->setCameraParameters(Test::cameraFor(s_width, s_height));
    const std::vector<std::uint8_t> frame = Test::rawDepthFrame(code, s_width, s_height, planeScene());
    auto phase = Test::alignedMap<std::int16_t>(s_pixels);
    auto confidence = Test::alignedMap<std::int16_t>(s_pixels);
    auto planes = Test::alignedMap<float>(3 * s_pixels);
    auto planar = Test::alignedMap<std::int16_t>(3 * s_pixels);
    auto vertices = Test::alignedMap<Vertex>(s_pixels);
    auto fpVertices = Test::alignedMap<FPVertex>(s_pixels);
    auto uv = Test::alignedMap<UV>(s_pixels);
    const StereoCameraParameters camera = Test::cameraFor(s_width, s_height);
    const auto* words = reinterpret_cast<const std::uint16_t*>(frame.data());
    for (auto _ : state) {
        Utils::Threading::RecursiveAutoLock guard(processor->lock());
        processor->processRawFrame(processor->framePass(), words, words + frame.size() / 4, confidence.get(),
                                   phase.get(), planes.get());
        processor->interleaveFPVertices(planes.get(), fpVertices.get());
        processor->computeUVMap(planes.get(), uv.get(), &camera);
        processor->convertVerticesToMillimetres(planes.get(), planar.get());
        processor->interleaveVertices(planar.get(), vertices.get());
        benchmark::DoNotOptimize(vertices.get());
    }
}

// A second context's turn: the frame is already in a pool buffer, so only the record is written.
void depthSecondContext(benchmark::State& state)
{
    DepthNodeBench bench(Core::FOURCC_PIQ);
    int counter = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench.node->offer(bench.frame, ++counter);
        bench.node->dispatch(bench.first);
        state.ResumeTiming();
        bench.node->dispatch(bench.second);
    }
    if (!bench.ready(bench.second))
        state.SkipWithError("the second context got no maps");
}

} // namespace

BENCHMARK(depthProcessFrame)->DenseRange(0, 8)->Unit(benchmark::kMicrosecond);
BENCHMARK(depthMainPass)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);
BENCHMARK(depthSecondContext)->Unit(benchmark::kMicrosecond);
