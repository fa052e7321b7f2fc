// The colour processor's processFrame of a 4:2:2 MJPEG frame at VGA and 720p, through one context's turn on a
// test host, beside a bare decode of the same frame with a decompressor made once: the processor should
// cost at most 5% more.
#include "core/SharedMemoryScope.h"
#include "processing/FrameHost.h"
#include "processing/GenericColorNodeDataProcessor.h"

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <memory>
#include <vector>

namespace {

using namespace Kestravion;

constexpr int s_bufferSize = 1280 * 720 * 3 + 4096;

// A textured test image compressed as a camera sends it.
std::vector<unsigned char> mjpegFrame(int width, int height)
{
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t at = 0; at < rgb.size(); ++at)
        rgb[at] = static_cast<unsigned char>((at * 7 + at / 97) % 251);
    tjhandle compressor = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    tjCompress2(compressor, rgb.data(), width, 0, height, TJPF_RGB, &jpeg, &size, TJSAMP_422, 85, 0);
    std::vector<unsigned char> frame(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(compressor);
    return frame;
}

void colorProcessFrame(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const std::vector<unsigned char> frame = mjpegFrame(width, height);
    Test::SharedMemoryScope sharedMemory;
    Test::FrameContext context;
    Test::FrameHost node(
            [](Calc::ProcessorHost& owner) {
                return std::make_unique<Calc::GenericColorNodeDataProcessor>(owner);
            },
            [=] {
                auto* buffer = new Calc::ColorDataBuffer;
                buffer->colorMapSize = buffer->colorMapCapacity = width * height * 3;
                return buffer;
            },
            static_cast<int>(frame.size()), 16, s_bufferSize);
    node.processor().setColorSettings(Calc::GenericColorNodeDataProcessor::mjpegCompression, width, height,
                                      0x100);
    node.addContext(context);
    int counter = 0;
    for (auto _ : state) {
        node.offer(frame, ++counter);
        node.dispatch(context);
    }
    if (node.record(context)->notReady)
        state.SkipWithError("the frame was not decoded");
}

void bareDecompress(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    std::vector<unsigned char> frame = mjpegFrame(width, height);
    std::vector<unsigned char> image(static_cast<std::size_t>(width) * height * 3);
    tjhandle decompressor = tjInitDecompress();
    for (auto _ : state) {
        tjDecompress(decompressor, frame.data(), frame.size(), image.data(), width, width * 3, height, 3,
                     TJ_BGR | TJFLAG_FASTUPSAMPLE);
        benchmark::DoNotOptimize(image.data());
    }
    tjDestroy(decompressor);
}

} // namespace

BENCHMARK(colorProcessFrame)->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMicrosecond);
BENCHMARK(bareDecompress)->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMicrosecond);
