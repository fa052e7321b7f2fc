// Fuzz target: arbitrary raw depth frames of arbitrary sizes through the depth data processor at 32 x 16, in
// every FourCC, with binning, accumulation and dealiasing on and off. A frame is converted or refused; a
// refused one names no buffer, and nothing is ever written behind the regions of the pool buffer.
//
// Slower by design: every input is a whole frame through the depth pipeline, configured for its settings.
#include "processing/DepthProcessingTesting.h"

#include <Kestravion/Exception.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using namespace Kestravion;

constexpr int s_width = 32;
constexpr int s_height = 16;
constexpr int s_pixels = s_width * s_height;
constexpr int s_regions = 48 * s_pixels;
constexpr int s_bufferSize = s_regions + 4096;
constexpr unsigned char s_guardByte = 0xa5;

constexpr std::array<Core::FourCCs, 12> s_codes = {
        Core::FOURCC_PIQ,  Core::FOURCC_TI32, Core::FOURCC_ABAB, Core::FOURCC_I8CD,
        Core::FOURCC_I8CP, Core::FOURCC_D8IQ, Core::FOURCC_I8IQ, Core::FOURCC_M8IQ,
        Core::FOURCC_DPIQ, Core::FOURCC_STLR, Core::FOURCC_STSR, Core::FOURCC_UNKNOWN,
};

// One host for the whole run: shared memory is set up once, and the frames and the pool are reused as a
// streaming node reuses them.
struct Bench
{
    Test::SharedMemoryScope sharedMemory;
    Test::FrameContext context;
    std::unique_ptr<Test::FrameHost> node;

    Bench()
        : node(std::make_unique<Test::FrameHost>(
                  [](Calc::ProcessorHost& owner) {
                      return std::make_unique<Calc::DepthNodeDataProcessor>(owner, 0, 0x10);
                  },
                  [] { return Test::depthRecord(s_pixels); }, 8 * s_pixels + 64, 2, s_bufferSize))
    {
        node->addContext(context);
    }
    ~Bench() { node.reset(); }

    unsigned char* buffer(int index)
    {
        struct Peek : Calc::DepthNodeDataProcessor
        {
            using DepthNodeDataProcessor::sharedMemoryId;
        };
        auto& processor = Test::depthProcessorOf(*node);
        return static_cast<unsigned char*>(Utils::SharedMemoryManager::get(
                Utils::SharedMemoryManager::getName((processor.*(&Peek::sharedMemoryId))()),
                static_cast<unsigned int>(index), static_cast<unsigned int>(s_bufferSize)));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static Bench bench;
    if (size < 4)
        return 0;
    // Four bytes of settings, then the frame.
    DepthProcessorData settings = Test::depthStream(s_codes[data[0] % s_codes.size()], s_width, s_height);
    settings.binningArgs = {data[1] % 4, (data[1] >> 2) * 16, 2 << (data[2] % 3)};
    settings.frameAccumulationCount = (data[2] >> 2) % 4;
    settings.dealiasingMode = data[3] & 1;
    settings.autoModeSwitchEnabled = (data[3] & 2) != 0;
    settings.microframeFilterArgs.maxCount = 1 + (data[3] >> 2) % 4;
    settings.enableDenoising = (data[3] & 0x40) != 0;
    Calc::DepthNodeDataProcessor& processor = Test::depthProcessorOf(*bench.node);
    try {
        processor.setProcessorData(settings);
        processor.setCameraParameters(StereoCameraParameters());
    } catch (const Exception&) {
        // A refused configuration leaves the previous one, or none: frames are then refused.
    }
    for (int index = 0; index < 2; ++index)
        std::fill(bench.buffer(index) + s_regions, bench.buffer(index) + s_bufferSize, s_guardByte);
    static int frameCounter = 0;
    bench.node->offer(std::vector<std::uint8_t>(data + 4, data + size), ++frameCounter);
    bench.node->dispatch(bench.context);
    const auto& record = *dynamic_cast<Calc::DepthDataBuffer*>(bench.node->record(bench.context));
    if (record.notReady && record.bufferSize != 0)
        std::abort();
    for (int index = 0; index < 2; ++index)
        if (!std::all_of(bench.buffer(index) + s_regions, bench.buffer(index) + s_bufferSize,
                         [](unsigned char b) { return b == s_guardByte; }))
            std::abort();
    if (bench.node->freeSampleCount() != Test::FrameHost::samples)
        std::abort();
    return 0;
}
