// The whole main pass of every level against the reference model (decoding, filters, output codes and
// mirroring), bit for bit, over random raw words that reach every status bit, saturation and marker value:
// at 64 x 48 every raw format with the filters off and with every combination the conflict rules allow
// (plain and binned flying-pixel blocks), mirrored or not, with vertex planes or none; at 60 x 48 (rows
// ending in half a block of 8) and at the larger frame sizes every format with the filters off, each filter
// alone and all filters for each side of the exclusive pairs, at 60 x 48 in every output variant. Two frames
// a case, each in new buffers with guard zones, so the temporal filters blend. Under the sanitizers each
// frame keeps its width with fewer rows (rowsInThisBuild).
#include "DecodeTesting.h"
#include "FilterStageTesting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using Utils::Threading::RecursiveAutoLock;

struct FilterCase
{
    unsigned bits;
    int binning;
};

// Every allowed combination, and the binned flying-pixel blocks wherever the first flying-pixel filter is on.
std::vector<FilterCase> everyCombination()
{
    std::vector<FilterCase> cases;
    for (unsigned bits = 0; bits <= s_allFilters; ++bits) {
        if (!allowedCombination(bits))
            continue;
        cases.push_back({bits, 0});
        if (bits & 2U)
            cases.push_back({bits, 1});
    }
    return cases;
}

// Off, each alone, and all filters on each side of the two exclusive pairs.
std::vector<FilterCase> eachFilterAlone()
{
    std::vector<FilterCase> cases{{0, 0}};
    for (unsigned i = 0; i < 8; ++i)
        cases.push_back({1U << i, 0});
    cases.push_back({s_allFilters & ~(s_shampooBit | s_confidenceTapBit), 0});
    cases.push_back({s_allFilters & ~(s_eparBit | s_tapBit), 1});
    return cases;
}

struct OutputVariant
{
    bool mirror;
    bool vertices;
};

struct MatrixCase
{
    int width;
    int height;
    const Format* format;
    bool everyCombination;
    std::vector<OutputVariant> variants;
};

void PrintTo(const MatrixCase& c, std::ostream* stream)
{
    *stream << c.width << "x" << c.height << "_" << c.format->name;
}

// A prepared processor of each level, switched to the case's format and between filter settings as a
// configuration would switch them, without computing the ray tables again for every setting.
void switchTo(PreparedProcessor& prepared, const Format& format, const DepthProcessorData& filters)
{
    Calc::Processor& p = *prepared.processor;
    RecursiveAutoLock guard(p.lock());
    DepthProcessorData& d = Calc::ProcessorInternals::settings(p);
    d.fourCC = {format.code, false, 4};
    d.laserGeometryEnabled = format.laser;
    d.confidenceFilterArgs = filters.confidenceFilterArgs;
    d.pixelDensityFilterArgs = filters.pixelDensityFilterArgs;
    d.eparSmootherFilterArgs = filters.eparSmootherFilterArgs;
    d.tapFilterArgs = filters.tapFilterArgs;
    d.confidenceTapFilterArgs = filters.confidenceTapFilterArgs;
    d.flyingPixelRemovalFilterArgs1 = filters.flyingPixelRemovalFilterArgs1;
    d.flyingPixelRemovalFilterArgs2 = filters.flyingPixelRemovalFilterArgs2;
    d.shampooFilterArgs = filters.shampooFilterArgs;
    d.binningArgs = filters.binningArgs;
    // As configure does, new filter states with every history lost; only the temporal filters keep one, and
    // only where they are on does a fresh state matter (the other cases need no rebuild of the work maps).
    if (filters.tapFilterArgs.enabled || filters.confidenceTapFilterArgs.enabled)
        p.allocateFilterBuffers();
    prepared.laser = format.laser;
    prepared.tables.fourCC = format.code;
}

struct Expected
{
    std::vector<std::int16_t> confidence; // empty: the format leaves the map alone
    std::vector<std::int16_t> phase;
    std::vector<float> vertices;
};

