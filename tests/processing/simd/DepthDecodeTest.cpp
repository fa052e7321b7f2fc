// The decoding stage of the depth main pass on every level against the scalar reference, bit for bit: every
// raw format at the sizes of the pipeline with random words that reach every status bit, saturation and
// marker value, the worked examples, strong pixels and the laser-geometry correction, and guard zones around
// every map the pass is given. Under the sanitizers the larger frames keep their width with fewer rows
// (rowsInThisBuild).
#include "DecodeTesting.h"
#include "processing/simd/DepthFilterStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <sstream>
#include <string>

namespace Kestravion::Test {
namespace {

using Calc::Processor;
using Utils::Threading::RecursiveAutoLock;

// What one level wrote, read back in the model's form.
struct LevelOutput
{
    // The return value of decodeRawFrame. A whole-pass run leaves it false, so it is compared only
    // after a run of the decoding alone.
    bool continues = false;
    GuardedMap<std::int16_t> confidence;
    GuardedMap<std::int16_t> phase;
    GuardedMap<float> vertices;
    // Copied out of the processor in the index order of DecodeMask, because the mask planes belong
    // to the processor and not to the caller's maps.
    std::vector<std::int16_t> masks[4];

    // The vertex map holds three planes of n floats one after another, so the Z of pixel i is at 2
    // * n + i.
    explicit LevelOutput(int n)
        : confidence(static_cast<std::size_t>(n))
        , phase(static_cast<std::size_t>(n))
        , vertices(3 * static_cast<std::size_t>(n))
    {}
};

// Runs the decoding (or, for a format whose path ends there, the whole pass) on the prepared processor.
void run(PreparedProcessor& prepared, const RawFrame& raw, bool vertices, LevelOutput& out, bool wholePass)
{
    Processor& p = *prepared.processor;
    // The cast gives null when the processor is of another level class, and the chain below then
    // tries the next one.
    auto* typed = dynamic_cast<Calc::DepthProcessor<Calc::Sse2Level>*>(&p);
    // Held until the masks are copied at the end. The decode lambda locks the same processor again
    // while this guard is alive, which needs a recursive lock.
    RecursiveAutoLock guard(p.lock());
    // A null pointer tells the pass that no vertices are wanted. The guarded map stays in place,
    // so that expectModel can check that nothing was written to it.
    float* planes = vertices ? out.vertices.get() : nullptr;
    if (wholePass) {
        p.processRawFrame(prepared.pass(), raw.first.get(), raw.secondWords(), out.confidence.get(),
                          out.phase.get(), planes);
    } else {
        // decodeRawFrame is a member of the level classes; reach it through whichever this one is.
        auto decode = [&](auto* level) {
            // False lets the || chain go on to the next class. The first cast that succeeds ends
            // the chain, so the frame is decoded once and not again by a later candidate.
            if (!level)
                return false;
            RecursiveAutoLock levelGuard(level->lock());
            out.continues = level->decodeRawFrame(prepared.pass(), raw.first.get(), raw.secondWords(),
                                                  out.confidence.get(), out.phase.get(), planes);
            return true;
        };
        const bool known = decode(typed) || decode(dynamic_cast<Calc::SSSE3Processor*>(&p)) ||
                           decode(dynamic_cast<Calc::SSE4_1Processor*>(&p)) ||
                           decode(dynamic_cast<Calc::SSE4_2Processor*>(&p)) ||
                           decode(dynamic_cast<Calc::AVXProcessor*>(&p));
        // A failed ASSERT returns from run alone, not from the test that called it, so the caller
        // still goes on to its comparisons.
        ASSERT_TRUE(known);
    }
    for (int k = 0; k < 4; ++k) {
        // The planes are read while the lock is held and before another frame can be decoded into
        // them.
        const std::int16_t* mask = Calc::ProcessorInternals::mask(p, k);
        out.masks[k].assign(mask, mask + p.pixelCount());
    }
}

// Compares the bytes of the elements, not their values: two NaNs with the same bits are equal,
// while 0.0 and -0.0 differ. It stops at the first difference, so a wrong map gives one message
// and not one for each pixel.
template <typename T>
void expectSameBits(const std::vector<T>& expected, const std::vector<T>& actual, const std::string& what)
{
    // Has to be fatal, since the loop below indexes both vectors by the size of the expected one.
    ASSERT_EQ(expected.size(), actual.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (std::memcmp(&expected[i], &actual[i], sizeof(T)) != 0) {
            ADD_FAILURE() << what << ": first difference at " << i << " (pixel " << i % (expected.size())
                          << "): expected " << expected[i] << ", got " << actual[i];
            return;
        }
    }
}

// The level's maps against the model: the maps the format writes bit for bit, the others untouched, and
// every guard zone intact.
void expectModel(const DecodeModelOutput& model, const LevelOutput& out, bool vertices,
                 const std::string& what)
{
    // The guard zones are checked first and for each map, whether or not the format writes it.
    EXPECT_TRUE(out.confidence.guardsIntact()) << what;
    EXPECT_TRUE(out.phase.guardsIntact()) << what;
    EXPECT_TRUE(out.vertices.guardsIntact()) << what;
    // An empty confidence map in the model stands for both maps: neither confidence nor phase may
    // then have been written.
    if (model.confidence.empty()) {
        EXPECT_TRUE(out.confidence.untouched()) << what;
        EXPECT_TRUE(out.phase.untouched()) << what;
    } else {
        expectSameBits(model.confidence, out.confidence.values(), what + " confidence");
        expectSameBits(model.phase, out.phase.values(), what + " phase");
    }
    const char* maskNames[4] = {" low-confidence mask", " saturation mask", " marker mask",
                                " invalid-word mask"};
    // A mask that the model leaves empty is skipped. Unlike the caller's maps, it is not checked
    // for being untouched.
    for (int k = 0; k < 4; ++k) {
        if (!model.masks[k].empty())
            expectSameBits(model.masks[k], out.masks[k], what + maskNames[k]);
    }
    // Two cases leave the vertex map alone: the caller passed null planes, or the format gets no
    // vertices in the decoding even though planes were passed.
    if (!vertices || model.vertices.empty())
        EXPECT_TRUE(out.vertices.untouched()) << what;
    else
        expectSameBits(model.vertices, out.vertices.values(), what + " vertices");
}

// The parameter is one format, size, word layout and vertex choice. The processor level is not
// part of it; the test body loops over the levels.
class DecodeAgainstModel : public testing::TestWithParam<DecodeCase>
{};

TEST_P(DecodeAgainstModel, EveryLevelWritesTheModelsMaps)
{
    const DecodeCase& c = GetParam();
    const int n = c.width * c.height;
    // The seed depends on size and layout only: 64 x 48 gives 3072 * 31 = 95232, and 95239 when
    // interleaved. The formats and levels therefore see the same words at a given size, and a
    // failure comes back on the next run.
    const RawFrame raw(n, c.interleaved, static_cast<unsigned>(n * 31 + (c.interleaved ? 7 : 0)));
    const Settings settings;
    for (const ProcessorLevel& level : availableLevels()) {
        PreparedProcessor prepared = prepare(level, *c.format, c.width, c.height, c.interleaved, settings);
        // The model's input is built from the prepared processor, so both sides decode with the
        // same settings and tables.
        const DecodeModelOutput model = decodeModel(prepared.model(raw, c.vertices));

        // A new output for each run, because untouched() means something only on maps that no
        // earlier run has written.
        LevelOutput decoded(n);
        run(prepared, raw, c.vertices, decoded, false);
        EXPECT_EQ(model.continuesToFilterStage, decoded.continues) << level.name;
        expectModel(model, decoded, c.vertices, level.name + " decoding");
        // For these formats the main pass has nothing to add after the decoding, so the whole pass
        // must give the same maps. The other formats get their whole pass checked in
        // FinalDecoding.
        if (endsInDecoding(*c.format)) {
            LevelOutput whole(n);
            run(prepared, raw, c.vertices, whole, true);
            expectModel(model, whole, c.vertices, level.name + " main pass");
        }

        // Checks the test data and not the processor: if the random words never reached some code,
        // the comparison above would pass without having tried it. The words are the same for each
        // level, so once is enough.
        if (c.width == 64 && level.level == availableLevels().front().level) {
            // The random words reach every code and saturation of the format.
            const std::set<int> seen(model.phase.begin(), model.phase.end());
            for (int code : c.format->codesSeen)
                EXPECT_TRUE(seen.count(code)) << "code " << code << " never decoded";
            if (c.format->fullConfidenceSeen) {
                const std::set<int> confidences(model.confidence.begin(), model.confidence.end());
                // 32767 is the value at which confidence saturates, so seeing it shows that the
                // clamping was exercised.
                EXPECT_TRUE(confidences.count(32767));
            }
        }
    }
}

std::vector<DecodeCase> decodeCases()
{
    // Each format gets four cases at 64 x 48 (two layouts, with and without vertices) and three
    // larger frames, seven in all. STLR has no interleaved cases and so ends with five.
    std::vector<DecodeCase> cases;
    for (const Format* format : s_formats) {
        for (bool interleaved : {false, true}) {
            if (interleaved && format->code == Core::FOURCC_STLR)
                continue;
            for (bool vertices : {true, false})
                cases.push_back({format, 64, 48, interleaved, vertices});
        }
        // The larger frames use two streams and always ask for vertices. rowsInThisBuild may cut
        // the height but not the width, so the row length stays that of the full frame.
        for (auto [width, height] : {std::pair{160, 120}, std::pair{320, 240}, std::pair{640, 480}})
            cases.push_back({format, width, rowsInThisBuild(width, height), false, true});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Formats, DecodeAgainstModel, testing::ValuesIn(decodeCases()),
                         [](const testing::TestParamInfo<DecodeCase>& info) {
                             // The name comes from the printed case. GoogleTest needs it to be
                             // unique within the suite and made of letters, digits and
                             // underscores, so a new field in DecodeCase has to show up in PrintTo
                             // as well.
                             std::ostringstream name;
                             PrintTo(info.param, &name);
                             return name.str();
                         });

// A laser-geometry record of arbitrary terms: many rays miss its spheroid (no real root) or meet it behind
// the sensor, so that the correction leaves many phases invalid.
Calc::LaserGeometry arbitraryLaserGeometry()
{
    // Elements 6 to 21 are set here, and elements 0 to 5 keep their defaults. The fixed seed gives
    // the same record on each call. Changing the seed or the order of the draws changes the
    // record, and ResultsThatAreNegativeOrNotANumberAreInvalid needs one that leaves some phases
    // invalid.
    Calc::LaserGeometry record;
    std::mt19937 random(5);
    std::uniform_real_distribution<float> term(-1.0F, 1.0F);
    std::uniform_real_distribution<float> position(-3000.0F, 3000.0F);
    for (int j = 7; j <= 18; ++j)
        record.element[j] = term(random);
    // Must not be zero: AnUnusableRecordLeavesThePhaseUncorrected expects a record with 0 here to
    // be passed over, and the correction would then not run at all.
    record.element[6] = 400.0F;
    for (int j = 19; j <= 21; ++j)
        record.element[j] = position(random);
    return record;
}

// With no filter to run, the main pass decodes a frame of the formats that go on to the filter stage straight
// into its final codes and vertices, mirrored as it writes them when the pass mirrors: the same bits as the
// decoding into the interim form, then the output codes, then the mirroring. Rows of whole blocks of 8 and
// rows ending in half a block, words in two streams and interleaved, with and without vertices, and (at
// 64 x 48) a laser record that leaves phases invalid.
TEST(FinalDecoding, WritesWhatTheInterimFormThenTheOutputCodesThenTheMirroringWrite)
{
    const Settings settings;
    const Calc::LaserGeometry arbitrary = arbitraryLaserGeometry();
    // A row of 60 is seven blocks of 8 and a half block, yet the frame of 2880 pixels still
    // divides into 360 blocks. Blocks there run across the end of a row, which matters once rows
    // are mirrored.
    for (auto [width, height] : {std::pair{64, 48}, std::pair{60, 48}, std::pair{640, 16}}) {
        const int n = width * height;
        for (const Format* format : s_formats) {
            if (endsInDecoding(*format))
                continue;
            for (const bool interleaved : {false, true}) {
                const RawFrame raw(n, interleaved, static_cast<unsigned>(n * 17 + (interleaved ? 3 : 0)));
                for (const ProcessorLevel& level : availableLevels()) {
                    PreparedProcessor prepared =
                            prepare(level, *format, width, height, interleaved, settings);
                    Processor& p = *prepared.processor;
                    // Replaced before either path runs, so both decode with this record. No model
                    // takes part here, so the processor is the only place to set it.
                    if (format->laser && width == 64)
                        setActiveLaserGeometry(p, arbitrary);
                    // Held over the four combinations of mirroring and vertices, so the
                    // processor's state cannot change between the two paths being compared.
                    RecursiveAutoLock guard(p.lock());
                    for (const bool mirror : {false, true}) {
                        for (const bool vertices : {false, true}) {
                            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " " +
                                         format->name + (interleaved ? " interleaved " : " ") + level.name +
                                         (mirror ? " mirrored" : "") + (vertices ? " with vertices" : ""));
                            // A copy of the prepared pass, changed only in its mirror flag. Both
                            // paths below are given this same pass.
                            Calc::FramePass pass = prepared.pass();
                            pass.mirror = mirror;
                            // The result of the single call. The name is legal, since final is a
                            // keyword only in certain places of a declaration.
                            LevelOutput final(n);
                            p.processRawFrame(pass, raw.first.get(), raw.secondWords(),
                                              final.confidence.get(), final.phase.get(),
                                              vertices ? final.vertices.get() : nullptr);
                            // The result of the separate steps. Each of them works in place on
                            // these maps, so their order matters: decode, then output codes, then
                            // mirroring.
                            LevelOutput steps(n);
                            float* planes = vertices ? steps.vertices.get() : nullptr;
                            // The return value of decodeRawFrame is dropped, because formats that
                            // end in the decoding were skipped above.
                            auto decode = [&](auto* typed) {
                                if (!typed)
                                    return false;
                                RecursiveAutoLock levelGuard(typed->lock());
                                typed->decodeRawFrame(pass, raw.first.get(), raw.secondWords(),
                                                      steps.confidence.get(), steps.phase.get(), planes);
                                return true;
                            };
                            ASSERT_TRUE(decode(dynamic_cast<Calc::SSEProcessor*>(&p)) ||
                                        decode(dynamic_cast<Calc::SSSE3Processor*>(&p)) ||
                                        decode(dynamic_cast<Calc::SSE4_1Processor*>(&p)) ||
                                        decode(dynamic_cast<Calc::SSE4_2Processor*>(&p)) ||
                                        decode(dynamic_cast<Calc::AVXProcessor*>(&p)));
                            // The kernels have to be those of the level under test, so that the
                            // steps use the same arithmetic as the pass they are compared with bit
                            // for bit.
                            const Calc::FilterKernels& kernels = Calc::filterKernelsOfLevel(level.level);
                            // Turns the interim codes into the output codes in place. The last
                            // argument is true for I8CP alone.
                            Calc::filterAndOutput(p, kernels, pass, steps.confidence.get(), steps.phase.get(),
                                                  planes, format->code == Core::FOURCC_I8CP);
                            // Done by hand and last, after the output codes are in place. With
                            // vertices off, planes is null here too.
                            if (mirror)
                                kernels.mirrorRows(steps.confidence.get(), steps.phase.get(), planes, width,
                                                   height, n);
                            expectSameBits(steps.confidence.values(), final.confidence.values(),
                                           "confidence");
                            expectSameBits(steps.phase.values(), final.phase.values(), "phase");
                            // Without vertices neither map was handed to a pass, so this compares
                            // the two as they were constructed and shows a stray write to one of
                            // them.
                            expectSameBits(steps.vertices.values(), final.vertices.values(), "vertices");
                            EXPECT_TRUE(final.confidence.guardsIntact() && final.phase.guardsIntact() &&
                                        final.vertices.guardsIntact());
                            // Leaves the whole test at the first combination that fails.
                            // HasFailure also counts the non-fatal failures that expectSameBits
                            // adds, so the later combinations do not bury the first message.
                            if (::testing::Test::HasFailure())
                                return;
                        }
                    }
                }
            }
        }
    }
}

// One pixel pair repeated over a 16 x 1 frame, with no offset, gradient or cyclic table unless given.
struct Example
{
    // Also becomes the test name once its punctuation is replaced, so two names must differ in
    // more than punctuation.
    const char* name;
    const Format* format;
    std::uint16_t first;
    std::uint16_t second;
    std::int32_t threshold;
    // Not looked at for STLR, and neither is the phase: only Z is checked there, and the zeros in
    // the table are fillers.
    int expectedConfidence;
    // In the form that decodeRawFrame leaves. Formats that go on to the filter stage carry interim
    // codes such as 32002 for low confidence, while those that end in the decoding carry final
    // ones such as -32767.
    int expectedPhase;
    // Allowed distance in phase units, in either direction. It is 0 where the result is a code or
    // is meant to be exact.
    int phaseTolerance;
    float expectedZ; // NaN: not looked at
    std::int16_t phaseOffset = 0;
    std::uint16_t maxRawDepthValue = 0;
    float outputScale = 1.0F;
};

// Tested with isnan, because a NaN never compares equal to anything, itself included.
constexpr float s_anyZ = std::numeric_limits<float>::quiet_NaN();

// Gives a negative sample as its 16-bit pattern: word(-1000) is 0xFC18. The table needs the cast,
// since brace initialisation does not let a negative constant narrow to an unsigned type.
std::uint16_t word(int value)
{
    return static_cast<std::uint16_t>(value);
}

// A full turn is 32768 units and phase runs against the angle: (0, 1000) is a quarter turn, so
// -8192, which wraps to 24576, within 1 of the 24577 listed. The offset is subtracted: 0 -
// (-32001) = 32001 would read as the code for an invalid phase, so 32000 is expected. For TI32,
// 0x0FFF is 4095 and 4095 * 8 = 32760.
const Example s_examples[] = {
        {"positive I axis", &s_i8iq, 1000, 0, 50, 1000, 0, 0, s_anyZ},
        {"quarter turn to positive Q", &s_i8iq, 0, 1000, 50, 1000, 24577, 1, s_anyZ},
        {"negative I axis", &s_i8iq, word(-1000), 0, 50, 1000, 16385, 0, s_anyZ},
        {"no signal, no threshold", &s_piq, 0, 0, 0, 0, 0, 0, s_anyZ},
        {"no signal is low", &s_piq, 0, 0, 50, 0, 32002, 0, s_anyZ},
        {"corrected to 32001 is 32000", &s_i8iq, 1000, 0, 50, 1000, 32000, 0, s_anyZ, -32001},
        {"marker wins over saturated", &s_i8iq, 0x7FFF, 0x7FFD, 50, 0, 32004, 0, s_anyZ},
        {"confidence 49 is low", &s_i8iq, 49, 0, 50, 49, 32002, 0, s_anyZ},
        {"confidence 50 is not", &s_i8iq, 50, 0, 50, 50, 0, 0, s_anyZ},
        {"threshold 0: nothing low", &s_i8iq, 1, 0, 0, 1, 0, 0, s_anyZ},
        // Strong pixels: confidence saturates and the phase is the true one, with no 16-bit wrap.
        {"strongest pixel", &s_i8iq, 0x8000, 0x8000, 50, 32767, 12288, 4, s_anyZ},
        {"strong pixel on the diagonal", &s_i8iq, 32766, word(-32766), 50, 32767, 4096, 4, s_anyZ},
        {"strongest negative I", &s_piq, 0x8000, 0, 50, 32767, 16384, 4, s_anyZ},
        {"strongest negative Q", &s_piq, 0, 0x8000, 50, 32767, 8192, 4, s_anyZ},
        {"M8IQ extended status 3 is saturated", &s_m8iq, 0x4000 | 100, 0xC000 | 100, 50, 0, 32003, 0, s_anyZ},
        {"M8IQ extended status 2 is a marker", &s_m8iq, 100, 0xC000 | 100, 50, 0, 32004, 0, s_anyZ},
        {"M8IQ status bits without the extended bit", &s_m8iq, 0x4000, 0x4000, 50, 32767, 12288, 4, s_anyZ},
        {"I8CP word 0x8003", &s_i8cp, 100, 0x8003, 50, 0, 32005, 0, s_anyZ},
        {"I8CP word 0x8003 saturated", &s_i8cp, 0x2000 | 100, 0x8003, 50, 0, 32003, 0, s_anyZ},
        {"I8CP word 0x8003 low", &s_i8cp, 10, 0x8003, 50, 0, 32002, 0, s_anyZ},
        {"I8CD depth of 14 bits only", &s_i8cd, 100, 16384, 50, 100, 0, 0, 0.0F, 0, 16383},
        {"I8CD bit 13", &s_i8cd, 0x2000 | 100, 100, 50, 0, -32766, 0, -2.0F, 0, 16383},
        {"I8CD bit 15", &s_i8cd, 0x8000 | 100, 100, 50, 0, -32764, 0, -4.0F, 0, 16383},
        {"I8CD bit 14", &s_i8cd, 0x4000 | 100, 100, 50, 0, -32763, 0, -5.0F, 0, 16383},
        {"I8CD above the maximum", &s_i8cd, 100, 200, 50, 0, -32762, 0, -6.0F, 0, 199},
        {"I8CD low keeps its confidence", &s_i8cd, 10, 100, 50, 10, -32767, 0, -1.0F, 0, 16383},
        {"I8CD maximum 0, depth 0", &s_i8cd, 100, 0, 50, 100, 0, 0, 0.0F, 0, 0},
        {"I8CD depth at the maximum", &s_i8cd, 100, 1000, 50, 100, 32767, 0, s_anyZ, 0, 1000},
        {"TI32 full phase word", &s_ti32, 100, 0x0FFF, 50, 100, 32760, 0, s_anyZ},
        {"TI32 saturated", &s_ti32, 100, 0x8000 | 5, 50, 0, -32766, 0, -2.0F},
        {"TI32 low", &s_ti32, 10, 5, 50, 10, -32767, 0, -1.0F},
        {"STLR code 0", &s_stlr, 0, 0, 50, 0, 0, 0, -1.0F},
        {"STLR code 255", &s_stlr, 0xFFFF, 0, 50, 0, 0, 0, 0.17F},
        {"STLR code 5", &s_stlr, 0x0505, 0, 50, 0, 0, 0, 8.622F},
};

class DecodeExample : public testing::TestWithParam<Example>
{};

TEST_P(DecodeExample, EveryLevelAndTheModelGiveTheWorkedResult)
{
    const Example& e = GetParam();
    // Two blocks of 8 pixels with the same words, so each position in a block has to give the same
    // result.
    constexpr int width = 16;
    constexpr int n = width;
    RawFrame raw(n, false, 1);
    // Overwrites the random words of both streams with the pair of the example.
    for (int i = 0; i < n; ++i) {
        raw.first.get()[i] = e.first;
        raw.second.get()[i] = e.second;
    }
    Settings settings;
    settings.confidenceThreshold = e.threshold;
    settings.phaseOffset = e.phaseOffset;
    // Gradient and cyclic table are off so that the numbers in the table can be worked out by hand
    // from the two words, the offset and the scales.
    settings.gradient = false;
    settings.cyclicTable = false;
    settings.maxRawDepthValue = e.maxRawDepthValue;
    settings.outputScale = e.outputScale;
    const bool phases = e.format->code != Core::FOURCC_STLR;
    for (const ProcessorLevel& level : availableLevels()) {
        PreparedProcessor prepared = prepare(level, *e.format, width, 1, false, settings);
        const DecodeModelOutput model = decodeModel(prepared.model(raw, true));
        LevelOutput out(n);
        run(prepared, raw, true, out, false);
        // Ties the model to the level bit for bit, so the worked numbers below need checking on
        // the level's maps only.
        expectModel(model, out, true, level.name);
        for (int i = 0; i < n; ++i) {
            if (phases) {
                EXPECT_EQ(e.expectedConfidence, out.confidence.get()[i]) << level.name << " pixel " << i;
                EXPECT_NEAR(e.expectedPhase, out.phase.get()[i], e.phaseTolerance)
                        << level.name << " pixel " << i;
            }
            // Z is the third plane, hence 2 * n + i. The comparison allows a few units in the last
            // place, because decimals such as 8.622 are rounded.
            if (!std::isnan(e.expectedZ)) {
                EXPECT_FLOAT_EQ(e.expectedZ, out.vertices.get()[2 * n + i]) << level.name << " pixel " << i;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, DecodeExample, testing::ValuesIn(s_examples),
                         [](const testing::TestParamInfo<Example>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 // Turns "I8CD maximum 0, depth 0" into I8CD_maximum_0__depth_0.
                                 // The cast is needed because isalnum is undefined for negative
                                 // char values.
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             }
                             return name;
                         });

TEST(DecodeArctangent, StaysWithinFourUnitsOfTheTrueAngle)
{
    // Every direction around the turn at several magnitudes, the strongest samples included.
    for (int magnitude : {3, 100, 5000, 32767}) {
        for (int step = 0; step < 4096; ++step) {
            const double angle = 2.0 * M_PI * step / 4096.0;
            // The samples are rounded first and the expected angle is taken from the rounded pair.
            // Rounding therefore does not count as an error, even at magnitude 3, where it moves
            // the direction a lot.
            const int i = static_cast<int>(std::lround(magnitude * std::cos(angle)));
            const int q = static_cast<int>(std::lround(magnitude * std::sin(angle)));
            const double expected = -std::atan2(q, i) * 16384.0 / M_PI;
            // Folds the difference into half a turn either side of 0, so that phases next to each
            // other across the wrap count as close. With 24577 decoded and -8192 expected, the
            // difference 32769 becomes 114689, then 16385 after fmod, then 1. The added 65536
            // keeps the operand of fmod positive.
            double difference =
                    std::fmod(modelArctangent(i, q) - expected + 65536.0 + 16384.0, 32768.0) - 16384.0;
            EXPECT_LE(std::abs(difference), 4.0) << i << ", " << q;
        }
    }
}

// An M8IQ frame with the laser-geometry correction on and the record in use replaced.
class LaserGeometryDecode : public testing::Test
{
protected:
    static constexpr int s_width = 64;
    static constexpr int s_height = 48;
    static constexpr int s_n = s_width * s_height;

    // Phases that each level decodes with the record, checked against the model on the way.
    std::vector<std::int16_t> decodeWith(const ProcessorLevel& level, const Calc::LaserGeometry* record,
                                         bool enabled)
    {
        // The third value switches the correction on or off. With a null record and the correction
        // on, the level uses the record that prepare has set up.
        const Format format{"M8IQ", Core::FOURCC_M8IQ, enabled, {}, false};
        PreparedProcessor prepared = prepare(level, format, s_width, s_height, false, Settings{});
        if (record) {
            // Set in both places: on the processor for the level, and in the prepared state for
            // the model. With only one of them changed, the two would decode with different
            // records.
            setActiveLaserGeometry(*prepared.processor, *record);
            prepared.geometry = *record;
        }
        const DecodeModelOutput model = decodeModel(prepared.model(raw, false));
        LevelOutput out(s_n);
        run(prepared, raw, false, out, false);
        expectModel(model, out, false, level.name);
        return out.phase.values();
    }

    // One frame shared by the calls within a test, so that phases from two calls can differ only
    // through the record or the switch.
    RawFrame raw{s_n, false, 99};
};

TEST_F(LaserGeometryDecode, ResultsThatAreNegativeOrNotANumberAreInvalid)
{
    const Calc::LaserGeometry record = arbitraryLaserGeometry();
    for (const ProcessorLevel& level : availableLevels()) {
        const std::vector<std::int16_t> phase = decodeWith(level, &record, true);
        int invalid = 0;
        for (std::int16_t p : phase) {
            // The phases are still in interim form, where even the codes are positive, so a
            // negative value would be a result that slipped past the validity check.
            EXPECT_GE(p, 0);
            invalid += p == 32001;
        }
        // Without a single invalid phase the record would not have tried the case that the test is
        // about.
        EXPECT_GT(invalid, 0) << level.name;
    }
}

TEST_F(LaserGeometryDecode, AnUnusableRecordLeavesThePhaseUncorrected)
{
    Calc::LaserGeometry none;
    Calc::LaserGeometry notFinite;
    // Element 6 gets the value of the usable record, so that the NaN in element 12 is what rules
    // this one out.
    notFinite.element[6] = 400.0F;
    notFinite.element[12] = std::numeric_limits<float>::quiet_NaN();
    Calc::LaserGeometry noDistance;
    noDistance.element[6] = 0.0F;
    // A term that is not zero, so that the zero in element 6 is what the record has to be refused
    // for.
    noDistance.element[7] = 1.0F;
    for (const ProcessorLevel& level : availableLevels()) {
        // The baseline has the correction switched off. Each unusable record must give exactly
        // these phases with it switched on.
        const std::vector<std::int16_t> uncorrected = decodeWith(level, nullptr, false);
        for (const Calc::LaserGeometry* record : {&none, &notFinite, &noDistance}) {
            EXPECT_EQ(uncorrected, decodeWith(level, record, true)) << level.name;
        }
    }
}

TEST_F(LaserGeometryDecode, ALaserRecordChangesPhases)
{
    // The counterpart of the test above: it shows that the correction does act on this frame with
    // a usable record, so equal phases there mean that the record was refused.
    for (const ProcessorLevel& level : availableLevels())
        EXPECT_NE(decodeWith(level, nullptr, false), decodeWith(level, nullptr, true)) << level.name;
}

TEST(DecodeFrames, UnknownFormatsAndUnconfiguredProcessorsWriteNothing)
{
    for (const ProcessorLevel& level : availableLevels()) {
        // A format code that the pass does not decode, on a processor that is otherwise fully
        // prepared.
        const Format unknown{"D8IQ", Core::FOURCC_D8IQ, false, {}, false};
        PreparedProcessor prepared = prepare(level, unknown, 64, 48, false, Settings{});
        RawFrame raw(64 * 48, false, 3);
        LevelOutput out(64 * 48);
        run(prepared, raw, true, out, true);
        EXPECT_TRUE(out.confidence.untouched() && out.phase.untouched() && out.vertices.untouched())
                << level.name;

        // The opposite case: a format that is decoded elsewhere in these tests, on a processor
        // that was never configured. The pass therefore has to be given its format by hand.
        const std::unique_ptr<Processor> fresh = level.make();
        RecursiveAutoLock guard(fresh->lock());
        Calc::FramePass pass = fresh->framePass();
        pass.format = {Core::FOURCC_I8IQ, false, 4};
        // Writes to the same maps as before. They are still untouched if the first half passed, so
        // they can serve again.
        fresh->processRawFrame(pass, raw.first.get(), raw.second.get(), out.confidence.get(), out.phase.get(),
                               out.vertices.get());
        EXPECT_TRUE(out.confidence.untouched() && out.phase.untouched() && out.vertices.untouched())
                << level.name;
    }
}

} // namespace
} // namespace Kestravion::Test
