// The filter and output stages of every level over decoded frames: with the filters off, and the temporal
// filters bound to frames whose maps move and are freed, against the scalar model. (Every filter combination
// through the whole main pass is MainPassMatrixTest's.)
#include "FilterStageTesting.h"

#include "processing/simd/DepthFilterStage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using Utils::Threading::RecursiveAutoLock;

// The maps of one call, allocated for that call alone.
struct CallMaps
{
    explicit CallMaps(const Model::DecodedFrame& frame)
        : n(frame.phase.size())
        , confidence(alignedMap<std::int16_t>(n))
        , phase(alignedMap<std::int16_t>(n))
    {
        std::memcpy(confidence.get(), frame.confidence.data(), n * sizeof(std::int16_t));
        std::memcpy(phase.get(), frame.phase.data(), n * sizeof(std::int16_t));
    }

    std::size_t n;
    Calc::AlignedBuffer<std::int16_t> confidence;
    Calc::AlignedBuffer<std::int16_t> phase;
};

// One frame through the processor's stages, as processRawFrame runs them after decoding.
void runStages(Calc::Processor& p, int level, const Model::DecodedFrame& frame, bool phaseWordCodes,
               CallMaps& maps, bool filters = true) KESTRAVION_REQUIRES(p.lock())
{
    const std::size_t bytes = maps.n * sizeof(std::int16_t);
    using Calc::ProcessorInternals;
    std::memcpy(ProcessorInternals::mask(p, 0), frame.lowConfidence.data(), bytes);
    std::memcpy(ProcessorInternals::mask(p, 1), frame.saturated.data(), bytes);
    std::memcpy(ProcessorInternals::mask(p, 2), frame.markers.data(), bytes);
    std::memcpy(ProcessorInternals::mask(p, 3), frame.phaseWords.data(), bytes);
    const Calc::FilterKernels& kernels = Calc::filterKernelsOfLevel(level);
    Calc::FramePass pass = p.framePass();
    pass.filters = filters;
    Calc::filterPhase(p, kernels, pass, maps.confidence.get(), maps.phase.get());
    Calc::finishMainPass(p, kernels, pass, maps.confidence.get(), maps.phase.get(), nullptr, true,
                         phaseWordCodes, nullptr, nullptr);
}

// The model's result of one frame, filters on, without vertices or mirroring.
std::vector<std::int16_t> modelPhase(Model::FilterPipeline& model, Model::DecodedFrame frame)
{
    model.filterAndOutput(frame, true, false, nullptr, nullptr);
    return frame.phase;
}

TEST(FilterStage, WithFiltersOffOnlyTheMasksAndRemovedPixelsGetCodes)
{
    const int width = 32, height = 16;
    const DepthProcessorData settings = filterSettings(width, height, s_allFilters);
    for (const ProcessorLevel& level : availableLevels()) {
        SCOPED_TRACE(level.name);
        std::unique_ptr<Calc::Processor> p = level.make();
        RecursiveAutoLock guard(p->lock());
        p->configure(settings);
        Model::DecodedFrame frame = decodedFrame(width, height, 5, 0);
        frame.phase[3] = 32001;
        CallMaps maps(frame);
        runStages(*p, level.level, frame, false, maps, false);
        for (std::size_t i = 0; i < maps.n; ++i) {
            const bool masked = frame.lowConfidence[i] || frame.saturated[i] || frame.markers[i] || i == 3;
            if (!masked)
                ASSERT_EQ(maps.phase[i], frame.phase[i]) << "pixel " << i;
            else
                ASSERT_LT(maps.phase[i], -32760) << "pixel " << i;
        }
    }
}

TEST(FilterStage, EdgePreservingSmootherKeepsRemovedPixelsAndGivesMultiplesOfFour)
{
    const int width = 32, height = 16;
    const DepthProcessorData settings = filterSettings(width, height, s_eparBit);
    Model::DecodedFrame frame = decodedFrame(width, height, 11, 0);
    for (std::size_t i = 5; i < frame.phase.size(); i += 37)
        frame.phase[i] = 32001;
    for (const ProcessorLevel& level : availableLevels()) {
        SCOPED_TRACE(level.name);
        std::unique_ptr<Calc::Processor> p = level.make();
        RecursiveAutoLock guard(p->lock());
        p->configure(settings);
        CallMaps maps(frame);
        runStages(*p, level.level, frame, false, maps);
        int smoothed = 0;
        for (std::size_t i = 0; i < maps.n; ++i) {
            if (frame.lowConfidence[i] || frame.saturated[i] || frame.markers[i])
                continue;
            if (frame.phase[i] == 32001) {
                EXPECT_EQ(maps.phase[i], -32767) << "pixel " << i;
            } else {
                EXPECT_EQ(maps.phase[i] % 4, 0) << "pixel " << i;
                smoothed += maps.phase[i] != frame.phase[i];
            }
        }
        EXPECT_GT(smoothed, 0);
    }
}

// The temporal filters blend each frame with the previous output while the caller's maps are new buffers
// every frame and the earlier ones are already freed (the sanitizer build reports any read of them). With
// the first flying-pixel filter on, the data reaches the temporal filter in the processor's own map;
// without it, in the caller's.
TEST(FilterStage, TemporalFiltersFollowTheFrameWhoseMapsMove)
{
    const int width = 32, height = 24;
    struct Case
    {
        const char* name;
        unsigned bits;
        std::int32_t maxDeltaDepth;
    };
    // A tap threshold of 0 writes nothing: the frame must not take up the other map's leftovers.
    const Case cases[] = {
            {"tap", s_tapBit, 3000},
            {"tap after flying pixels", s_tapBit | 2U, 3000},
            {"tap of threshold 0 after flying pixels", s_tapBit | 2U, 0},
            {"confidence tap", s_confidenceTapBit, 3000},
            {"confidence tap after density and flying pixels", s_confidenceTapBit | 6U | 128U, 3000}};
    for (const ProcessorLevel& level : availableLevels()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(level.name + " " + c.name);
            DepthProcessorData settings = filterSettings(width, height, c.bits);
            settings.tapFilterArgs.maxDeltaDepth = c.maxDeltaDepth;
            std::unique_ptr<Calc::Processor> p = level.make();
            RecursiveAutoLock guard(p->lock());
            p->configure(settings);
            Model::FilterPipeline model(settings);
            for (int index = 0; index < 6; ++index) {
                if (index == 4) {
                    // A changed confidence-tap value starts a new history, in both.
                    DepthProcessorData changed = settings;
                    changed.confidenceTapFilterArgs.maxIRDeltaDepthNoise = 200;
                    Calc::ProcessorInternals::settings(*p).confidenceTapFilterArgs.maxIRDeltaDepthNoise = 200;
                    model.updateSettings(changed);
                }
                const Model::DecodedFrame frame = decodedFrame(width, height, 99, index);
                const std::vector<std::int16_t> want = modelPhase(model, frame);
                auto maps = std::make_unique<CallMaps>(frame);
                runStages(*p, level.level, frame, false, *maps);
                EXPECT_EQ(std::vector<std::int16_t>(maps->phase.get(), maps->phase.get() + maps->n), want);
                maps.reset();
            }
        }
    }
}

} // namespace
} // namespace Kestravion::Test
