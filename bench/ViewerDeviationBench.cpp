// The viewer's per-pixel deviation over a full VGA region and 100 frames, against one summing pass over the
// same frames (goal: at most 3 times its time).
#include "app/NodeData.h"
#include "render/StandardDeviation.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

namespace {

struct FullRing
{
    FullRing()
        : node(RefCounted::create<NodeData>(Kestravion::Node(), nullptr,
                                            std::vector<Kestravion::PropertyBase>()))
    {
        // The frame count is read from the settings store: a folder without one gives the default of 100.
        const std::string settings =
                (std::filesystem::temp_directory_path() / "viewer-bench-no-settings").string();
        setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
        node->roi = {0, 0, 639, 479};
        deviation = std::make_unique<StandardDeviation>(node);
        std::mt19937 random(144);
        std::uniform_real_distribution<float> depth(0.5f, 4.0f);
        for (int f = 0; f < StandardDeviation::MaxFrames; ++f) {
            frames.emplace_back(StandardDeviation::MaxValues);
            for (float& value : frames.back())
                value = depth(random);
            std::copy(frames.back().begin(), frames.back().end(), deviation->writeFrame());
            deviation->advance();
        }
    }

    NodeData* node;
    std::unique_ptr<StandardDeviation> deviation;
    std::vector<std::vector<float>> frames;
};

FullRing& ring()
{
    static FullRing instance;
    return instance;
}

void BM_SummingPass(benchmark::State& state)
{
    FullRing& r = ring();
    std::vector<float> sum(StandardDeviation::MaxValues);
    for (auto _ : state) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (const std::vector<float>& frame : r.frames) {
            for (int i = 0; i < StandardDeviation::MaxValues; ++i)
                sum[i] += frame[i];
        }
        benchmark::DoNotOptimize(sum.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SummingPass)->Unit(benchmark::kMillisecond);

void BM_StandardDeviationCompute(benchmark::State& state)
{
    FullRing& r = ring();
    if (r.deviation->getCount() != StandardDeviation::MaxFrames)
        state.SkipWithError("the ring is not full");
    for (auto _ : state) {
        r.deviation->compute();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StandardDeviationCompute)->Unit(benchmark::kMillisecond);

} // namespace
