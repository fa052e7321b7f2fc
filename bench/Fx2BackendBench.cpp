// The FX2 back end's region expansion of a QVGA frame beside a memcpy of the same bytes, in the same run:
// a region of half the width and height (the board's groups placed around the frame's zeroed rest), and the
// whole frame as a region that starts one pixel in, so that every group is split across two.
#include "plugins/backends/fx2/Fx2FrameLayout.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace Kestravion;

constexpr int32_t qvgaWidth = 320;
constexpr int32_t qvgaHeight = 240;
// I/Q pixels of 4 bytes: the third field 4.
constexpr int32_t thirdField = 4;
constexpr std::size_t frameBytes = std::size_t{qvgaWidth} * qvgaHeight * 4;

struct Frames
{
    explicit Frames(const RegionOfInterestInternal& region)
        : region(region)
        , source(static_cast<std::size_t>(region.width / 8) * 32 * region.height, 0x5A)
        , destination(frameBytes)
    {}
    RegionOfInterestInternal region;
    std::vector<uint8_t> source;
    std::vector<uint8_t> destination;
};

void expandRegion(benchmark::State& state, RegionOfInterestInternal region)
{
    Frames frames(region);
    const Plugin::Fx2FrameGeometry geometry{qvgaWidth, qvgaHeight, thirdField};
    if (Plugin::fx2RegionRefusal(region, geometry, frames.source.size(), frames.destination.size())) {
        state.SkipWithError("region refused");
        return;
    }
    for (auto _ : state) {
        Plugin::fx2ExpandRegion(frames.source.data(), frames.destination.data(), frames.destination.size(),
                                region, geometry);
        benchmark::DoNotOptimize(frames.destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frameBytes));
}

// The copy a whole frame takes when the region is the frame.
void copyFrame(benchmark::State& state)
{
    const std::vector<uint8_t> source(frameBytes, 0x5A);
    std::vector<uint8_t> destination(frameBytes);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), frameBytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frameBytes));
}

BENCHMARK_CAPTURE(expandRegion, QvgaCentre, RegionOfInterestInternal{80, 60, 160, 120});
BENCHMARK_CAPTURE(expandRegion, QvgaShiftedWhole, RegionOfInterestInternal{1, 0, 312, 240});
BENCHMARK(copyFrame)->Name("Memcpy/Qvga");

} // namespace
