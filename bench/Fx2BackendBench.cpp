// The FX2 back end on the emulated board and its region expansion: the hand-over latency from a bulk
// transfer's completion (the time the board writes into the frame) to readBuffer's return, at 60 frames a
// second with four transfers in flight; and the expansion of a QVGA region beside a memcpy of the same
// frame's bytes, in the same run.
#include "device-io/VideoDeviceProxy.h"
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/ImplTypeRegistry.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/FourCC.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "plugins/backends/fx2/Fx2FrameLayout.h"
#include "support/SandboxedBenchmark.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace Kestravion;

constexpr GUID fx2GUID = findImplTypeRegistryEntry("FX2VIDEO_IMPL").guid;

constexpr int32_t qvgaWidth = 320;
constexpr int32_t qvgaHeight = 240;
// I/Q pixels of 4 bytes: the third field 4.
constexpr int32_t thirdField = 4;
constexpr std::size_t frameBytes = std::size_t{qvgaWidth} * qvgaHeight * 4;

// The emulated board (tools/emulation/Fx2BoardCamera.cpp) at bus 1, device 5.
void handOverLatency(benchmark::State& state)
{
    IO::VideoDeviceProxy proxy(fx2GUID, true);
    Core::NodeEvent event(nullptr);
    event.busNumber = 1;
    event.deviceNumber = 5;
    proxy.initialize(&event, nullptr);
    proxy.open();
    proxy.enableStreaming(
            Utils::makeCounted<DepthConfiguration>(FRAME_FORMAT_QVGA, 60, DepthConfiguration::CameraMode(0),
                                                   true, Core::createFourCC(Core::FOURCC_I8IQ), 0xFFFF, 0));
    std::vector<uint8_t> frame(frameBytes);
    int missed = 0;
    for (auto _ : state) {
        long long timestamp = 0;
        int bytes = 0;
        const int result = proxy.readBuffer(frame.data(), static_cast<int>(frame.size()), &timestamp, &bytes);
        const auto returned = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now().time_since_epoch());
        if (result != 1) {
            ++missed;
            state.SetIterationTime(0);
            continue;
        }
        uint64_t completed = 0;
        std::memcpy(&completed, frame.data() + 4, sizeof completed);
        state.SetIterationTime(static_cast<double>(static_cast<uint64_t>(returned.count()) - completed) *
                               1e-6);
    }
    state.counters["missed"] = missed;
    proxy.disableStreaming(true);
    proxy.close();
    proxy.dispose();
}

struct Frames
{
    explicit Frames(const RegionOfInterestInternal& region)
        : source(static_cast<std::size_t>(region.width / 8) * 32 * region.height, 0x5A)
        , destination(frameBytes)
    {}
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

// Frames come at 60 a second: 120 hand-overs take two seconds.
BENCHMARK(handOverLatency)->UseManualTime()->Iterations(120)->Unit(benchmark::kMicrosecond);
// A region of half the width and height, its groups placed around the frame's zeroed rest; and the whole
// frame as a region one pixel in, so that every group is split across two.
BENCHMARK_CAPTURE(expandRegion, QvgaCentre, RegionOfInterestInternal{80, 60, 160, 120});
BENCHMARK_CAPTURE(expandRegion, QvgaShiftedWhole, RegionOfInterestInternal{1, 0, 312, 240});
BENCHMARK(copyFrame)->Name("Memcpy/Qvga");

} // namespace

int main(int argc, char** argv)
{
    return Kestravion::Bench::runSandboxedBenchmarks(argc, argv);
}
