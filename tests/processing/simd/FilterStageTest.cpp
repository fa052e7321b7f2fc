// The filter and output stages of every level against the scalar model over decoded frames: every filter
// combination the conflict rules allow, with and without mirroring and vertex planes, two frames each so the
// temporal filters blend; and the temporal filters bound to frames whose maps move and are freed.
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
    explicit CallMaps(const Model::DecodedFrame& frame, bool withVertices)
        : n(frame.phase.size())
        , confidence(alignedMap<std::int16_t>(n))
        , phase(alignedMap<std::int16_t>(n))
        , vertices(withVertices ? alignedMap<float>(3 * n) : nullptr)
    {
        std::memcpy(confidence.get(), frame.confidence.data(), n * sizeof(std::int16_t));
        std::memcpy(phase.get(), frame.phase.data(), n * sizeof(std::int16_t));
    }

    std::size_t n;
    Calc::AlignedBuffer<std::int16_t> confidence;
    Calc::AlignedBuffer<std::int16_t> phase;
    Calc::AlignedBuffer<float> vertices;
};

// One frame through the processor's stages, as processRawFrame runs them after decoding.
void runStages(Calc::Processor& p, int level, const Model::DecodedFrame& frame, bool phaseWordCodes,
               CallMaps& maps) KESTRAVION_REQUIRES(p._lock)
{
    const std::size_t bytes = maps.n * sizeof(std::int16_t);
    std::memcpy(p._lowConfidenceMask.get(), frame.lowConfidence.data(), bytes);
    std::memcpy(p._saturationMask.get(), frame.saturated.data(), bytes);
    std::memcpy(p._flagMaskA.get(), frame.markers.data(), bytes);
    std::memcpy(p._flagMaskB.get(), frame.phaseWords.data(), bytes);
    const Calc::FilterKernels& kernels = Calc::filterKernelsOfLevel(level);
    Calc::filterAndOutput(p, kernels, maps.confidence.get(), maps.phase.get(), maps.vertices.get(),
                          phaseWordCodes);
    Calc::mirrorOutput(p, kernels, maps.confidence.get(), maps.phase.get(), maps.vertices.get());
}

struct Expected
{
    std::vector<std::int16_t> confidence;
    std::vector<std::int16_t> phase;
    std::vector<float> vertices;
};

Expected modelFrame(Model::FilterPipeline& model, Model::DecodedFrame frame, bool phaseWordCodes, bool mirror,
                    const float* rays, bool withVertices, int width, int height)
{
    Expected expected;
    model.filterAndOutput(frame, true, phaseWordCodes, withVertices ? rays : nullptr, &expected.vertices);
    if (mirror)
        Model::mirror(frame.confidence, frame.phase, withVertices ? &expected.vertices : nullptr, width,
                      height);
    expected.confidence = std::move(frame.confidence);
    expected.phase = std::move(frame.phase);
    return expected;
}

void expectFrame(const Expected& expected, const CallMaps& maps)
{
    EXPECT_EQ(std::vector<std::int16_t>(maps.confidence.get(), maps.confidence.get() + maps.n),
              expected.confidence);
    EXPECT_EQ(std::vector<std::int16_t>(maps.phase.get(), maps.phase.get() + maps.n), expected.phase);
    if (maps.vertices) {
        EXPECT_EQ(0, std::memcmp(maps.vertices.get(), expected.vertices.data(), 3 * maps.n * sizeof(float)))
                << "vertex planes differ";
    }
}

struct Variant
{
    bool mirror;
    bool vertices;
};
constexpr Variant s_variants[] = {{false, false}, {false, true}, {true, false}, {true, true}};

