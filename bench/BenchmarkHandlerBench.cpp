// The benchmark program's per-sample work on a QVGA depth sample (counting, rate, console line, CSV row and
// raw record, as its depth handler does them after fetching the maps) in quiet mode, normal mode and with a
// raw recording, each as a share of the 60 fps frame period; and the character image of a 320x240 frame
// against a memcpy of its bytes.
#include "AsciiArt.h"
#include "NodeStats.h"
#include "SampleOutput.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace Benchmark;

constexpr int width = 320;
constexpr int height = 240;
constexpr std::size_t pixels = static_cast<std::size_t>(width) * height;

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The share of a 60 fps frame period one iteration takes.
benchmark::Counter framePeriodShare()
{
    return benchmark::Counter(1.0 / 60.0,
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

enum class Mode
{
    Quiet,
    Normal,
    RawRecording
};

void depthSampleWork(benchmark::State& state, Mode mode)
{
    const std::unique_ptr<std::FILE, FileCloser> console(std::fopen("/dev/null", "w"));
    Kestravion::Utils::RecordFile csv;
    Kestravion::Utils::RecordFile raw;
    if (!csv.open("/dev/null", csvRowsPerFlush) || !raw.open("/dev/null", rawFramesPerFlush)) {
        state.SkipWithError("cannot open /dev/null");
        return;
    }
    BenchmarkSettings settings;
    settings.quiet = mode == Mode::Quiet;
    settings.computeConfidence = true;
    settings.computeDepth = true;
    std::vector<std::int16_t> confidence(pixels, 900);
    std::vector<std::int16_t> depth(pixels, 1000);
    DepthMaps maps;
    maps.confidence = {confidence.data(), static_cast<int>(pixels)};
    maps.depth = {depth.data(), static_cast<int>(pixels)};
    NodeStats stats;
    stats.width = width;
    stats.height = height;
    stats.range = 7.5F;
    std::int64_t firstEventTime = -1;
    std::int64_t now = 0;
    for (auto _ : state) {
        now += 16'667;
        stats.count(now, firstEventTime);
        if (!settings.quiet)
            printDepthLine(console.get(), settings, stats, maps, 0, {});
        benchmark::DoNotOptimize(stats.measureRate(now, firstEventTime));
        writeStatisticsRow(csv, stats.frameCount, {now - 3000, now - 1000, now}, firstEventTime, 0, 0);
        if (mode == Mode::RawRecording)
            writeDepthRawRecord(raw, settings, maps, width, height);
    }
    state.counters["frame_period_share"] = framePeriodShare();
}

void BM_DepthSampleQuiet(benchmark::State& state)
{
    depthSampleWork(state, Mode::Quiet);
}
BENCHMARK(BM_DepthSampleQuiet);

void BM_DepthSampleNormal(benchmark::State& state)
{
    depthSampleWork(state, Mode::Normal);
}
BENCHMARK(BM_DepthSampleNormal);

void BM_DepthSampleRawRecording(benchmark::State& state)
{
    depthSampleWork(state, Mode::RawRecording);
}
BENCHMARK(BM_DepthSampleRawRecording);

// A depth-like gradient, so the cells pick many characters.
std::vector<std::uint8_t> qvgaImage()
{
    std::vector<std::uint8_t> image(pixels);
    for (std::size_t i = 0; i < pixels; ++i)
        image[i] = static_cast<std::uint8_t>((i % width) * 255 / width ^ (i / width));
    return image;
}

void BM_AsciiArtQvga(benchmark::State& state)
{
    const std::unique_ptr<std::FILE, FileCloser> console(std::fopen("/dev/null", "w"));
    const std::vector<std::uint8_t> image = qvgaImage();
    for (auto _ : state)
        printAsciiArt(image.data(), width, height, console.get());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(pixels));
    state.counters["frame_period_share"] = framePeriodShare();
}
BENCHMARK(BM_AsciiArtQvga);

void BM_MemcpyQvga(benchmark::State& state)
{
    const std::vector<std::uint8_t> image = qvgaImage();
    std::vector<std::uint8_t> copy(pixels);
    for (auto _ : state) {
        std::memcpy(copy.data(), image.data(), pixels);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(pixels));
}
BENCHMARK(BM_MemcpyQvga);

} // namespace
