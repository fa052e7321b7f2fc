// Speed of each depth processor pass on each instruction-set level at QVGA, VGA and OVVGA (636 x 480), and of
// the main pass with every output map of the raw path, filters off and on, each timed in every iteration
// alternately with a memcpy that moves the bytes the passes read and write within a working set of the same
// size; and the time of a configuration change (configure and camera parameters) at VGA, which a stream
// stalls for. Every pass runs on one plausible frame: a tilted plane with strong, unsaturated samples.
#include "processing/simd/DepthFilterStage.h"
#include "processing/simd/DepthProcessors.h"

#include "support/ThreadTime.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

// Processor time since start, a threadCpuNs() reading.
double nanosecondsSince(double start)
{
    return Bench::threadCpuNs() - start;
}

// ---- The scene ----

// The phase angle of a pixel of the tilted plane: from about a twentieth to a fifth of a turn.
double sceneAngle(int x, int y, int width, int height)
{
    return 0.3 + 0.54 * x / width + 0.36 * y / height;
}

constexpr double s_turn = 6.283185307179586;

// The two word planes of a raw frame of the scene (first n words, then n more): strong I/Q samples turning
// the other way round, "M8IQ" 15-bit samples shifted by one bit below their extension bit, or "I8CP"
// confidence and phase words.
void fillSceneWords(Core::FourCCs code, int width, int height, std::uint16_t* raw)
{
    const std::size_t n = static_cast<std::size_t>(width) * height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            const double angle = sceneAngle(x, y, width, height);
            if (code == Core::FOURCC_I8CP) {
                raw[i] = 3000;
                raw[n + i] = static_cast<std::uint16_t>(angle / s_turn * 16384.0);
                continue;
            }
            const int inPhase = static_cast<int>(6000.0 * std::cos(angle));
            const int quadrature = -static_cast<int>(6000.0 * std::sin(angle));
            if (code == Core::FOURCC_M8IQ) {
                raw[i] = static_cast<std::uint16_t>((inPhase >> 1) & 0x7FFF);
                raw[n + i] = static_cast<std::uint16_t>((quadrature >> 1) & 0x7FFF);
            } else {
                raw[i] = static_cast<std::uint16_t>(inPhase);
                raw[n + i] = static_cast<std::uint16_t>(quadrature);
            }
        }
    }
}

// The scene as a phase-and-confidence frame read by decodePhaseConfidenceFrame: 8 confidence words and then 8
// phase words for each 8 pixels.
void fillPhaseConfidenceBlocks(int width, int height, std::uint16_t* raw)
{
    const std::size_t n = static_cast<std::size_t>(width) * height;
    std::vector<std::uint16_t> planes(2 * n);
    fillSceneWords(Core::FOURCC_I8CP, width, height, planes.data());
    for (std::size_t i = 0; i < n; ++i) {
        raw[i / 8 * 16 + i % 8] = planes[i];
        raw[i / 8 * 16 + 8 + i % 8] = planes[n + i];
    }
}

// The four accumulator planes of four phase steps of the scene, each the sum of four 12-bit samples.
void fillAccumulators(int width, int height, std::int16_t* accumulators)
{
    const std::size_t n = static_cast<std::size_t>(width) * height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            const double angle = sceneAngle(x, y, width, height);
            for (int step = 0; step < 4; ++step)
                accumulators[step * n + i] = static_cast<std::int16_t>(
                        4 * static_cast<int>(1500.0 * std::cos(angle + step * s_turn / 4)));
        }
    }
}

// ---- The yardstick ----

// Bytes a pixel that a pass reads and writes.
struct Traffic
{
    int read = 0;
    int written = 0;

    int total() const { return read + written; }
    Traffic& operator+=(const Traffic& other)
    {
        read += other.read;
        written += other.written;
        return *this;
    }
};

// A memcpy that moves as many bytes as a pass reads and writes, between two halves of a block as large as the
// pass's working set, so that it meets the same level of the memory hierarchy: half the bytes are read and
// half written, from the start of the halves again as often as the bytes need.
class Copy
{
public:
    Copy(std::size_t bytes, std::size_t workingSet)
        : m_bytes(bytes / 2)
        , m_half(std::max<std::size_t>(workingSet / 2, 64))
        , m_from(m_half, 1)
        , m_to(m_half)
    {}

    // The time it took, in ns.
    double run()
    {
        const double start = Bench::threadCpuNs();
        for (std::size_t done = 0; done < m_bytes;) {
            const std::size_t chunk = std::min(m_half, m_bytes - done);
            std::memcpy(m_to.data(), m_from.data(), chunk);
            done += chunk;
        }
        benchmark::DoNotOptimize(m_to.data());
        benchmark::ClobberMemory();
        return nanosecondsSince(start);
    }

private:
    std::size_t m_bytes;
    std::size_t m_half;
    std::vector<unsigned char> m_from;
    std::vector<unsigned char> m_to;
};