TEST(FilterStage, EveryAllowedCombinationMatchesTheModelOnEveryLevel)
{
    const int width = 64, height = 48;
    const std::vector<ProcessorLevel> levels = availableLevels();
    std::vector<std::unique_ptr<Calc::Processor>> processors;
    for (const ProcessorLevel& level : levels)
        processors.push_back(level.make());
    const StereoCameraParameters camera = cameraFor(width, height);
    for (unsigned bits = 0; bits <= s_allFilters; ++bits) {
        if (!allowedCombination(bits))
            continue;
        // The first flying-pixel filter works on 2 x 2 blocks of binned frames.
        for (int binning : {0, 1}) {
            if (binning == 1 && !(bits & 2U))
                continue;
            const DepthProcessorData settings = filterSettings(width, height, bits, binning);
            const bool phaseWordCodes = bits % 3 == 0;
            for (const Variant& variant : s_variants) {
                SCOPED_TRACE(combinationName(bits) + (binning ? " binned" : "") +
                             (variant.mirror ? " mirrored" : "") +
                             (variant.vertices ? " with vertices" : ""));
                Model::FilterPipeline model(settings);
                const float* rays = nullptr;
                for (const auto& p : processors) {
                    RecursiveAutoLock guard(p->lock());
                    p->configure(settings);
                    p->setCameraParameters(camera);
                    p->_mirrorOutput = variant.mirror;
                    rays = p->_rayPlanes.get();
                }
                for (int index = 0; index < 2; ++index) {
                    const Model::DecodedFrame frame = decodedFrame(width, height, bits + 17, index);
                    const Expected want = modelFrame(model, frame, phaseWordCodes, variant.mirror, rays,
                                                     variant.vertices, width, height);
                    for (std::size_t l = 0; l < processors.size(); ++l) {
                        SCOPED_TRACE(levels[l].name + " frame " + std::to_string(index));
                        Calc::Processor& p = *processors[l];
                        RecursiveAutoLock guard(p.lock());
                        CallMaps maps(frame, variant.vertices);
                        runStages(p, levels[l].level, frame, phaseWordCodes, maps);
                        expectFrame(want, maps);
                    }
                }
                if (::testing::Test::HasFailure())
                    return;
            }
        }
    }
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
        p->_filtersEnabled = false;
        Model::DecodedFrame frame = decodedFrame(width, height, 5, 0);
        frame.phase[3] = 32001;
        CallMaps maps(frame, false);
        runStages(*p, level.level, frame, false, maps);
        for (std::size_t i = 0; i < maps.n; ++i) {
            const bool masked = frame.lowConfidence[i] || frame.saturated[i] || frame.markers[i] || i == 3;
            if (!masked)
                ASSERT_EQ(maps.phase[i], frame.phase[i]) << "pixel " << i;
            else
                ASSERT_LT(maps.phase[i], -32760) << "pixel " << i;
        }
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
    };
    const Case cases[] = {{"tap", s_tapBit},
                          {"tap after flying pixels", s_tapBit | 2U},
                          {"confidence tap", s_confidenceTapBit},
                          {"confidence tap after density and flying pixels", s_confidenceTapBit | 6U | 128U}};
    for (const ProcessorLevel& level : availableLevels()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(level.name + " " + c.name);
            const DepthProcessorData settings = filterSettings(width, height, c.bits);
            std::unique_ptr<Calc::Processor> p = level.make();
            RecursiveAutoLock guard(p->lock());
            p->configure(settings);
            Model::FilterPipeline model(settings);
            for (int index = 0; index < 6; ++index) {
                if (index == 4) {
                    // A changed confidence-tap value starts a new history, in both.
                    DepthProcessorData changed = settings;
                    changed.confidenceTapFilterArgs.maxIRDeltaDepthNoise = 200;
                    p->_processorData.confidenceTapFilterArgs.maxIRDeltaDepthNoise = 200;
                    model.updateSettings(changed);
                }
                const Model::DecodedFrame frame = decodedFrame(width, height, 99, index);
                const Expected want = modelFrame(model, frame, false, false, nullptr, false, width, height);
                auto maps = std::make_unique<CallMaps>(frame, false);
                runStages(*p, level.level, frame, false, *maps);
                expectFrame(want, *maps);
                maps.reset();
            }
        }
    }
}

} // namespace
} // namespace Kestravion::Test
