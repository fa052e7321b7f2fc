// Fuzz target: arbitrary raw words and settings (format, interleaving, size, threshold, offset, depth
// maximum, scales, laser-geometry record, filters, mirroring) through the main pass of the depth processor
// classes, and the phase smoothing after it: the SSE class and one of the other four that the input names
// (all four over the run). Both must write the same bytes, and nothing outside the maps they are given.
//
// Slower by design: every input runs the whole pass twice, with its filters, on a frame of its own size, for
// which a processor builds its filters' tables again (the confidence tap filter's noise table among them).
#include "processing/simd/DepthProcessors.h"
#include "processing/simd/GuardedMap.h"
#include "processing/simd/ProcessorInternals.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

namespace {

using namespace Kestravion;
using Test::GuardedMap;

constexpr Core::FourCCs s_formats[] = {Core::FOURCC_PIQ,  Core::FOURCC_I8IQ, Core::FOURCC_M8IQ,
                                       Core::FOURCC_I8CP, Core::FOURCC_I8CD, Core::FOURCC_TI32,
                                       Core::FOURCC_STLR, Core::FOURCC_D8IQ};

// The settings part of an input; missing bytes read as zero.
struct Settings
{
    std::uint8_t format; // bits 0-2 the format, bits 4-5 the class compared with the SSE one
    // 0 interleaved, 1 laser correction, 2 vertices, 3 mirroring, 4 filters on, 5 binning, 6 phase smoothing
    std::uint8_t flags;
    std::uint8_t filters; // one bit a filter, in the filter stage's order
    std::uint8_t width;   // in blocks of 4 pixels, 1 ... 16
    std::uint8_t height;  // 1 ... 8 rows, more where the pixel count needs them
    std::int32_t confidenceThreshold;
    std::int16_t phaseOffset;
    std::uint16_t maxRawDepthValue;
    float outputScale;
    float range;
    float laser[22];
};

struct Frame
{
    Frame(const Settings& s, const std::uint8_t* words, std::size_t size)
        : code(s_formats[s.format % std::size(s_formats)])
        , interleaved(s.flags & 0x1)
        , width(4 * (1 + s.width % 16))
        , height(1 + s.height % 8)
    {
        while (width * height % 16 != 0)
            ++height;
        n = width * height;
        // Each stream holds exactly what the format reads, so that an over-read is caught by the sanitizer.
        const std::size_t firstBytes = code == Core::FOURCC_STLR ? n : (interleaved ? 4 * n : 2 * n);
        first = Calc::allocateAligned<std::uint8_t>(firstBytes);
        second = Calc::allocateAligned<std::uint8_t>(2 * n);
        std::memset(first.get(), 0, firstBytes);
        std::memset(second.get(), 0, 2 * n);
        const std::size_t toFirst = std::min(size, firstBytes);
        std::memcpy(first.get(), words, toFirst);
        std::memcpy(second.get(), words + toFirst, std::min(size - toFirst, 2 * n));
    }

    std::uint32_t code;
    bool interleaved;
    int width;
    int height;
    std::size_t n = 0;
    Calc::AlignedBuffer<std::uint8_t> first;
    Calc::AlignedBuffer<std::uint8_t> second;
};

struct Output
{
    explicit Output(std::size_t n)
        : confidence(n)
        , phase(n)
        , vertices(3 * n)
    {}

