// The ALSA back end's readBuffer of one 50 ms block (2400 and 2205 frames of two 16-bit channels) from the
// emulated sound card, unpaced, beside a memcpy of the same bytes in the same run: what the back end,
// alsa-lib and the emulated card's fill cost above the copy itself.
#include "device-io/AudioDeviceProxy.h"
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/ImplTypeRegistry.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/AudioConfiguration.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "support/SandboxedBenchmark.h"
#include "support/UnpacedEmulation.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace Kestravion;

constexpr GUID alsaGUID = findImplTypeRegistryEntry("ALSAAUDIO_IMPL").guid;
constexpr std::array<int, 2> rates{48000, 44100};

int blockBytes(int rate)
{
    return rate * 50 / 1000 * 4;
}

void readBuffer(benchmark::State& state)
{
    const int rate = rates[static_cast<std::size_t>(state.range(0))];
    IO::AudioDeviceProxy proxy(alsaGUID, true);
    Core::NodeEvent event(nullptr);
    event.devicePath = "/dev/snd/pcmC1D0c";
    proxy.initialize(&event, nullptr);
    try {
        proxy.enableStreaming(Utils::makeCounted<AudioConfiguration>(2, 16, rate), 1.0F, false);
    } catch (const Plugin::PluginException& failure) {
        state.SkipWithError(failure.message().c_str());
        proxy.dispose();
        return;
    }
    std::vector<uint8_t> block(static_cast<std::size_t>(blockBytes(rate)));
    for (auto _ : state) {
        long long stamp = 0;
        int bytes = 0;
        if (proxy.readBuffer(block.data(), static_cast<int>(block.size()), &stamp, &bytes) != 1 ||
            bytes != blockBytes(rate)) {
            state.SkipWithError("no block");
            break;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * blockBytes(rate));
    proxy.close();
    proxy.dispose();
}
BENCHMARK(readBuffer)->DenseRange(0, 1);

void memcpyOfTheBlock(benchmark::State& state)
{
    const int rate = rates[static_cast<std::size_t>(state.range(0))];
    const std::vector<uint8_t> source(static_cast<std::size_t>(blockBytes(rate)), 0x5A);
    std::vector<uint8_t> destination(source.size());
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * blockBytes(rate));
}
BENCHMARK(memcpyOfTheBlock)->DenseRange(0, 1);

} // namespace

int main(int argc, char** argv)
{
    return Kestravion::Bench::runSandboxedBenchmarks<Kestravion::Bench::UnpacedEmulation>(argc, argv);
}