Expected modelPass(const DecodeModelOutput& decoded, Model::FilterPipeline& filters, bool phaseWordCodes,
                   const float* rays, const OutputVariant& variant, int width, int height)
{
    Expected expected{decoded.confidence, decoded.phase,
                      variant.vertices ? decoded.vertices : std::vector<float>{}};
    if (decoded.continuesToFilterStage) {
        Model::DecodedFrame frame{decoded.confidence,
                                  decoded.phase,
                                  decoded.masks[LowConfidenceMask],
                                  decoded.masks[SaturationMask],
                                  decoded.masks[MarkerMask],
                                  decoded.masks[InvalidWordMask]};
        filters.filterAndOutput(frame, true, phaseWordCodes, variant.vertices ? rays : nullptr,
                                &expected.vertices);
        expected.confidence = std::move(frame.confidence);
        expected.phase = std::move(frame.phase);
    }
    if (variant.mirror && !expected.phase.empty())
        Model::mirror(expected.confidence, expected.phase,
                      expected.vertices.empty() ? nullptr : &expected.vertices, width, height);
    else if (variant.mirror && !expected.vertices.empty()) {
        std::vector<std::int16_t> none(static_cast<std::size_t>(width) * height);
        std::vector<std::int16_t> alsoNone(none.size());
        Model::mirror(none, alsoNone, &expected.vertices, width, height);
    }
    return expected;
}

// The maps of one call, each with its guard zones; refilled with the guard pattern before every call, so
// that a map the format leaves alone shows it.
struct MatrixCallMaps
{
    explicit MatrixCallMaps(std::size_t n)
        : confidence(n)
        , phase(n)
        , vertices(3 * n)
    {}

    void refill()
    {
        std::memset(confidence.get(), GuardedMap<std::int16_t>::s_pattern,
                    confidence.size() * sizeof(std::int16_t));
        std::memset(phase.get(), GuardedMap<std::int16_t>::s_pattern, phase.size() * sizeof(std::int16_t));
        std::memset(vertices.get(), GuardedMap<float>::s_pattern, vertices.size() * sizeof(float));
    }

    GuardedMap<std::int16_t> confidence;
    GuardedMap<std::int16_t> phase;
    GuardedMap<float> vertices;
};

template <typename T>
bool sameBits(const GuardedMap<T>& map, const std::vector<T>& expected)
{
    return expected.size() <= map.size() &&
           std::memcmp(map.get(), expected.data(), expected.size() * sizeof(T)) == 0;
}

void expectPass(const Expected& expected, const MatrixCallMaps& maps, bool vertices)
{
    EXPECT_TRUE(maps.confidence.guardsIntact() && maps.phase.guardsIntact() && maps.vertices.guardsIntact())
            << "a guard zone changed";
    if (expected.phase.empty()) {
        EXPECT_TRUE(maps.confidence.untouched() && maps.phase.untouched()) << "maps the format leaves alone";
    } else {
        EXPECT_TRUE(sameBits(maps.confidence, expected.confidence)) << "confidence differs";
        EXPECT_TRUE(sameBits(maps.phase, expected.phase)) << "phase differs";
    }
    if (vertices)
        EXPECT_TRUE(sameBits(maps.vertices, expected.vertices)) << "vertex planes differ";
    else
        EXPECT_TRUE(maps.vertices.untouched()) << "vertex planes written although none were given";
}

class MainPassMatrix : public ::testing::TestWithParam<MatrixCase>
{};

