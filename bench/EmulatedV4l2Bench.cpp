// A frame from the emulated video node (DQBUF to a filled buffer, and QBUF back) beside a memcpy of the same
// bytes, in the same run: what the emulation adds to the one copy a frame costs.
#include "emulation/ControlArea.h"
#include "support/SandboxedBenchmark.h"
#include "support/VideoNodeStream.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstring>
#include <linux/videodev2.h>
#include <memory>
#include <vector>

namespace {

// The emulator serves frames as fast as buffers come back for the whole run.
struct Session
{
    Session()
        : control(Kestravion::Emulation::ControlArea::fromEnvironment())
    {
        if (control)
            control->setUnpaced(true);
    }
    std::unique_ptr<Kestravion::Emulation::ControlArea> control;
};

struct Node
{
    const char* path;
    uint32_t pixelFormat;
    uint32_t width;
    uint32_t height;
};

// The depth node's raw frame and the colour node's YUYV frames at VGA and 720p.
constexpr Node nodes[] = {
        {"/dev/video0", V4L2_PIX_FMT_YUYV, 320, 120},
        {"/dev/video1", V4L2_PIX_FMT_YUYV, 640, 480},
        {"/dev/video1", V4L2_PIX_FMT_YUYV, 1280, 720},
};

void dequeueFilledBuffer(benchmark::State& state)
{
    const Node& node = nodes[state.range(0)];
    Kestravion::Bench::VideoNodeStream stream(node.path, node.pixelFormat, node.width, node.height);
    if (!stream.ready()) {
        state.SkipWithError(
                (std::string("cannot stream from ") + node.path + ": " + std::strerror(errno)).c_str());
        return;
    }
    for (auto _ : state)
        if (!stream.next()) {
            state.SkipWithError((std::string("DQBUF failed: ") + std::strerror(errno)).c_str());
            break;
        }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.frameBytes()));
    state.SetLabel(std::to_string(stream.frameBytes()) + " bytes");
}
BENCHMARK(dequeueFilledBuffer)->DenseRange(0, 2);

void memcpyOfTheFrame(benchmark::State& state)
{
    const Node& node = nodes[state.range(0)];
    const std::size_t bytes = std::size_t{node.width} * node.height * (state.range(0) == 0 ? 4 : 2);
    const std::vector<uint8_t> source(bytes, 0x5A);
    std::vector<uint8_t> destination(bytes);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.SetLabel(std::to_string(bytes) + " bytes");
}
BENCHMARK(memcpyOfTheFrame)->DenseRange(0, 2);

} // namespace

int main(int argc, char** argv)
{
    return Kestravion::Bench::runSandboxedBenchmarks<Session>(argc, argv);
}
