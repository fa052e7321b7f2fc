// Speed of each depth processor pass on each instruction-set level at QVGA and VGA, each next to a memcpy of
// the bytes it reads and writes, and the time of a configuration change (configure and camera parameters) at
// VGA, which a stream stalls for.
#include "processing/simd/DepthProcessors.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace Kestravion;
using Calc::Processor;

struct Level
{
    const char* name;
    std::unique_ptr<Processor> (*make)();
};

template <typename Class>
std::unique_ptr<Processor> make()
{
    return std::make_unique<Class>(0);
}

std::vector<Level> runnableLevels()
{
    bool f[6] = {};
    Processor::queryCpuFeatures(f);
    std::vector<Level> levels{{"SSE2", &make<Calc::SSEProcessor>}};
    if (f[2])
        levels.push_back({"SSSE3", &make<Calc::SSSE3Processor>});
    if (f[3])
        levels.push_back({"SSE4_1", &make<Calc::SSE4_1Processor>});
    if (f[3])
        levels.push_back({"SSE4_2", &make<Calc::SSE4_2Processor>});
    if (f[5] && f[3])
        levels.push_back({"AVX", &make<Calc::AVXProcessor>});
    return levels;
}

StereoCameraParameters cameraOf(int width, int height)
{
    const float f = 0.69F * static_cast<float>(width);
    return StereoCameraParameters(IntrinsicParameters(width, height, f, f, 0.5F * width, 0.5F * height,
                                                      -0.12F, 0.045F, -0.008F, 0.0012F, -0.0021F),
                                  IntrinsicParameters(640, 480, 540.0F, 538.0F, 318.0F, 242.5F, 0.08F, -0.15F,
                                                      0.05F, -0.0009F, 0.0014F),
                                  ExtrinsicParameters(1, 0, 0, 0, 1, 0, 0, 0, 1, 0.025F, -0.003F, 0.0015F));
}

DepthProcessorData settingsOf(int width, int height)
{
    DepthProcessorData data;
    data.width = width;
    data.height = height;
    data.range = 5.0F;
    data.fourCC = {Core::FOURCC_I8CP, false, 4};
    return data;
}

// A configured processor and every map a pass reads or writes, filled with a plausible frame.
struct Frame
{
    Frame(const Level& level, int width, int height)
        : n(static_cast<std::size_t>(width) * height)
        , camera(cameraOf(width, height))
        , processor(level.make())
        , raw(Calc::allocateAligned<std::uint16_t>(4 * n))
        , phase(Calc::allocateAligned<std::int16_t>(n))
        , work(Calc::allocateAligned<std::int16_t>(4 * n))
        , planes(Calc::allocateAligned<float>(3 * n))
        , millimetres(Calc::allocateAligned<std::int16_t>(3 * n))
        , vertices(Calc::allocateAligned<Vertex>(n))
        , fpVertices(Calc::allocateAligned<FPVertex>(n))
        , uv(Calc::allocateAligned<UV>(n))
    {
        processor->configure(settingsOf(width, height));
        processor->setCameraParameters(camera);
        for (std::size_t i = 0; i < 4 * n; ++i)
            raw[i] = static_cast<std::uint16_t>((i * 2654435761U) >> 11);
        for (std::size_t i = 0; i < n; ++i)
            phase[i] = static_cast<std::int16_t>(i % 97 == 0 ? -32767
                                                             : 3000 + (i % width) * 4 + (i / width) * 3);
        std::memset(work.get(), 0, 8 * n);
        Utils::Threading::RecursiveAutoLock guard(processor->lock());
        processor->computeFPVertexPlanes(phase.get(), planes.get());
    }

    std::size_t n;
    StereoCameraParameters camera;
    std::unique_ptr<Processor> processor;
    Calc::AlignedBuffer<std::uint16_t> raw;
    Calc::AlignedBuffer<std::int16_t> phase;
    Calc::AlignedBuffer<std::int16_t> work;
    Calc::AlignedBuffer<float> planes;
    Calc::AlignedBuffer<std::int16_t> millimetres;
    Calc::AlignedBuffer<Vertex> vertices;
    Calc::AlignedBuffer<FPVertex> fpVertices;
    Calc::AlignedBuffer<UV> uv;
};

struct Pass
{
    const char* name;
    std::size_t bytesPerPixel; // read plus written, for the memcpy beside it
    void (*run)(Frame& frame);
};

