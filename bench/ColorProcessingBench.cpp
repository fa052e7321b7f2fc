// The colour processor's processFrame of a 4:2:2 MJPEG frame at VGA and 720p, through one context's turn on a
// test host, timed in every iteration alternately with a bare decode of the same frame by a decompressor made
// once; the ratio of the two is the processor's cost over TurboJPEG's (goal: at most 1.05). Two pictures: a
// high-entropy texture, whose decode hides fixed costs, and the emulated camera's own frame (its colour bars,
// sent without Huffman tables), which decodes fast and shows them.
#include "camera-model/frames/ColorFrames.h"
#include "core/SharedMemoryScope.h"
#include "processing/FrameHost.h"
#include "processing/GenericColorNodeDataProcessor.h"

#include "support/ThreadTime.h"

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <memory>
#include <vector>

namespace {

using namespace Kestravion;

constexpr int s_bufferSize = 1280 * 720 * 3 + 4096;

// A textured test image compressed as a camera sends it.
std::vector<unsigned char> texturedFrame(int width, int height)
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

// The frame the emulated camera's colour node sends.
std::vector<unsigned char> emulatedCameraFrame(int width, int height)
{
    return Test::withoutHuffmanTables(Test::mjpegFrame(Test::ColorBars(width, height)));
}

// Processor time since start, a threadCpuNs() reading.
double nanosecondsSince(double start)
{
    return Bench::threadCpuNs() - start;
}

void colorProcessFrame(benchmark::State& state, std::vector<unsigned char> (*picture)(int, int))
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const std::vector<unsigned char> frame = picture(width, height);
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
    // The bare decode: the processor's own call, into an image of its own.
    std::vector<unsigned char> image(static_cast<std::size_t>(width) * height * 3);
    std::vector<unsigned char> jpeg = frame;
    tjhandle decompressor = tjInitDecompress();
    int counter = 0;
    double processNs = 0;
    double bareNs = 0;
    for (auto _ : state) {
        double start = Bench::threadCpuNs();
        node.offer(frame, ++counter);
        node.dispatch(context);
        const double ns = nanosecondsSince(start);
        processNs += ns;
        start = Bench::threadCpuNs();
        tjDecompress(decompressor, jpeg.data(), jpeg.size(), image.data(), width, width * 3, height, 3,
                     TJ_BGR | TJFLAG_FASTUPSAMPLE);
        benchmark::DoNotOptimize(image.data());
        bareNs += nanosecondsSince(start);
        state.SetIterationTime(ns / 1e9);
    }
    tjDestroy(decompressor);
    if (node.record(context)->notReady)
        state.SkipWithError("the frame was not decoded");
    const double iterations = static_cast<double>(state.iterations());
    state.counters["bare decode us"] = bareNs / iterations / 1000;
    state.counters["ratio"] = bareNs > 0 ? processNs / bareNs : 0;
    state.counters["frame bytes"] = static_cast<double>(frame.size());
}

} // namespace

BENCHMARK_CAPTURE(colorProcessFrame, textured, texturedFrame)
        ->Args({640, 480})
        ->Args({1280, 720})
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(colorProcessFrame, emulatedCamera, emulatedCameraFrame)
        ->Args({640, 480})
        ->Args({1280, 720})
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