// Sums of one row's iterations: each iteration times the pass and then the copy, so that both see the same
// load on the machine; the ratio is that of the sums.
struct Alternation
{
    double passNs = 0;
    double copyNs = 0;

    void report(benchmark::State& state, std::size_t pixels, const Traffic& traffic,
                std::size_t workingSet) const
    {
        const double perPixel = static_cast<double>(state.iterations()) * static_cast<double>(pixels);
        state.counters["ns/px"] = passNs / perPixel;
        state.counters["memcpy ns/px"] = copyNs / perPixel;
        state.counters["ratio"] = copyNs > 0 ? passNs / copyNs : 0;
        state.counters["B/px"] = traffic.total();
        state.counters["working set MiB"] = static_cast<double>(workingSet) / (1 << 20);
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                                static_cast<std::int64_t>(pixels) * traffic.total());
    }
};

// ---- The single passes ----

// A configured processor and every map a pass reads or writes, filled from the scene.
struct Frame
{
    Frame(const Level& level, int width, int height)
        : n(static_cast<std::size_t>(width) * height)
        , camera(cameraOf(width, height))
        , processor(level.make())
        , phaseConfidence(Calc::allocateAligned<std::uint16_t>(2 * n))
        , accumulators(Calc::allocateAligned<std::int16_t>(4 * n))
        , iq(Calc::allocateAligned<std::int16_t>(2 * n))
        , confidence(Calc::allocateAligned<std::int16_t>(n))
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
        fillPhaseConfidenceBlocks(width, height, phaseConfidence.get());
        fillAccumulators(width, height, accumulators.get());
        std::memset(work.get(), 0, 8 * n);
        Utils::Threading::RecursiveAutoLock guard(processor->lock());
        processor->computeIQ(accumulators.get(), iq.get());
        processor->decodePhaseConfidenceFrame(processor->framePass(), phaseConfidence.get(), confidence.get(),
                                              phase.get());
        processor->computeFPVertexPlanes(phase.get(), planes.get());
    }

    std::size_t n;
    StereoCameraParameters camera;
    std::unique_ptr<Processor> processor;
    Calc::AlignedBuffer<std::uint16_t> phaseConfidence;
    Calc::AlignedBuffer<std::int16_t> accumulators;
    Calc::AlignedBuffer<std::int16_t> iq;
    Calc::AlignedBuffer<std::int16_t> confidence;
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
    Traffic traffic;
    int workingSet; // bytes a pixel of the maps touched; 0: each byte is read or written once
    void (*run)(Frame& frame);
};

