// Tests of the legacy KV290 configuration generator without a device: the mode list of each board type, its
// order, defaults and record counts, the configuration fields of every mode, the command lists in their
// order, the names by product id, fresh request objects, and a failure that keeps the modes before it.
#include "KV290LegacyModesFixture.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/requests/setParameterRequest.h"
#include "plugin-framework/requests/setSystemStateRequest.h"
#include "plugins/nodes/kv290-legacy/modes/KV290LegacyModeTable.h"
#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using KV290LegacyGenerator = KV290LegacyModesTest;
using ConfigurationPtr = Plugin::KV290LegacyModeGenerator::ConfigurationPtr;

// Gives access to the depth-only getters. The cast to a reference throws std::bad_cast on another
// type, so a wrong object fails the test instead of yielding null. The reference points into the
// object the pointer holds and must not outlive it.
const DepthConfiguration& depthOf(const ConfigurationPtr& configuration)
{
    return dynamic_cast<const DepthConfiguration&>(*configuration);
}

// Compares each board's modes as a map from id to command count, then checks the order separately,
// because a map sorts its keys and would hide a list in the wrong order.
TEST_F(KV290LegacyGenerator, ModeListsByBoardTypesWithDefaultsAndRecordCounts)
{
    struct Case
    {
        const char* name;
        BoardTypes types;
        // Mode id to the size of its whole command list, the leading system state request
        // included.
        std::map<uint16_t, std::size_t> records;
        uint16_t defaultUid;
    };
    const std::map<uint16_t, std::size_t> runaSensor1{
            {0xF01, 132}, {0xF02, 132}, {0xF03, 132}, {0xF04, 184}, {0xF05, 184}, {0xF06, 184}, {0xF07, 184},
            {0xF08, 173}, {0xF09, 173}, {0xF0A, 173}, {0xF0B, 173}, {0xF0C, 143}, {0xF0D, 143}};
    // With sensor 0 the count depends on the range alone. Both numbers are eight above the
    // standard boards' usual counts, 181 + 8 = 189 and 222 + 8 = 230, which equals the difference
    // between thirteen high-power and five standard illumination writes.
    std::map<uint16_t, std::size_t> runaSensor0;
    for (const auto& [id, count] : runaSensor1)
        runaSensor0[id] = LegacyModes::modeRow(id).range == LegacyModes::Range::Short ? 189 : 230;
    // The flags value 0xB0DC0 has many bits set but not 0x200, so it must give the same four modes
    // as no flags. The 0/0/2 case shows the reverse: 0x200 is set and adds nothing on a RUNA
    // board.
    const std::vector<Case> cases{
            {"0/0/0", {}, {{0x101, 181}, {0x102, 181}, {0x103, 181}, {0x104, 181}}, 0x103},
            {"0/0/0 with depth flag 0x200",
             {.depthFlags = 0x200},
             {{0x101, 181},
              {0x102, 181},
              {0x103, 181},
              {0x104, 181},
              {0x220, 222},
              {0x221, 222},
              {0x222, 268},
              {0x223, 222},
              {0x224, 222}},
             0x103},
            {"0/0/0 with other flags only",
             {.depthFlags = 0xB0DC0},
             {{0x101, 181}, {0x102, 181}, {0x103, 181}, {0x104, 181}},
             0x103},
            {"1/1/3", {.lens = 1, .sensor = 1, .illumination = 3}, runaSensor1, 0xF01},
            {"0/1/2", {.lens = 0, .sensor = 1, .illumination = 2}, runaSensor1, 0xF01},
            {"0/0/2 ignores flag 0x200", {.illumination = 2, .depthFlags = 0x200}, runaSensor0, 0xF01},
            {"1/0/3", {.lens = 1, .sensor = 0, .illumination = 3}, runaSensor0, 0xF01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mark lives in the fixture and a build does not clear it, so without this reset a
        // mark from the case before could satisfy the check below.
        hasDefault = false;
        const std::vector<ConfigurationPtr> list = build(c.types);
        std::map<uint16_t, std::size_t> counts;
        for (const ConfigurationPtr& configuration : list)
            counts[configuration->getSectionUID()] = configuration->getCommands().size();
        EXPECT_EQ(counts, c.records);
        // A sorted copy is compared with the list as delivered, which must already be ascending
        // although the modes are built from the highest id down.
        std::vector<uint16_t> ascending = idsOf(list);
        std::sort(ascending.begin(), ascending.end());
        EXPECT_EQ(idsOf(list), ascending) << "ascending mode ids";
        EXPECT_TRUE(hasDefault);
        EXPECT_EQ(defaultUid, c.defaultUid);
    }
}

// The modes are built from the highest id to the lowest, and each asks the layout for one
// calibration, so the layout's record of requests shows the build order. That order decides which
// modes survive a failure and which default mark is the last one set.
TEST_F(KV290LegacyGenerator, BuildOrderIsTheCalibrationRequestOrder)
{
    build({.depthFlags = 0x200});
    // Nine modes make nine requests. The third entry stands where 0x222 is built, between 0x223
    // and 0x221, and the second 0x220 is that mode's own request.
    EXPECT_EQ(layout.requests,
              std::vector<uint16_t>({0x224, 0x223, 0x220, 0x221, 0x220, 0x104, 0x103, 0x102, 0x101}))
            << "0x222 asks for 0x220's calibration";
    // The record grows with every build, so the first build's requests have to go before the
    // second is compared.
    layout.requests.clear();
    build({.lens = 1, .sensor = 1, .illumination = 3});
    EXPECT_EQ(layout.requests, std::vector<uint16_t>({0xF0D, 0xF0C, 0xF0B, 0xF0A, 0xF09, 0xF08, 0xF07, 0xF06,
                                                      0xF05, 0xF04, 0xF03, 0xF02, 0xF01}));
}

TEST_F(KV290LegacyGenerator, CombinationsOutsideTheTableWarnAndBuildNothing)
{
    // Most of these are near misses: 0/1/0 differs from the valid 0/1/2 only in the illumination,
    // and 0/0/3 from the valid 0/0/2. The three types are thus judged together and not one by one.
    const std::vector<BoardTypes> cases{
            {.lens = 0, .sensor = 1, .illumination = 0}, {.lens = 1, .sensor = 0, .illumination = 2},
            {.lens = 1, .sensor = 0, .illumination = 0}, {.lens = -1, .sensor = -1, .illumination = -1},
            {.lens = 0, .sensor = 2, .illumination = 0}, {.lens = 0, .sensor = 0, .illumination = 3},
    };
    for (const BoardTypes& types : cases) {
        SCOPED_TRACE(testing::Message() << types.lens << "/" << types.sensor << "/" << types.illumination);
        // A new log for each case, so the exact comparison below proves one warning per build and
        // no other.
        const WarningLog log;
        hasDefault = false;
        EXPECT_TRUE(build(types).empty());
        EXPECT_FALSE(hasDefault);
        EXPECT_EQ(
                log.warnings(),
                std::vector<std::string>({"KV290: invalid lens, sensor and illumination types combination"}));
    }
}

// Checks each mode against its row in the mode table, then checks that the system state request at
// the head of its command list repeats the same values. A field changed in only one of the two
// places fails here.
TEST_F(KV290LegacyGenerator, EveryModesFieldsAndSystemState)
{
    std::vector<ConfigurationPtr> all = build({.depthFlags = 0x200});
    const std::vector<ConfigurationPtr> runa = build({.lens = 1, .sensor = 1, .illumination = 3});
    all.insert(all.end(), runa.begin(), runa.end());
    // Nine modes of the standard board with flag 0x200 and thirteen of the RUNA board; the fatal
    // check keeps the loop from passing on a short list.
    ASSERT_EQ(all.size(), 22u);
    for (const ConfigurationPtr& configuration : all) {
        const DepthConfiguration& depth = depthOf(configuration);
        const LegacyModes::ModeRow& row = LegacyModes::modeRow(depth.getSectionUID());
        const bool longRange = row.range == LegacyModes::Range::Long;
        SCOPED_TRACE(depth.getName());
        EXPECT_EQ(depth.getFrameFormat(), row.frameFormat);
        EXPECT_EQ(depth.getFramerate(), row.framerate);
        EXPECT_EQ(depth.getCameraMode(), longRange ? 1 : 0);
        EXPECT_TRUE(depth.getSaturation());
        EXPECT_EQ(depth.getFourCC().code, longRange ? 0x51493844u : 0x50433849u);
        EXPECT_EQ(depth.getPhaseDelayOffset(), 0);
        EXPECT_EQ(depth.getDealiasing(), longRange);
        // Exact comparison is sound here, as 37.5, 48, 25 and 0 are all exact in a float.
        EXPECT_EQ(depth.getModulationFrequency1(), longRange ? 37.5F : 48.0F);
        EXPECT_EQ(depth.getModulationFrequency2(), longRange ? 25.0F : 0.0F);
        EXPECT_EQ(depth.getAutoswitch(), depth.getSectionUID() == 0x222);
        // The fixture's layout answers with the requested id as the phase offset, so this value
        // tells whose calibration a mode received: its own, or for 0x222 that of 0x220.
        EXPECT_EQ(depth.getCalibration().m_phaseOffset1.value,
                  depth.getSectionUID() == 0x222 ? 0x220 : depth.getSectionUID());

        // The illumination writes close every list: the thirteen high-power ones on the RUNA boards.
        const std::vector<Record> records = recordsOf(depth.getCommands());
        const std::size_t illumination = row.illumination == LegacyModes::Illumination::HighPower ? 13 : 5;
        EXPECT_EQ(std::count_if(records.begin(), records.end(),
                                [](const Record& r) { return r.kind == "aux"; }),
                  static_cast<std::ptrdiff_t>(illumination));
        // The last write goes to 0x17 with 0xE0 on standard boards and to 0x17 + 0x20 = 0x37 with
        // 0xFF on high-power ones. Since it must be the last record of the list, nothing may be
        // appended after the illumination.
        EXPECT_EQ(records.back(), (Record{"aux", 0x17 + (illumination == 13 ? 0x20u : 0u),
                                          illumination == 13 ? 0xFFu : 0xE0u}));

        // The system state request has to be the first command; with any other request in front
        // the cast throws.
        const auto& state = dynamic_cast<const IO::setSystemStateRequest&>(*depth.getCommands().front());
        // The size is fixed at five and exactly five keys are read below, so an additional
        // parameter fails the test as well as a missing one.
        ASSERT_EQ(state.parameters.size(), 5u);
        // Looks up one integer parameter. at() throws on an absent key, and the cast throws if the
        // parameter was stored with another type.
        const auto intValue = [&](ParameterType key) {
            return dynamic_cast<const IO::setIntParameterRequest&>(*state.parameters.at(key)).value;
        };
        EXPECT_EQ(intValue(PARAMETER_TYPE_NATIVE_FRAME_FORMAT), row.frameFormat);
        EXPECT_EQ(dynamic_cast<const IO::setFloatParameterRequest&>(
                          *state.parameters.at(PARAMETER_TYPE_FRAME_RATE))
                          .value,
                  static_cast<float>(row.framerate));
        EXPECT_EQ(intValue(PARAMETER_TYPE_RAW_OUTPUT_MODE), 1);
        EXPECT_EQ(intValue(PARAMETER_TYPE_CAMERA_MODE), longRange ? 1 : 0);
        EXPECT_EQ(dynamic_cast<const IO::setBoolParameterRequest&>(
                          *state.parameters.at(PARAMETER_TYPE_DEALIASING_ON))
                          .value,
                  longRange);
    }
}

// Pairs the frame rate with the accumulation count. Only the three modes at 5 frames per second
// accumulate, 0x220 and 0x222 with 2 and 0x221 with 6; the rest have 1.
TEST_F(KV290LegacyGenerator, AccumulationAndTheFiveFpsModes)
{
    const std::vector<ConfigurationPtr> list = build({.depthFlags = 0x200});
    std::map<uint16_t, std::pair<int, int>> seen;
    for (const ConfigurationPtr& configuration : list)
        seen[configuration->getSectionUID()] = {configuration->getFramerate(),
                                                depthOf(configuration).getFrameAccumulationCount()};
    EXPECT_EQ(seen, (std::map<uint16_t, std::pair<int, int>>{{0x101, {60, 1}},
                                                             {0x102, {30, 1}},
                                                             {0x103, {25, 1}},
                                                             {0x104, {50, 1}},
                                                             {0x220, {5, 2}},
                                                             {0x221, {5, 6}},
                                                             {0x222, {5, 2}},
                                                             {0x223, {30, 1}},
                                                             {0x224, {10, 1}}}));
}

// A name is built from the product id, the mode id, the frame rate, the format and the mode's
// suffixes. Both ids are four upper-case hex digits with leading zeros, so product 0xAB becomes
// 00AB. With no product id given, the name carries 1003.
TEST_F(KV290LegacyGenerator, NamesCarryTheProductId)
{
    struct Case
    {
        BoardTypes types;
        uint16_t id;
        std::string name;
    };
    const std::vector<Case> cases{
            {{}, 0x104, "ID_1003_0104_FPS50_QVGA_SHORTRANGE"},
            {{.productId = 0x1004}, 0x104, "ID_1004_0104_FPS50_QVGA_SHORTRANGE"},
            {{.productId = 0xAB}, 0x101, "ID_00AB_0101_FPS60_QVGA_SHORTRANGE"},
            {{.depthFlags = 0x200}, 0x224, "ID_1003_0224_FPS10_HQVGA_LONGRANGE_DEALIAS"},
            {{.depthFlags = 0x200}, 0x222, "ID_1003_0222_FPS5_HQVGA_LONGRANGE_DEALIAS_AUTO"},
            {{.lens = 1, .sensor = 1, .illumination = 3},
             0xF0C,
             "ID_1003_0F0C_FPS50_QVGA_SHORTRANGE_HPLaser_MP"},
            {{.lens = 1, .sensor = 1, .illumination = 3, .productId = 0x1004},
             0xF04,
             "ID_1004_0F04_FPS5_HQVGA_LONGRANGE_RUNA_ISL_LP_DEALIAS_SENSITIVE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this flag a mode missing from the list would pass, as the name comparison would
        // never run.
        bool found = false;
        for (const ConfigurationPtr& configuration : build(c.types)) {
            if (configuration->getSectionUID() == c.id) {
                EXPECT_EQ(configuration->getName(), c.name);
                found = true;
            }
        }
        EXPECT_TRUE(found);
    }
}

// Whole lists of the node's description: the system state, the frame set-up, the timing sets of 0x222, the
// sensor timing and the illumination, each made here by its own call.
TEST_F(KV290LegacyGenerator, CommandListsAreTheSequencesInOrder)
{
    struct Case
    {
        BoardTypes types;
        uint16_t id;
        // Appends the expected commands through the sequence writer; one common function type lets
        // each case hold a different lambda.
        std::function<void(const Plugin::KV290LegacySequenceWriter&, CommandList&)> sequence;
    };
    // The cases cover the short-range, HQVGA short-range, long-range and automatic sequences, with
    // both kinds of illumination. The frame set-up and the sensor timing of a mode take the same
    // format and the same number after it, for example QVGA and 2 for 0x104.
    const std::vector<Case> cases{
            {{},
             0x104,
             [](const auto& s, CommandList& l) {
                 s.appendShortRangeFrameSetup(l, FRAME_FORMAT_QVGA, 2);
                 s.appendShortRangeSensorTiming(l, FRAME_FORMAT_QVGA, 2, 2500.0F, 500.0F, 0, 0, false);
                 s.appendStandardIlluminationCommands(l);
             }},
            {{.lens = 1, .sensor = 1, .illumination = 3},
             0xF03,
             [](const auto& s, CommandList& l) {
                 s.appendShortRangeFrameSetup(l, FRAME_FORMAT_HQVGA, 4);
                 s.appendHqvgaShortRangeSensorTiming(l, 400.0F);
                 s.appendHighPowerIlluminationCommands(l);
             }},
            {{.lens = 1, .sensor = 1, .illumination = 3},
             0xF0C,
             [](const auto& s, CommandList& l) {
                 s.appendShortRangeFrameSetup(l, FRAME_FORMAT_QVGA, 2);
                 // Compared with 0x104, this mode differs in the second time, 215 in place of 500,
                 // in the last flag and in the illumination that follows.
                 s.appendShortRangeSensorTiming(l, FRAME_FORMAT_QVGA, 2, 2500.0F, 215.0F, 0, 0, true);
                 s.appendHighPowerIlluminationCommands(l);
             }},
            {{.depthFlags = 0x200},
             0x222,
             [](const auto& s, CommandList& l) {
                 s.appendLongRangeFrameSetup(l, FRAME_FORMAT_HQVGA, 1, true);
                 // Set 0 repeats the values of the mode's own sensor timing below, 1, 12500 and
                 // 2500. Set 1 holds those of mode 0x221, 4, 1041.667 and 208. Both sets come
                 // after the frame set-up and before the sensor timing, and the comparison depends
                 // on that order.
                 s.appendAutoDealiasingTimingSet(l, 0, FRAME_FORMAT_HQVGA, 1, 12500.0F, 2500.0F);
                 s.appendAutoDealiasingTimingSet(l, 1, FRAME_FORMAT_HQVGA, 4, 1041.6669921875F, 208.0F);
                 s.appendLongRangeSensorTiming(l, FRAME_FORMAT_HQVGA, 1, 12500.0F, 2500.0F, 37.5F, 25.0F, 0,
                                               0, true, false);
                 s.appendStandardIlluminationCommands(l);
             }},
            {{.depthFlags = 0x200},
             0x221,
             [](const auto& s, CommandList& l) {
                 s.appendLongRangeFrameSetup(l, FRAME_FORMAT_HQVGA, 4, false);
                 // 1041.6669921875 is written out in full because it is exactly a float value, so
                 // the command values made from it can be compared for equality.
                 s.appendLongRangeSensorTiming(l, FRAME_FORMAT_HQVGA, 4, 1041.6669921875F, 208.0F, 37.5F,
                                               25.0F, 0, 0, false, false);
                 s.appendStandardIlluminationCommands(l);
             }},
            {{.lens = 1, .sensor = 1, .illumination = 3},
             0xF05,
             [](const auto& s, CommandList& l) {
                 s.appendLongRangeFrameSetup(l, FRAME_FORMAT_HQVGA, 4, false);
                 // The same timing as 0x221 except for 112 in place of 208 and the last flag.
                 s.appendLongRangeSensorTiming(l, FRAME_FORMAT_HQVGA, 4, 1041.6669921875F, 112.0F, 37.5F,
                                               25.0F, 0, 0, false, true);
                 s.appendHighPowerIlluminationCommands(l);
             }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::vector<ConfigurationPtr> list = build(c.types);
        const auto found = std::find_if(list.begin(), list.end(), [&](const ConfigurationPtr& item) {
            return item->getSectionUID() == c.id;
        });
        // Must be fatal, since the iterator is dereferenced below.
        ASSERT_NE(found, list.end());
        CommandList expected;
        c.sequence(sequences(), expected);
        EXPECT_EQ((*found)->getCommands().front()->type, IO::XU_REQUEST_SET_SYSTEM_STATE);
        // The index 1 leaves out the system state request, which is checked by its type above and
        // is not part of the writer's sequences. The rest must match record for record, in order
        // and in length.
        EXPECT_EQ(recordsOf((*found)->getCommands(), 1), recordsOf(expected));
    }
}

// Looks at register 7 and at registers 53 to 86 of the controller, which hold the timing sets, in
// every mode of the standard board with flag 0x200.
TEST_F(KV290LegacyGenerator, TheAutoModeWritesRegister7TwiceAndOnlyItHasTimingSets)
{
    for (const ConfigurationPtr& configuration : build({.depthFlags = 0x200})) {
        SCOPED_TRACE(configuration->getName());
        std::vector<uint32_t> register7;
        bool timingSets = false;
        for (const Record& record : recordsOf(configuration->getCommands())) {
            if (record.kind == "ctl" && record.target == 7)
                register7.push_back(record.value);
            // Once a record hits the range the flag stays set for the rest of the list, so a
            // single write in a mode other than 0x222 is enough to fail.
            timingSets = timingSets || (record.kind == "ctl" && record.target >= 53 && record.target <= 86);
        }
        const bool automatic = configuration->getSectionUID() == 0x222;
        EXPECT_EQ(timingSets, automatic);
        if (automatic) {
            // The vector keeps the order of the writes: 0x0860 has to come first and 0x5C60 is the
            // value that remains in the register.
            EXPECT_EQ(register7, std::vector<uint32_t>({0x0860, 0x5C60}));
        } else {
            EXPECT_EQ(register7.size(), 1u);
        }
    }
}

// Counts every request met and collects the addresses in a set. A request used in two places would
// be counted twice but stored once, which makes the set smaller than the count.
TEST_F(KV290LegacyGenerator, EveryRequestIsItsOwnObject)
{
    // Both builds stay alive, so that no address is used twice by objects that live one after the other.
    const std::vector<std::vector<ConfigurationPtr>> builds{build({.depthFlags = 0x200}),
                                                            build({.depthFlags = 0x200})};
    std::set<const void*> seen;
    std::size_t requests = 0;
    for (const std::vector<ConfigurationPtr>& list : builds) {
        for (const ConfigurationPtr& configuration : list) {
            for (const auto& command : configuration->getCommands()) {
                seen.insert(command.get());
                ++requests;
                if (command->type != IO::XU_REQUEST_SET_SYSTEM_STATE)
                    continue;
                // The parameters inside a system state request are request objects too, so they
                // are counted and compared by address like the commands themselves.
                for (const auto& [key, parameter] :
                     static_cast<const IO::setSystemStateRequest&>(*command).parameters) {
                    seen.insert(parameter.get());
                    ++requests;
                }
            }
        }
    }
    EXPECT_EQ(seen.size(), requests) << "no request is shared between modes, lists or builds";
}

// Lets the calibration request of one mode throw. Because modes are built from the highest id
// down, those above the failing one stay in the caller's list, and the default is whichever mark
// had been set by then.
TEST_F(KV290LegacyGenerator, AFailureKeepsTheModesBuiltBeforeItAndTheMarkSetBefore)
{
    struct Case
    {
        uint16_t failing;
        uint64_t depthFlags;
        std::vector<uint16_t> kept;
        // Zero means that no mark was set before the failure.
        uint16_t defaultUid;
    };
    // In the first case 0x104 and 0x103 are finished before 0x102 fails, and 0x103 has set its
    // mark. In the second the five long-range modes are done and 0x220 has set a mark, which a
    // full build would later replace with 0x103. In the third the very first mode fails, so there
    // is neither a list nor a mark.
    const std::vector<Case> cases{
            {0x102, 0, {0x103, 0x104}, 0x103},
            {0x104, 0x200, {0x220, 0x221, 0x222, 0x223, 0x224}, 0x220},
            {0x224, 0x200, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        layout.failingUid = c.failing;
        hasDefault = false;
        // Reset together with hasDefault, so that the zero expected in the last case cannot be a
        // leftover of the case before.
        defaultUid = 0;
        board({.depthFlags = c.depthFlags});
        // The list belongs to the test and is filled by reference, so the modes added before the
        // exception can still be read after it.
        std::vector<ConfigurationPtr> list;
        Plugin::KV290LegacyModeGenerator modes = generator();
        EXPECT_THROW(modes.buildModeList(list), Plugin::IOPluginException);
        // The kept ids are ascending although 0x104 was built before 0x103, so the list is in
        // order after each mode and does not rely on a sort at the end of the build.
        EXPECT_EQ(idsOf(list), c.kept);
        EXPECT_EQ(hasDefault, c.defaultUid != 0);
        EXPECT_EQ(defaultUid, c.defaultUid) << "the last mark set before the failure";
    }
}

// Here the mark is deliberately not reset between the builds: a build with modes overwrites it,
// 0x103 then 0xF01, and a build without modes does not touch it. Callers that need to know whether
// a build set a mark must therefore clear it first, as the tests above do.
TEST_F(KV290LegacyGenerator, TheDefaultMarkKeepsItsValueAcrossBuilds)
{
    build({});
    EXPECT_EQ(defaultUid, 0x103);
    build({.lens = 1, .sensor = 1, .illumination = 3});
    EXPECT_EQ(defaultUid, 0xF01);
    // 0/1/0 is one of the combinations outside the table, so this build only warns.
    build({.lens = 0, .sensor = 1, .illumination = 0});
    EXPECT_TRUE(hasDefault) << "an empty build leaves the mark";
    EXPECT_EQ(defaultUid, 0xF01);
}

} // namespace
} // namespace Kestravion::Test