    GuardedMap<std::int16_t> confidence;
    GuardedMap<std::int16_t> phase;
    GuardedMap<float> vertices;
};

DepthProcessorData settingsOf(const Settings& s, const Frame& frame)
{
    DepthProcessorData data;
    data.width = frame.width;
    data.height = frame.height;
    data.range = s.range;
    data.fourCC = {frame.code, frame.interleaved, 4};
    data.confidenceThreshold = s.confidenceThreshold;
    data.maxRawDepthValue = s.maxRawDepthValue;
    data.outputScale = s.outputScale;
    data.laserGeometryEnabled = s.flags & 0x2;
    data.binningArgs.mode = s.flags & 0x20 ? 1 : 0;
    data.confidenceFilterArgs.enabled = s.filters & 0x1;
    data.flyingPixelRemovalFilterArgs1.enabled = s.filters & 0x2;
    data.pixelDensityFilterArgs.enabled = s.filters & 0x4;
    data.eparSmootherFilterArgs.enabled = s.filters & 0x8;
    data.shampooFilterArgs.enabled = s.filters & 0x10;
    data.tapFilterArgs.enabled = s.filters & 0x20;
    data.confidenceTapFilterArgs.enabled = s.filters & 0x40;
    data.flyingPixelRemovalFilterArgs2.enabled = s.filters & 0x80;
    return data;
}

// One processor of each class for the whole run: making one builds its cyclic-error table, which costs
// more than a frame. Every input configures it afresh and sets every setting the pass reads.
template <typename Class>
Class& processorOf()
{
    static Class processor(0);
    return processor;
}

template <typename Class>
void runClass(const Settings& s, const Frame& frame, Output& out)
{
    Class& processor = processorOf<Class>();
    processor.configure(settingsOf(s, frame));
    const float f = 0.7F * static_cast<float>(frame.width);
    const IntrinsicParameters depth(
            frame.width, frame.height, f, f, 0.5F * static_cast<float>(frame.width - 1),
            0.5F * static_cast<float>(frame.height - 1), 0.0F, 0.0F, 0.0F, 0.0F, 0.0F);
    processor.setCameraParameters(StereoCameraParameters(depth, depth, ExtrinsicParameters()));
    Utils::Threading::RecursiveAutoLock guard(processor.lock());
    Calc::FramePass pass = processor.framePass();
    pass.phaseOffset = s.phaseOffset;
    pass.mirror = s.flags & 0x8;
    pass.filters = s.flags & 0x10;
    std::memcpy(Calc::ProcessorInternals::activeLaserGeometry(processor).element, s.laser, sizeof s.laser);
    processor.processRawFrame(pass, reinterpret_cast<const std::uint16_t*>(frame.first.get()),
                              reinterpret_cast<const std::uint16_t*>(frame.second.get()),
                              out.confidence.get(), out.phase.get(),
                              s.flags & 0x4 ? out.vertices.get() : nullptr);
    if (s.flags & 0x40)
        processor.smoothPhaseMap(out.phase.get());
}

bool sameBytes(const Output& a, const Output& b)
{
    const std::size_t n = a.confidence.size();
    return std::memcmp(a.confidence.get(), b.confidence.get(), n * 2) == 0 &&
           std::memcmp(a.phase.get(), b.phase.get(), n * 2) == 0 &&
           std::memcmp(a.vertices.get(), b.vertices.get(), 3 * n * sizeof(float)) == 0;
}

bool guardsIntact(const Output& o)
{
    return o.confidence.guardsIntact() && o.phase.guardsIntact() && o.vertices.guardsIntact();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Settings s{};
    const std::size_t settingsBytes = std::min(size, sizeof s);
    std::memcpy(&s, data, settingsBytes);
    const Frame frame(s, data + settingsBytes, size - settingsBytes);

    bool features[6] = {};
    Calc::Processor::queryCpuFeatures(features);
    std::vector<Output> outputs;
    auto run = [&](auto type) {
        outputs.emplace_back(frame.n);
        runClass<typename decltype(type)::type>(s, frame, outputs.back());
    };
    if (!features[1])
        return 0;
    run(std::type_identity<Calc::SSEProcessor>{});
    // The compared class, or the next one the processor has.
    const bool available[4] = {features[2], features[3], features[3], features[5] && features[3]};
    int compared = (s.format >> 4) % 4;
    while (compared < 4 && !available[compared])
        ++compared;
    switch (compared) {
    case 0:
        run(std::type_identity<Calc::SSSE3Processor>{});
        break;
    case 1:
        run(std::type_identity<Calc::SSE4_1Processor>{});
        break;
    case 2:
        run(std::type_identity<Calc::SSE4_2Processor>{});
        break;
    case 3:
        run(std::type_identity<Calc::AVXProcessor>{});
        break;
    default:
        break;
    }
    for (const Output& o : outputs) {
        if (!guardsIntact(o) || !sameBytes(outputs.front(), o))
            std::abort();
    }
    return 0;
}