TEST_P(MainPassMatrix, EveryLevelMatchesTheModel)
{
    const MatrixCase& c = GetParam();
    const int n = c.width * c.height;
    const std::vector<ProcessorLevel> levels = availableLevels();
    const Settings settings;
    std::vector<PreparedProcessor> prepared;
    // Prepared with the laser on, so that the laser-geometry records exist for the formats that use them.
    for (const ProcessorLevel& level : levels)
        prepared.push_back(prepare(level, s_m8iqLaser, c.width, c.height, false, settings));
    const RawFrame raws[] = {RawFrame(n, false, static_cast<unsigned>(n + 1)),
                             RawFrame(n, false, static_cast<unsigned>(n + 2))};
    // Two sets of maps a level, one for each frame, so that consecutive frames never share a buffer.
    std::vector<MatrixCallMaps> maps;
    for (std::size_t i = 0; i < 2 * prepared.size(); ++i)
        maps.emplace_back(static_cast<std::size_t>(n));
    const Format& format = *c.format;
    // The decoding does not depend on the filters: once per frame and vertex choice.
    std::optional<DecodeModelOutput> decoded[2][2];
    // The filters change nothing on the formats whose path ends in the decoding: off and all on show it.
    std::vector<FilterCase> filterCases = c.everyCombination ? everyCombination() : eachFilterAlone();
    if (endsInDecoding(format))
        filterCases = {{0, 0}, {s_allFilters & ~(s_shampooBit | s_confidenceTapBit), 1}};
    for (const FilterCase& filterCase : filterCases) {
        const DepthProcessorData filters =
                filterSettings(c.width, c.height, filterCase.bits, filterCase.binning);
        for (const OutputVariant& variant : c.variants) {
            SCOPED_TRACE(std::string(format.name) + " " + combinationName(filterCase.bits) +
                         (filterCase.binning ? " binned" : "") + (variant.mirror ? " mirrored" : "") +
                         (variant.vertices ? " with vertices" : ""));
            Model::FilterPipeline model(filters);
            for (PreparedProcessor& level : prepared)
                switchTo(level, format, filters);
            for (int frame = 0; frame < 2; ++frame) {
                std::optional<DecodeModelOutput>& decodedFrame = decoded[frame][variant.vertices];
                if (!decodedFrame)
                    decodedFrame = decodeModel(prepared.front().model(raws[frame], variant.vertices));
                const Expected expected = modelPass(*decodedFrame, model, format.code == Core::FOURCC_I8CP,
                                                    prepared.front().tables.rays, variant, c.width, c.height);
                for (std::size_t l = 0; l < prepared.size(); ++l) {
                    SCOPED_TRACE(levels[l].name + " frame " + std::to_string(frame));
                    Calc::Processor& p = *prepared[l].processor;
                    MatrixCallMaps& out = maps[2 * l + static_cast<std::size_t>(frame)];
                    out.refill();
                    RecursiveAutoLock guard(p.lock());
                    Calc::FramePass pass = prepared[l].pass();
                    pass.mirror = variant.mirror;
                    p.processRawFrame(pass, raws[frame].first.get(), raws[frame].secondWords(),
                                      out.confidence.get(), out.phase.get(),
                                      variant.vertices ? out.vertices.get() : nullptr);
                    expectPass(expected, out, variant.vertices);
                }
            }
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

// Every map of one frame: the main pass's and the output walk's, each with its guard zones.
struct FrameMaps
{
    explicit FrameMaps(std::size_t n)
        : confidence(n)
        , phase(n)
        , planes(3 * n)
        , fpVertices(n)
        , uv(n)
        , millimetres(3 * n)
        , vertices(n)
    {}

    Calc::OutputMaps outputs(const StereoCameraParameters& camera, bool leftHanded)
    {
        return {planes.get(),      fpVertices.get(), uv.get(),  &camera,
                millimetres.get(), vertices.get(),   leftHanded};
    }

    GuardedMap<std::int16_t> confidence;
    GuardedMap<std::int16_t> phase;
    GuardedMap<float> planes;
    GuardedMap<FPVertex> fpVertices;
    GuardedMap<UV> uv;
    GuardedMap<std::int16_t> millimetres;
    GuardedMap<Vertex> vertices;
};

template <typename T>
bool sameMap(const GuardedMap<T>& a, const GuardedMap<T>& b)
{
    return a.guardsIntact() && b.guardsIntact() && std::memcmp(a.get(), b.get(), a.size() * sizeof(T)) == 0;
}

// The main pass that runs the output walk over its planes, chunk of rows by chunk of rows, writes what the
// main pass and then the walk over the whole frame write: rows of one chunk and of several, rows ending in
// half a block of 8, mirrored or not, in either coordinate system, for formats that go through the filter
// stage and for those whose path ends in the decoding.
TEST(MainPassWithOutputs, WritesWhatThePassAndThenTheWalkWrite)
{
    const Settings settings;
    for (auto [width, height] :
         {std::pair{64, 48}, std::pair{60, 48}, std::pair{640, 16}, std::pair{160, 120}}) {
        const int n = width * height;
        const RawFrame raw(n, false, static_cast<unsigned>(n + 7));
        const StereoCameraParameters camera = cameraFor(width, height);
        for (const Format* format : {&s_i8iq, &s_m8iqLaser, &s_i8cp, &s_i8cd, &s_stlr}) {
            for (const ProcessorLevel& level : availableLevels()) {
                PreparedProcessor prepared = prepare(level, *format, width, height, false, settings);
                Calc::Processor& p = *prepared.processor;
                RecursiveAutoLock guard(p.lock());
                for (const bool mirror : {false, true}) {
                    for (const bool leftHanded : {false, true}) {
                        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " " +
                                     format->name + " " + level.name + (mirror ? " mirrored" : "") +
                                     (leftHanded ? " left-handed" : ""));
                        Calc::FramePass pass = prepared.pass();
                        pass.mirror = mirror;
                        FrameMaps apart(static_cast<std::size_t>(n));
                        FrameMaps together(static_cast<std::size_t>(n));
                        p.processRawFrame(pass, raw.first.get(), raw.secondWords(), apart.confidence.get(),
                                          apart.phase.get(), apart.planes.get());
                        p.writeOutputMaps(apart.outputs(camera, leftHanded));
                        p.processRawFrame(pass, raw.first.get(), raw.secondWords(), together.confidence.get(),
                                          together.phase.get(), together.outputs(camera, leftHanded));
                        EXPECT_TRUE(sameMap(apart.confidence, together.confidence)) << "confidence";
                        EXPECT_TRUE(sameMap(apart.phase, together.phase)) << "phase";
                        EXPECT_TRUE(sameMap(apart.planes, together.planes)) << "planes";
                        EXPECT_TRUE(sameMap(apart.fpVertices, together.fpVertices)) << "float vertices";
                        EXPECT_TRUE(sameMap(apart.uv, together.uv)) << "UV map";
                        EXPECT_TRUE(sameMap(apart.millimetres, together.millimetres)) << "millimetres";
                        EXPECT_TRUE(sameMap(apart.vertices, together.vertices)) << "vertices";
                        if (::testing::Test::HasFailure())
                            return;
                    }
                }
            }
        }
    }
}

std::vector<MatrixCase> matrixCases()
{
    const std::vector<OutputVariant> everyVariant{{false, false}, {false, true}, {true, false}, {true, true}};
    std::vector<MatrixCase> cases;
    for (const Format* format : s_formats)
        cases.push_back({64, rowsInThisBuild(64, 48), format, true, everyVariant});
    // Rows of whole blocks of 4 pixels but not of 8 (OVVGA frames, 636 x 480, have them; the level-equality
    // suite takes every pass at that size): each filter alone is what meets the row's end.
    for (const Format* format : s_formats)
        cases.push_back({60, rowsInThisBuild(60, 48), format, false, everyVariant});
    // A case a format at the larger sizes too: the 640x480 frames of every format in one case took most of
    // the suite's time in a single process, which no sharding could spread.
    for (auto [width, height] :
         {std::pair{160, 120}, std::pair{320, 240}, std::pair{640, 480}, std::pair{324, 240}})
        for (const Format* format : s_formats)
            cases.push_back({width, rowsInThisBuild(width, height), format, false, {{true, true}}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Frames, MainPassMatrix, ::testing::ValuesIn(matrixCases()),
                         [](const ::testing::TestParamInfo<MatrixCase>& info) {
                             std::ostringstream name;
                             PrintTo(info.param, &name);
                             return name.str();
                         });

} // namespace
} // namespace Kestravion::Test