const Pass s_passes[] = {
        {"decodePhaseConfidenceFrame",
         {4 + 2, 2 + 2},
         0, // raw words and gradient read, two maps written
         [](Frame& f) {
             f.processor->lock().assertHeld();
             f.processor->decodePhaseConfidenceFrame(f.processor->framePass(), f.phaseConfidence.get(),
                                                     f.work.get(), f.work.get() + f.n);
         }},
        {"computeFPVertexPlanes",
         {2 + 12, 12},
         0,
         [](Frame& f) {
             f.processor->lock().assertHeld();
             f.processor->computeFPVertexPlanes(f.phase.get(), f.planes.get());
         }},
        {"computeDepthMap",
         {2 + 4, 2},
         0,
         [](Frame& f) {
             f.processor->lock().assertHeld();
             f.processor->computeDepthMap(f.phase.get(), f.work.get());
         }},
        {"convertVerticesToMillimetres",
         {12, 6},
         0,
         [](Frame& f) {
             f.processor->lock().assertHeld();
             f.processor->convertVerticesToMillimetres(f.planes.get(), f.millimetres.get());
         }},
        {"interleaveVertices",
         {6, 6},
         0,
         [](Frame& f) {
             f.processor->lock().assertHeld();
             f.processor->interleaveVertices(f.millimetres.get(), f.vertices.get());
         }},
        {"interleaveFPVertices",
         {12, 12},
         0,
         [](Frame& f) {
             f.processor->lock().assertHeld();
             f.processor->interleaveFPVertices(f.planes.get(), f.fpVertices.get());
         }},
        {"computeUVMap",
         {4 + 12, 8},
         0,
         [](Frame& f) {
             f.processor->lock().assertHeld();
             f.processor->computeUVMap(f.planes.get(), f.uv.get(), &f.camera);
         }},
        // Every output map of a frame in one walk, left-handed as by default: the planes and colour rays
        // read, the records, UV map and millimetre planes written, and the planes' Y rewritten.
        {"writeOutputMaps",
         {12 + 12, 12 + 8 + 6 + 6 + 4},
         0,
         [](Frame& f) {
             f.processor->lock().assertHeld();
             f.processor->writeOutputMaps({f.planes.get(), f.fpVertices.get(), f.uv.get(), &f.camera,
                                           f.millimetres.get(), f.vertices.get(), true});
         }},
        // The copy of the map (2 + 2), the map read (2), weights and products written (2 + 4) and read twice
        // as the running sums add and drop each row (12), and the map rewritten (2 + 2), within the map, its
        // copy, the weights and the products.
        {"smoothPhaseMap",
         {2 + 2 + 12 + 2, 2 + 6 + 2},
         2 + 2 + 2 + 4,
         [](Frame& f) {
             f.processor->lock().assertHeld();
             std::memcpy(f.work.get(), f.phase.get(), 2 * f.n);
             f.processor->smoothPhaseMap(f.work.get());
         }},
        {"computeIQ",
         {8, 4},
         0,
         [](Frame& f) {
             f.processor->lock().assertHeld();
             f.processor->computeIQ(f.accumulators.get(), f.work.get());
         }},
        {"deinterleaveBlocks",
         {4, 4},
         0,
         [](Frame& f) {
             f.processor->lock().assertHeld();
             f.processor->deinterleaveBlocks(f.iq.get(), f.work.get());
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
    const int workingSet = pass.workingSet > 0 ? pass.workingSet : pass.traffic.total();
    Copy copy(frame.n * pass.traffic.total(), frame.n * workingSet);
    Alternation sums;
    Utils::Threading::RecursiveAutoLock guard(frame.processor->lock());
    for (auto _ : state) {
        const double start = Bench::threadCpuNs();
        pass.run(frame);
        benchmark::ClobberMemory();
        const double passNs = nanosecondsSince(start);
        sums.passNs += passNs;
        sums.copyNs += copy.run();
        state.SetIterationTime(passNs / 1e9);
    }
    sums.report(state, frame.n, pass.traffic, frame.n * workingSet);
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
            for (const Level& level : runnableLevels())
                benchmark::RegisterBenchmark(
                        (std::string(pass.name) + "/" + sizeName + "/" + level.name).c_str(), runPass, level,
                        pass, size.first, size.second)
                        ->UseManualTime();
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
// processRawFrame with every output map of the raw path (float vertices, UV map, millimetre planes, vertices,
// left-handed as by default) in the walk over its planes, as the depth data processor runs it, writing into
// the regions of one pool-like buffer, each on a 32-byte boundary. "I8CP" frames are mirrored as the node
// mirrors them, and the same frame unmirrored is timed beside in every iteration; "M8IQ" frames with the
// laser geometry are timed beside the same scene as "I8IQ" words on the same processor. The bytes a row
// counts are those its passes read and write, worked out from its configuration the way the passes move
// them; the label lists them pass by pass.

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

// The node mirrors these formats' maps (the cameras whose sensor is read from right to left).
bool mirroredByNode(Core::FourCCs code)
{
    return code == Core::FOURCC_I8CP || code == Core::FOURCC_D8IQ;
}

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

// What the passes of one main pass with every output map read and write, pass by pass, and the bytes a pixel
// of the maps they touch.
struct MainPassBytes
{
    Traffic total;
    int workingSet = 0;
    std::string label;

    void add(const char* pass, Traffic traffic)
    {
        total += traffic;
        label += (label.empty() ? "" : ", ") + std::string(pass) + " " + std::to_string(traffic.total());
    }
};

// The filter stage's moves, in the order the stage runs them; the data moves between the phase map and the
// processor's other map as the filters that cannot work in place write into the other one, and comes back
// with one copy when it ends there.
void addFilterBytes(const DepthProcessorData& s, MainPassBytes& bytes)
{
    bool inOther = false;
    bool usesOther = false;
    int ownBytes = 0; // bytes a pixel of the filters' own maps
    const auto moveToOther = [&](const char* pass, Traffic traffic) {
        bytes.add(pass, traffic);
        inOther = !inOther;
        usesOther = true;
    };
    if (s.confidenceFilterArgs.enabled)
        bytes.add("confidence filter", {2 + 2, 2});
    if (s.flyingPixelRemovalFilterArgs1.enabled)
        moveToOther("flying pixels", {2, 2});
    if (s.pixelDensityFilterArgs.enabled)
        moveToOther("pixel density", {2, 2});
    if (s.eparSmootherFilterArgs.enabled) {
        // Scaled into its own map; the library's column pass down and back up with its value and change
        // states; the row pass back into the map.
        bytes.add("EPAR1", {2 + 2 + (2 + 2 + 2) + 2, 2 + (2 + 2) + (2 + 2 + 2) + 2});
        ownBytes += 2 + 2 + 2;
    }
    if (s.shampooFilterArgs.enabled) {
        // Its four input maps filled, prepared, and each iteration's sweep over the result, two duals, two
        // steps, data and weight, and the result read back.
        const int iterations = s.shampooFilterArgs.iter;
        bytes.add("Shampoo", {2 + 8 + 28 * iterations + 4, 16 + 12 + 12 * iterations + 2});
        ownBytes += 7 * 4;
    }
    const bool movesAfter = s.flyingPixelRemovalFilterArgs2.enabled;
    if (s.tapFilterArgs.enabled || s.confidenceTapFilterArgs.enabled) {
        // The map, the previous output and, for the confidence tap, the confidence read; the output and
        // the previous output written, in place or into the other map so that the last move brings it back.
        const Traffic traffic = s.tapFilterArgs.enabled ? Traffic{2 + 2, 2 + 2} : Traffic{2 + 2 + 2, 2 + 2};
        const char* name = s.tapFilterArgs.enabled ? "tap" : "confidence tap";
        if (inOther != movesAfter)
            moveToOther(name, traffic);
        else
            bytes.add(name, traffic);
        ownBytes += 2;
    }
    if (movesAfter)
        moveToOther("flying pixels", {2, 2});
    if (inOther)
        bytes.add("copy back", {2, 2});
    bytes.workingSet += ownBytes + (usesOther ? 2 : 0);
}

MainPassBytes mainPassBytes(const DepthProcessorData& s, const MainPassFormat& format, bool mirror)
{
    MainPassBytes bytes;
    if (!Calc::filtersRun(s, Calc::FramePass{})) {
        // A frame that no filter runs on goes from its words to every output map one chunk of rows at a
        // time: raw words, gradient, rays and colour rays read; confidence, phase, the float planes (as the
        // walk leaves them) and every output map written, and with the laser geometry the masks, which its
        // stages leave for one another; the mirroring works on the chunk in the caches.
        const int masks = format.laser ? 6 : 0;
        bytes.add("decode and output stage", {4 + 2 + 12 + 12, 2 + 2 + 12 + 12 + 8 + 6 + 6 + masks});
        bytes.workingSet = 4 + 2 + 2 + 2 + masks + 12 + 12 + 12 + 12 + 8 + 6 + 6;
        return bytes;
    }
    // Raw words and gradient read (and the rays for the laser geometry); confidence, phase and three mask
    // planes written.
    bytes.add("decode", {4 + 2 + (format.laser ? 12 : 0), 2 + 2 + 6});
    addFilterBytes(s, bytes);
    // One chunk of rows at a time, the codes, the mirroring and the walk: phase, masks, rays and colour rays
    // read, the phase, the float planes (as the walk leaves them) and every output map written, and, when
    // mirrored, the confidence map read and written; what each step reads of the one before comes from the
    // chunk in the caches.
    bytes.add("output stage",
              {2 + 6 + 12 + 12 + (mirror ? 2 : 0), 2 + 12 + 12 + 8 + 6 + 6 + (mirror ? 2 : 0)});
    // Raw words, gradient, confidence, phase, masks, rays, float planes, colour rays and the four output
    // maps.
    bytes.workingSet += 4 + 2 + 2 + 2 + 6 + 12 + 12 + 12 + 12 + 8 + 6 + 6;
    return bytes;
}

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
        , inPhaseQuadrature(Calc::allocateAligned<std::uint16_t>(2 * n))
    {
        fillSceneWords(Core::FOURCC_I8IQ, width, height, inPhaseQuadrature.get());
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

    // The settings in force once the conflict rules have kept one filter of each pair.
    const DepthProcessorData& select(const MainPassFormat& format, const FilterRow& filters)
    {
        fillSceneWords(format.code, width, height, raw.get());
        DepthProcessorData data = settingsOf(width, height);
        data.fourCC = {format.code, false, 4};
        data.laserGeometryEnabled = format.laser;
        data.laserPositions = {s_benchLaser};
        data.pixelSize = 0.01F;
        filters.enable(data);
        processor->configure({data, mirroredByNode(format.code)});
        Utils::Threading::RecursiveAutoLock guard(processor->lock());
        processor->setLaserGeometry(&data.laserPositions, &data.pixelSize, &camera.depthIntrinsics);
        return processor->settings();
    }

    template <typename T>
    T* region(int k)
    {
        return reinterpret_cast<T*>(pool.get() + offsets[k]);
    }

    // The configured stream's pass, mirrored or not.
    Calc::FramePass pass(bool mirror)
    {
        Utils::Threading::RecursiveAutoLock guard(processor->lock());
        Calc::FramePass frame = processor->framePass();
        frame.mirror = mirror;
        return frame;
    }

    // The time the whole frame took: the main pass with its walk over the output maps, as the depth data
    // processor runs it.
    double run(const Calc::FramePass& pass) { return run(pass, raw.get()); }
    double run(const Calc::FramePass& pass, const std::uint16_t* words)
    {
        Utils::Threading::RecursiveAutoLock guard(processor->lock());
        const double start = Bench::threadCpuNs();
        processor->processRawFrame(pass, words, words + n, region<std::int16_t>(1), region<std::int16_t>(0),
                                   Calc::OutputMaps{region<float>(6), region<FPVertex>(4), region<UV>(2),
                                                    &camera, region<std::int16_t>(5), region<Vertex>(3),
                                                    true});
        benchmark::ClobberMemory();
        return nanosecondsSince(start);
    }

    int width;
    int height;
    std::size_t n;
    StereoCameraParameters camera;
    std::unique_ptr<Processor> processor;
    Calc::AlignedBuffer<std::uint16_t> raw;
    // The same scene as "I8IQ" words, which a pass of that format decodes whatever the configuration's
    // format.
    Calc::AlignedBuffer<std::uint16_t> inPhaseQuadrature;
    std::size_t offsets[7] = {};
    Calc::AlignedBuffer<unsigned char> pool;
};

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
    const bool mirror = mirroredByNode(format.code);
    const MainPassBytes bytes = mainPassBytes(frame.select(format, filters), format, mirror);
    const Calc::FramePass asNode = frame.pass(mirror);
    // Timed beside it in every iteration: the frame unmirrored when the node mirrors it, and with the laser
    // geometry the same scene as "I8IQ" words on the same processor.
    const bool compared = mirror || format.laser;
    Calc::FramePass comparison = frame.pass(false);
    if (format.laser)
        comparison.format = {Core::FOURCC_I8IQ, false, 4};
    const std::uint16_t* comparedWords = format.laser ? frame.inPhaseQuadrature.get() : frame.raw.get();
    frame.run(asNode); // the first frame of a size and settings makes the filters' states
    Copy copy(frame.n * bytes.total.total(), frame.n * bytes.workingSet);
    Alternation sums;
    double comparedNs = 0;
    for (auto _ : state) {
        if (compared)
            comparedNs += frame.run(comparison, comparedWords);
        const double frameNs = frame.run(asNode);
        sums.passNs += frameNs;
        sums.copyNs += copy.run();
        state.SetIterationTime(frameNs / 1e9);
    }
    const double perPixel = static_cast<double>(state.iterations()) * static_cast<double>(frame.n);
    sums.report(state, frame.n, bytes.total, frame.n * bytes.workingSet);
    if (compared) {
        state.counters[mirror ? "unmirrored ns/px" : "I8IQ ns/px"] = comparedNs / perPixel;
        state.counters[mirror ? "mirrored/unmirrored" : "laser/I8IQ"] =
                comparedNs > 0 ? sums.passNs / comparedNs : 0;
    }
    // The share of pixels the frame ends with as invalid: near 0 on this scene, or the row times rejections.
    const std::int16_t* phase = frame.region<std::int16_t>(0);
    state.counters["invalid share"] =
            static_cast<double>(std::count_if(phase, phase + frame.n, [](std::int16_t v) { return v < 0; })) /
            static_cast<double>(frame.n);
    state.SetLabel(bytes.label);
}

[[maybe_unused]] const bool s_mainPassRegistered = [] {
    const std::pair<const char*, std::pair<int, int>> sizes[] = {
            {"QVGA", {320, 240}}, {"VGA", {640, 480}}, {"OVVGA", {636, 480}}};
    for (const auto& [sizeName, size] : sizes) {
        for (const Level& level : runnableLevels())
            for (const MainPassFormat& format : s_mainPassFormats)
                for (const FilterRow& filters : s_filterRows)
                    benchmark::RegisterBenchmark((std::string("mainPass/") + sizeName + "/" + format.name +
                                                  "/" + filters.name + "/" + level.name)
                                                         .c_str(),
                                                 runMainPass, level, format, filters, size.first, size.second)
                            ->UseManualTime()
                            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

} // namespace