const Pass s_passes[] = {
        {"decodePhaseConfidenceFrame", 4 + 2 + 2 + 4,
         [](Frame& f) {
             f.processor->decodePhaseConfidenceFrame(f.raw.get(), f.work.get(), f.work.get() + f.n);
         }},
        {"computeFPVertexPlanes", 2 + 12 + 12,
         [](Frame& f) { f.processor->computeFPVertexPlanes(f.phase.get(), f.planes.get()); }},
        {"computeDepthMap", 2 + 4 + 2,
         [](Frame& f) { f.processor->computeDepthMap(f.phase.get(), f.work.get()); }},
        {"convertVerticesToMillimetres", 12 + 6,
         [](Frame& f) { f.processor->convertVerticesToMillimetres(f.planes.get(), f.millimetres.get()); }},
        {"interleaveVertices", 6 + 6,
         [](Frame& f) { f.processor->interleaveVertices(f.millimetres.get(), f.vertices.get()); }},
        {"interleaveFPVertices", 12 + 12,
         [](Frame& f) { f.processor->interleaveFPVertices(f.planes.get(), f.fpVertices.get()); }},
        {"computeUVMap", 4 + 12 + 8,
         [](Frame& f) { f.processor->computeUVMap(f.planes.get(), f.uv.get(), &f.camera); }},
        {"smoothPhaseMap", 2 + 2 + 2 + 4,
         [](Frame& f) {
             std::memcpy(f.work.get(), f.phase.get(), 2 * f.n);
             f.processor->smoothPhaseMap(f.work.get());
         }},
        {"computeIQ", 8 + 4, [](Frame& f) { f.processor->computeIQ(f.work.get(), f.millimetres.get()); }},
        {"deinterleaveBlocks", 4 + 4,
         [](Frame& f) {
             f.processor->deinterleaveBlocks(reinterpret_cast<const std::int16_t*>(f.raw.get()),
                                             f.work.get());
         }},
};

// One frame per level and size, shared by its passes: the ray tables of a VGA frame take a good part of a
// second to build.
Frame& frameOf(const Level& level, int width, int height)
{
    static std::map<std::tuple<std::string, int, int>, std::unique_ptr<Frame>> frames;
    std::unique_ptr<Frame>& frame = frames[{level.name, width, height}];
    if (!frame)
        frame = std::make_unique<Frame>(level, width, height);
    return *frame;
}

void runPass(benchmark::State& state, const Level& level, const Pass& pass, int width, int height)
{
    Frame& frame = frameOf(level, width, height);
    Utils::Threading::RecursiveAutoLock guard(frame.processor->lock());
    for (auto _ : state) {
        pass.run(frame);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.n * pass.bytesPerPixel));
}

// The floor a pass is measured against: copying half its bytes (it reads one half and writes the other).
void runCopy(benchmark::State& state, std::size_t bytes)
{
    std::vector<unsigned char> from(bytes / 2, 1), to(bytes / 2);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// The same code at every level: measured on the factory's choice.
void runConfigurationChange(benchmark::State& state)
{
    const std::unique_ptr<Processor> processor = Calc::createProcessor(0);
    const DepthProcessorData data = settingsOf(640, 480);
    const StereoCameraParameters camera = cameraOf(640, 480);
    for (auto _ : state) {
        processor->configure(data);
        processor->setCameraParameters(camera);
    }
}

[[maybe_unused]] const bool s_registered = [] {
    const std::pair<const char*, std::pair<int, int>> sizes[] = {{"QVGA", {320, 240}}, {"VGA", {640, 480}}};
    for (const auto& [sizeName, size] : sizes) {
        for (const Pass& pass : s_passes) {
            const std::size_t bytes = static_cast<std::size_t>(size.first) * size.second * pass.bytesPerPixel;
            benchmark::RegisterBenchmark((std::string(pass.name) + "/" + sizeName + "/memcpy").c_str(),
                                         runCopy, bytes);
            for (const Level& level : runnableLevels())
                benchmark::RegisterBenchmark(
                        (std::string(pass.name) + "/" + sizeName + "/" + level.name).c_str(), runPass, level,
                        pass, size.first, size.second);
        }
    }
    benchmark::RegisterBenchmark("configure+setCameraParameters/VGA", runConfigurationChange)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
