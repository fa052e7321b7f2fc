// Frame reads through the video device proxy against the same read called on the back end directly: the proxy
// passes readBuffer straight through, with no lock and no copy of its own, so both should cost the same.
// Built twice: as the video back-end plug-in whose readBuffer copies a prepared frame
// (KESTRAVION_DEVICE_PROXY_BENCH_BACKEND) and as the benchmark program, which runs itself in the test
// sandbox so that the plug-in manager finds that plug-in alone.
#include "device-io/VideoDeviceInterface.h"
#include "plugin-framework/GUID.h"

namespace {

constexpr Kestravion::GUID backendGUID = Kestravion::parseGUID("7e570021-0000-4000-8000-000000000005");

// The largest frame a benchmark reads: VGA at two bytes a pixel.
constexpr int largestFrame = 640 * 480 * 2;

} // namespace

#ifdef KESTRAVION_DEVICE_PROXY_BENCH_BACKEND

#include "plugin-framework/PluginExport.h"
#include "support/IdleVideoBackend.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using namespace Kestravion;

// Every request slot succeeds at once; readBuffer copies as much of its frame as the caller asks for.
class BenchVideoBackend : public Test::IdleVideoBackend
{
public:
    BenchVideoBackend()
        : IdleVideoBackend(backendGUID)
        , m_frame(largestFrame, 0x5a)
    {}

    int readBuffer(void* buffer, int size, long long* timestamp, int* bytes) override
    {
        const int copied = std::clamp(size, 0, largestFrame);
        std::memcpy(buffer, m_frame.data(), static_cast<std::size_t>(copied));
        *bytes = copied;
        *timestamp = ++m_frameCount;
        return 1;
    }

private:
    std::vector<unsigned char> m_frame;
    long long m_frameCount = 0;
};

} // namespace

KESTRAVION_PLUGIN(BenchVideoBackend, backendGUID, Kestravion::IMPL_TYPE_VIDEO_DEVICE)

#else

#include "device-io/VideoDeviceProxy.h"
#include "plugin-framework/PluginImplPtr.h"
#include "support/SandboxedBenchmark.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using namespace Kestravion;

// One frame read per iteration through read(buffer, size, timestamp, bytes); the argument is the frame size.
template <typename Read>
void readFrames(benchmark::State& state, Read read)
{
    // The back end's frame and this buffer both start on a page boundary; at the same page offset every copy
    // would stall on 4K aliasing, which says nothing about the proxy.
    constexpr std::size_t offset = 64;
    std::vector<unsigned char> buffer(largestFrame + offset);
    const int size = static_cast<int>(state.range(0));
    long long timestamp = 0;
    int bytes = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(read(buffer.data() + offset, size, &timestamp, &bytes));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}

// The back end called as the streaming thread would without a proxy.
void BM_ReadBufferDirect(benchmark::State& state)
{
    const Core::PluginImplPtr<IO::VideoDeviceInterface> backend(backendGUID);
    if (!backend) {
        state.SkipWithError("the benchmark's back end is not installed");
        return;
    }
    readFrames(state, [&backend](void* buffer, int size, long long* timestamp, int* bytes) {
        return backend->readBuffer(buffer, size, timestamp, bytes);
    });
}

// The same back end behind the proxy a node plug-in holds, proxified as the node bases make it.
void BM_ReadBufferThroughProxy(benchmark::State& state)
{
    IO::VideoDeviceProxy proxy(backendGUID, true);
    readFrames(state, [&proxy](void* buffer, int size, long long* timestamp, int* bytes) {
        return proxy.readBuffer(buffer, size, timestamp, bytes);
    });
}

// Arguments: the frame size in bytes: nothing (the cost of the call alone) and a QVGA and a VGA frame of
// two bytes a pixel.
BENCHMARK(BM_ReadBufferDirect)->ArgName("bytes")->Arg(0)->Arg(320 * 240 * 2)->Arg(largestFrame);
BENCHMARK(BM_ReadBufferThroughProxy)->ArgName("bytes")->Arg(0)->Arg(320 * 240 * 2)->Arg(largestFrame);

} // namespace

int main(int argc, char** argv)
{
    return Kestravion::Bench::runSandboxedBenchmarks(argc, argv);
}

#endif
