// Speed of each depth processor pass on each instruction-set level at QVGA, VGA and OVVGA (636 x 480), each
// next to a memcpy of the bytes it reads and writes; the main pass with the raw path's output passes, filters
// off and on; and the time of a configuration change (configure and camera parameters) at VGA, which a stream
// stalls for.
#include "processing/simd/DepthProcessors.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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
    if (f[4])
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

// A pass runs with its processor's lock held: runPass takes it around the measured loop, and each pass
// asserts it, since the lock analysis cannot follow it through the table's function pointers.
struct Pass
{
    const char* name;
    std::size_t bytesPerPixel; // read plus written, for the memcpy beside it
    void (*run)(Frame& frame);
};

const Pass s_passes[] = {
        {"decodePhaseConfidenceFrame", 4 + 2 + 2 + 2, // raw words and gradient read, two maps written
         [](Frame& f) {
             f.processor->lock().assertHeld();
             f.processor->decodePhaseConfidenceFrame(f.processor->framePass(), f.raw.get(), f.work.get(),
                                                     f.work.get() + f.n);
         }},
        {"computeFPVertexPlanes", 2 + 12 + 12,
         [](Frame& f) {
             f.processor->lock().assertHeld();
             f.processor->computeFPVertexPlanes(f.phase.get(), f.planes.get());
         }},
        {"computeDepthMap", 2 + 4 + 2,
         [](Frame& f) {
             f.processor->lock().assertHeld();
             f.processor->computeDepthMap(f.phase.get(), f.work.get());
         }},
        {"convertVerticesToMillimetres", 12 + 6,
         [](Frame& f) {
             f.processor->lock().assertHeld();
             f.processor->convertVerticesToMillimetres(f.planes.get(), f.millimetres.get());
         }},
        {"interleaveVertices", 6 + 6,
         [](Frame& f) {
             f.processor->lock().assertHeld();
             f.processor->interleaveVertices(f.millimetres.get(), f.vertices.get());
         }},
        {"interleaveFPVertices", 12 + 12,
         [](Frame& f) {
             f.processor->lock().assertHeld();
             f.processor->interleaveFPVertices(f.planes.get(), f.fpVertices.get());
         }},
        {"computeUVMap", 4 + 12 + 8,
         [](Frame& f) {
             f.processor->lock().assertHeld();
             f.processor->computeUVMap(f.planes.get(), f.uv.get(), &f.camera);
         }},
        // The copy of the map (2 + 2), the map read (2), weights and products written (2 + 4) and read twice
        // as the running sums add and drop each row (12), and the map rewritten (2 + 2).
        // Every output map of a frame in one walk, left-handed as by default: the planes and colour rays
        // read, the records, UV map and millimetre planes written, and the planes' Y rewritten.
        {"writeOutputMaps", 12 + 12 + 12 + 8 + 6 + 6 + 4,
         [](Frame& f) {
             f.processor->lock().assertHeld();
             f.processor->writeOutputMaps({f.planes.get(), f.fpVertices.get(), f.uv.get(), &f.camera,
                                           f.millimetres.get(), f.vertices.get(), true});
         }},
        {"smoothPhaseMap", 4 + 2 + 6 + 12 + 4,
         [](Frame& f) {
             f.processor->lock().assertHeld();
             std::memcpy(f.work.get(), f.phase.get(), 2 * f.n);
             f.processor->smoothPhaseMap(f.work.get());
         }},
        {"computeIQ", 8 + 4,
         [](Frame& f) {
             f.processor->lock().assertHeld();
             f.processor->computeIQ(f.work.get(), f.millimetres.get());
         }},
        {"deinterleaveBlocks", 4 + 4,
         [](Frame& f) {
             f.processor->lock().assertHeld();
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

// The same code at every level: measured on the factory's choice. Each iteration switches between two
// configurations of one size (format and filters), with the camera's parameters handed over again as the
// node does; with newIntrinsics the depth camera's focal length changes too, so every table is rebuilt.
void runConfigurationChange(benchmark::State& state, bool newIntrinsics)
{
    const std::unique_ptr<Processor> processor = Calc::createProcessor(0);
    DepthProcessorData data[2] = {settingsOf(640, 480), settingsOf(640, 480)};
    data[1].fourCC = {Core::FOURCC_I8IQ, false, 4};
    data[1].confidenceFilterArgs.enabled = true;
    data[1].eparSmootherFilterArgs.enabled = true;
    StereoCameraParameters camera[2] = {cameraOf(640, 480), cameraOf(640, 480)};
    if (newIntrinsics)
        camera[1].depthIntrinsics.fx *= 1.01F;
    // A stream that runs already has its camera's tables.
    processor->configure(data[0]);
    processor->setCameraParameters(camera[0]);
    int k = 0;
    for (auto _ : state) {
        k ^= 1;
        processor->configure(data[k]);
        processor->setCameraParameters(camera[k]);
    }
}

[[maybe_unused]] const bool s_registered = [] {
    const std::pair<const char*, std::pair<int, int>> sizes[] = {
            {"QVGA", {320, 240}}, {"VGA", {640, 480}}, {"OVVGA", {636, 480}}};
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
    benchmark::RegisterBenchmark("configure+setCameraParameters/VGA", runConfigurationChange, false)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("configure+setCameraParameters/VGA/new intrinsics", runConfigurationChange,
                                 true)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace

// ---- The main pass with the raw path's output passes ----
//
// processRawFrame and then every output map of the raw path (float vertices, UV map, millimetre planes,
// vertices) in the one walk the depth data processor runs, writing into the regions of one pool-like buffer,
// each on a 32-byte boundary. Beside each, in the same run, a memcpy moving the same bytes; the counters give
// ns and bytes per pixel and the ratio.

namespace {

const LaserPosition s_benchLaser{1.0F, 0.5F, 0.0F};

struct MainPassFormat
{
    const char* name;
    Core::FourCCs code;
    bool laser;
};

const MainPassFormat s_mainPassFormats[] = {{"I8IQ", Core::FOURCC_I8IQ, false},
                                            {"M8IQ+laser", Core::FOURCC_M8IQ, true},
                                            {"I8CP", Core::FOURCC_I8CP, false}};

struct FilterRow
{
    const char* name;
    void (*enable)(DepthProcessorData&);
};

// Defaults throughout; "on" asks for every filter, and the conflict rules keep the edge-preserving smoother
// and the confidence-tap filter; Shampoo, by far the dearest, has a row of its own.
const FilterRow s_filterRows[] = {
        {"filters off", [](DepthProcessorData&) {}},
        {"filters on",
         [](DepthProcessorData& d) {
             d.confidenceFilterArgs.enabled = true;
             d.flyingPixelRemovalFilterArgs1.enabled = true;
             d.pixelDensityFilterArgs.enabled = true;
             d.eparSmootherFilterArgs.enabled = true;
             d.shampooFilterArgs.enabled = true;
             d.tapFilterArgs.enabled = true;
             d.confidenceTapFilterArgs.enabled = true;
             d.flyingPixelRemovalFilterArgs2.enabled = true;
         }},
        {"Shampoo", [](DepthProcessorData& d) { d.shampooFilterArgs.enabled = true; }},
};

// Bytes each pixel moves at the least: the raw words, gradient and ray tables read, the maps written, and
// what each output pass reads and writes.
constexpr std::size_t s_mainPassBytes = (4 + 2 + 12 + 2 + 2 + 12) // processRawFrame
                                        + (12 + 12)               // interleaveFPVertices
                                        + (4 + 12 + 8)            // computeUVMap
                                        + (12 + 6)                // convertVerticesToMillimetres
                                        + (6 + 6);                // interleaveVertices

std::size_t roundUp32(std::size_t bytes)
{
    return (bytes + 31) / 32 * 32;
}

// A processor with its ray tables, a raw frame and a pool-like output buffer; the format and the filters are
// switched by a configuration of the same size, which keeps the ray tables.
struct MainPassFrame
{
    MainPassFrame(const Level& level, int width, int height)
        : width(width)
        , height(height)
        , n(static_cast<std::size_t>(width) * height)
        , camera(cameraOf(width, height))
        , processor(level.make())
        , raw(Calc::allocateAligned<std::uint16_t>(2 * n))
    {
        processor->configure(settingsOf(width, height));
        processor->setCameraParameters(camera);
        const std::size_t sizes[] = {2 * n, 2 * n, 8 * n, 6 * n, 12 * n, 6 * n, 12 * n};
        std::size_t total = 0;
        for (std::size_t i = 0; i < 7; ++i) {
            offsets[i] = total;
            total += roundUp32(sizes[i]);
        }
        pool = Calc::allocateAligned<unsigned char>(total);
        std::memset(pool.get(), 0, total);
    }

    // A tilted plane in front of the camera with strong, unsaturated samples, which every filter keeps: the
    // filters-on rows time the filters' work on valid pixels, not their rejection path. The phase runs from
    // about a twentieth to a fifth of a turn; I/Q samples turn the other way round, and "M8IQ" carries 15-bit
    // samples shifted by one bit, below its extension bit.
    void fillScene(const MainPassFormat& format)
    {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * width + x;
                const double angle = 0.3 + 0.54 * x / width + 0.36 * y / height;
                if (format.code == Core::FOURCC_I8CP) {
                    raw[i] = 3000;
                    raw[n + i] = static_cast<std::uint16_t>(angle / 6.283185307179586 * 16384.0);
                    continue;
                }
                const int inPhase = static_cast<int>(6000.0 * std::cos(angle));
                const int quadrature = -static_cast<int>(6000.0 * std::sin(angle));
                if (format.code == Core::FOURCC_M8IQ) {
                    raw[i] = static_cast<std::uint16_t>((inPhase >> 1) & 0x7FFF);
                    raw[n + i] = static_cast<std::uint16_t>((quadrature >> 1) & 0x7FFF);
                } else {
                    raw[i] = static_cast<std::uint16_t>(inPhase);
                    raw[n + i] = static_cast<std::uint16_t>(quadrature);
                }
            }
        }
    }

    void select(const MainPassFormat& format, const FilterRow& filters)
    {
        fillScene(format);
        DepthProcessorData data = settingsOf(width, height);
        data.fourCC = {format.code, false, 4};
        data.laserGeometryEnabled = format.laser;
        data.laserPositions = {s_benchLaser};
        data.pixelSize = 0.01F;
        filters.enable(data);
        processor->configure(data);
        Utils::Threading::RecursiveAutoLock guard(processor->lock());
        processor->setLaserGeometry(&data.laserPositions, &data.pixelSize, &camera.depthIntrinsics);
    }

    template <typename T>
    T* region(int k)
    {
        return reinterpret_cast<T*>(pool.get() + offsets[k]);
    }

    // Returns the time processRawFrame took, so that the counters can show where the time goes.
    double run()
    {
        Utils::Threading::RecursiveAutoLock guard(processor->lock());
        float* planarFP = region<float>(6);
        const auto start = std::chrono::steady_clock::now();
        processor->processRawFrame(processor->framePass(), raw.get(), raw.get() + n, region<std::int16_t>(1),
                                   region<std::int16_t>(0), planarFP);
        const double mainPass =
                std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        processor->writeOutputMaps({planarFP, region<FPVertex>(4), region<UV>(2), &camera,
                                    region<std::int16_t>(5), region<Vertex>(3), false});
        return mainPass;
    }

    int width;
    int height;
    std::size_t n;
    StereoCameraParameters camera;
    std::unique_ptr<Processor> processor;
    Calc::AlignedBuffer<std::uint16_t> raw;
    std::size_t offsets[7] = {};
    Calc::AlignedBuffer<unsigned char> pool;
};

double nanosecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

void runMainPass(benchmark::State& state, const Level& level, const MainPassFormat& format,
                 const FilterRow& filters, int width, int height)
{
    // One frame at a time: a VGA frame with its filter maps takes tens of megabytes, and its ray tables a
    // good part of a second, so the benchmarks are registered level by level.
    static std::unique_ptr<MainPassFrame> current;
    static std::tuple<std::string, int, int> currentKey;
    const std::tuple<std::string, int, int> key{level.name, width, height};
    if (!current || currentKey != key) {
        current.reset();
        current = std::make_unique<MainPassFrame>(level, width, height);
        currentKey = key;
    }
    MainPassFrame& frame = *current;
    frame.select(format, filters);
    frame.run(); // the first frame of a size and settings makes the filters' states
    double mainPassNs = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        mainPassNs += frame.run();
        benchmark::ClobberMemory();
    }
    const double iterations = static_cast<double>(state.iterations());
    const double pixels = static_cast<double>(frame.n);
    const double passNs = nanosecondsSince(start) / iterations / pixels;
    // The same bytes through memcpy, as many times, between two buffers as large as the pool's maps.
    const std::size_t half = frame.n * s_mainPassBytes / 2;
    std::vector<unsigned char> from(half, 1), to(half);
    const auto copyStart = std::chrono::steady_clock::now();
    for (std::int64_t i = 0; i < std::max<std::int64_t>(state.iterations(), 3); ++i) {
        std::memcpy(to.data(), from.data(), half);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    const double copyNs = nanosecondsSince(copyStart) /
                          static_cast<double>(std::max<std::int64_t>(state.iterations(), 3)) / pixels;
    state.counters["ns/px"] = passNs;
    state.counters["processRawFrame ns/px"] = mainPassNs / iterations / pixels;
    state.counters["memcpy ns/px"] = copyNs;
    state.counters["B/px"] = static_cast<double>(s_mainPassBytes);
    state.counters["ratio"] = passNs / copyNs;
    // The share of pixels the frame ends with as invalid: near 0 on this scene, or the row times rejections.
    const std::int16_t* phase = frame.region<std::int16_t>(0);
    state.counters["invalid share"] =
            static_cast<double>(std::count_if(phase, phase + frame.n, [](std::int16_t v) { return v < 0; })) /
            pixels;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.n * s_mainPassBytes));
}

[[maybe_unused]] const bool s_mainPassRegistered = [] {
    const std::pair<const char*, std::pair<int, int>> sizes[] = {
            {"QVGA", {320, 240}}, {"VGA", {640, 480}}, {"OVVGA", {636, 480}}};
    for (const auto& [sizeName, size] : sizes) {
        benchmark::RegisterBenchmark((std::string("mainPass/") + sizeName + "/memcpy").c_str(), runCopy,
                                     static_cast<std::size_t>(size.first) * size.second * s_mainPassBytes);
        for (const Level& level : runnableLevels())
            for (const MainPassFormat& format : s_mainPassFormats)
                for (const FilterRow& filters : s_filterRows)
                    benchmark::RegisterBenchmark((std::string("mainPass/") + sizeName + "/" + format.name +
                                                  "/" + filters.name + "/" + level.name)
                                                         .c_str(),
                                                 runMainPass, level, format, filters, size.first, size.second)
                            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

} // namespace
