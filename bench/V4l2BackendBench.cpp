// The V4L2 back end's readBuffer of VGA YUY2 and QVGA M8IQ frames beside a memcpy of the same bytes (goal: at
// most 3 times: the emulated driver's fill and the back end's copy, and the calls), and an extension-unit
// register read through the video device proxy beside the same frames sent straight to a bridge model.
#include "camera-model/KV150CameraModel.h"
#include "device-io/VideoDeviceProxy.h"
#include "device-io/chips/RegisterMaps.h"
#include "device-io/chips/VC0345Impl.h"
#include "emulation/ControlArea.h"
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/ImplTypeRegistry.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/ColorConfiguration.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/FourCC.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "support/SandboxedBenchmark.h"
#include "support/UnpacedEmulation.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Kestravion;

constexpr GUID v4l2GUID = findImplTypeRegistryEntry("V4L2VIDEO_IMPL").guid;

// The back end of a node inside a proxy, with the descriptor of ids selected for its flags.
class Backend
{
public:
    Backend(const char* path, HardwareIDs ids)
        : m_proxy(v4l2GUID, true)
    {
        m_store.selectNodeDescriptor(ids, Core::PROFILE_STREAMING);
        Core::NodeEvent event(nullptr);
        event.devicePath = path;
        event.hardwareIds = ids;
        m_proxy.initialize(&event, &m_store);
    }
    ~Backend()
    {
        m_proxy.close();
        m_proxy.dispose();
    }

    IO::VideoDeviceProxy& proxy() { return m_proxy; }

private:
    Core::DescriptorStore m_store;
    IO::VideoDeviceProxy m_proxy;
};

// The colour node's VGA YUY2 frames of the mixed-formats KV150, and its depth node's QVGA M8IQ frames (with
// the StereoLR's descriptor, whose depth flags leave the rate to the configuration).
struct Stream
{
    const char* name;
    int bytes;
};
constexpr std::array<Stream, 2> streams{{{"VGA YUY2", 640 * 480 * 2}, {"QVGA M8IQ", 320 * 240 * 4}}};

std::unique_ptr<Backend> startStream(int index)
{
    if (index == 0) {
        auto backend = std::make_unique<Backend>("/dev/video1", HardwareIDs{0x6D1A, 0x8000, 1, 0});
        backend->proxy().enableStreaming(Utils::makeCounted<ColorConfiguration>(FRAME_FORMAT_VGA, 30,
                                                                                POWER_LINE_FREQUENCY_50HZ,
                                                                                COMPRESSION_TYPE_YUY2),
                                         CameraControls{});
        return backend;
    }
    auto backend = std::make_unique<Backend>("/dev/video0", HardwareIDs{0x1E4E, 0x0568, 0, 1});
    backend->proxy().enableStreaming(Utils::makeCounted<DepthConfiguration>(
            FRAME_FORMAT_QVGA, 60, DepthConfiguration::CameraMode(0), true,
            Core::createFourCC(Core::FOURCC_M8IQ), uint16_t{0xFFFF}, int16_t{0}));
    return backend;
}

void readBuffer(benchmark::State& state)
{
    const Stream& stream = streams[static_cast<std::size_t>(state.range(0))];
    std::unique_ptr<Backend> backend;
    try {
        backend = startStream(static_cast<int>(state.range(0)));
    } catch (const Plugin::PluginException& failure) {
        state.SkipWithError(failure.message().c_str());
        return;
    }
    std::vector<uint8_t> frame(static_cast<std::size_t>(stream.bytes));
    for (auto _ : state) {
        long long stamp = 0;
        int bytes = 0;
        if (backend->proxy().readBuffer(frame.data(), stream.bytes, &stamp, &bytes) != 1 ||
            bytes != stream.bytes) {
            state.SkipWithError("no frame");
            break;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * stream.bytes);
    state.SetLabel(stream.name);
}
BENCHMARK(readBuffer)->DenseRange(0, 1);

void memcpyOfTheFrame(benchmark::State& state)
{
    const Stream& stream = streams[static_cast<std::size_t>(state.range(0))];
    const std::vector<uint8_t> source(static_cast<std::size_t>(stream.bytes), 0x5A);
    std::vector<uint8_t> destination(source.size());
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * stream.bytes);
    state.SetLabel(stream.name);
}
BENCHMARK(memcpyOfTheFrame)->DenseRange(0, 1);

// Bridge models log every frame; both reads below empty the log every logBatch reads, so that it does not
// grow with the run (the emulator's through its report of the frames, tools/emulation/preload/Preload.cpp).
constexpr std::size_t logBatch = 1024;
using TakeFrames = bool (*)(const char*, std::vector<CameraModel::XUFrame>*);
const auto takeEmulatedFrames =
        reinterpret_cast<TakeFrames>(dlsym(RTLD_DEFAULT, "kestravionEmulationTakeBridgeFrames"));

// A bridge register read by the chip class: its two frames through the proxy, the I/O request thread, the
// back end and the emulated driver to the emulated bridge.
void registerReadThroughTheProxy(benchmark::State& state)
{
    Backend backend("/dev/video0", HardwareIDs{0x6D1A, 0x0A11, 709, 0});
    IO::VC0345Impl chip(std::make_unique<IO::KV150_register_map>());
    try {
        backend.proxy().open();
        chip.initialize(&backend.proxy());
    } catch (const Plugin::PluginException& failure) {
        state.SkipWithError(failure.message().c_str());
        return;
    }
    std::vector<CameraModel::XUFrame> frames;
    std::size_t reads = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(chip.getUSBBackendRegister(0x00B0));
        if (++reads % logBatch == 0 && takeEmulatedFrames)
            takeEmulatedFrames("/dev/video0", &frames);
    }
    chip.dispose();
}
BENCHMARK(registerReadThroughTheProxy);

// The same two frames handed to a bridge model directly.
void registerReadOfTheModel(benchmark::State& state)
{
    CameraModel::KV150CameraModel model;
    const std::array<uint8_t, 4> request{0x00, 0xB0, 0x00, 0x00};
    std::size_t reads = 0;
    for (auto _ : state) {
        model.send(4, 4, request);
        benchmark::DoNotOptimize(model.recv(4, 4, request.size()));
        if (++reads % logBatch == 0)
            model.takeFrames();
    }
}
BENCHMARK(registerReadOfTheModel);

} // namespace

int main(int argc, char** argv)
{
    return Kestravion::Bench::runSandboxedBenchmarks<Kestravion::Bench::UnpacedEmulation>(argc, argv);
}
