// Tests of the KV175 descriptors of revisions 1 to 3 through the host's descriptor store: command counts,
// the positions at which configurations' lists differ, the strobe words a list leaves, register values of a
// selected configuration, section-UID lookups, the laser geometry, ROM elements, the colour and audio
// descriptors, which revision a camera function selects and where the builders stand in the call order.
#include "plugin-framework/GUID.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/AudioConfiguration.h"
#include "plugin-framework/configurations/ColorConfiguration.h"
#include "plugin-framework/configurations/DepthBaseConfiguration.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/descriptors/NodeDescriptor.h"
#include "plugin-framework/requests/UVCCommandRequest.h"
#include "plugins/descriptor-store/CallOrder.h"
#include "plugins/descriptor-store/StrobeFold.h"
#include "rom/calibration/Configuration.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Kestravion::Core {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

// Checks three descriptor revisions of one camera as a DescriptorStore hands them out. The depth
// tests share a fixture: select() picks a revision and refills the configurations, after which the
// tests read the store, the clones or the descriptor itself. Command lists are turned into plain
// values that can be compared, counted by prefix, matched position by position or folded into
// register words. The colour, audio and lookup tests use a store of their own, and the last test
// reads only the call order.
constexpr uint32_t vendor = 0x6D1A;
constexpr uint32_t product = 0x0A26;
constexpr uint32_t colorInterface = 0;
constexpr uint32_t depthInterface = 1;
constexpr uint32_t audioInterface = 3;

using TableTest::Command;
using TableTest::Commands;
using TableTest::contents;
using TableTest::StrobeFold;

// The selected depth descriptor: its common lists and its configurations, which the store hands out as
// clones with cloned commands.
class KV175Depth : public testing::Test
{
protected:
    // Must run before the other members are used, and again to change the revision. A failed
    // ASSERT leaves this helper but not the calling test, which would go on with the
    // configurations it had.
    void select(uint32_t revision)
    {
        ASSERT_TRUE(
                store.selectNodeDescriptor({vendor, product, revision, depthInterface}, PROFILE_STREAMING));
        // The store may serve a request with another revision, so a successful selection alone
        // does not show that the tables under test were reached.
        ASSERT_EQ(store.getNodeHardwareIDs().revision, revision);
        // Removes the clones of the revision selected earlier, so that lookups by name or position
        // see the current one only.
        configurations.clear();
        store.getConfigurations(&configurations);
    }

    // Finds a configuration by its exact name and returns its commands by value, so the result can
    // be kept while another revision is selected. An unknown name records a failure and gives an
    // empty list, and the test goes on.
    Commands listOf(const std::string& name) const
    {
        for (const auto& configuration : configurations) {
            if (configuration->getName() == name)
                return contents(&configuration->getCommands());
        }
        ADD_FAILURE() << "no configuration " << name;
        return {};
    }

    // Gives access to fields that the tests read directly from the record, such as imuLedCount and
    // processingPoints. It needs a selected depth node; with another kind the reference cast
    // throws std::bad_cast. The callers ask for it anew after each select().
    const DepthNodeDescriptor& descriptor() const
    {
        return dynamic_cast<const DepthNodeDescriptor&>(*store.getNodeDescriptor());
    }

    // The framework builds a new fixture for each test, so no selection carries over from one test
    // to the next.
    DescriptorStore store;
    // Belongs to the latest select() and keeps the store's order, on which the checks by position
    // rely.
    std::vector<Utils::SmartPtr<DepthBaseConfiguration>> configurations;
};

// Only prefixes that occur get an entry, so comparing the whole map also catches a prefix that
// should not be there.
std::map<int, std::size_t> countByPrefix(const Commands& commands)
{
    std::map<int, std::size_t> counts;
    for (const Command& command : commands)
        ++counts[command.prefix];
    return counts;
}

// The positions (from 1) at which two lists hold different commands, over the length they share.
std::vector<std::size_t> differingPositions(const Commands& first, const Commands& second)
{
    // Looks no further than the end of the shorter list: for 243 and 231 commands it compares 231
    // and says nothing of the other twelve. A test that cares about the tail has to check it
    // separately.
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < std::min(first.size(), second.size()); ++i) {
        if (!(first[i] == second[i]))
            positions.push_back(i + 1);
    }
    return positions;
}

// Expected values of one revision. The names, section UIDs and list sizes run in parallel, one
// entry per configuration in the store's order.
struct KV175DepthFacts
{
    uint32_t revision;
    // The sum over the pre-common list, all configurations, one post-common and two stop commands.
    // For revision 1 this is 46 + 2 x 131 + 3 = 311 and for revision 2 it is 48 + 4 x 131 + 3 =
    // 575.
    std::size_t commands;
    uint64_t capabilities;
    uint64_t flags;
    uint32_t imuLedCount;
    FourCCs fourCC;
    std::vector<std::string> names;
    std::vector<uint16_t> sectionUIDs;
    std::vector<std::size_t> listSizes;
    std::size_t preCommonCommands;
};

// Compares the identity and the common lists with a row of facts, then gathers the configurations
// into vectors and compares these whole, so a wrong order fails as well as a wrong value.
TEST_F(KV175Depth, CountsNamesAndIdentity)
{
    // clang-format off
    const KV175DepthFacts cases[] = {
            {1, 311, 0x0, 0xC8, 0, FOURCC_I8IQ,
             {"DEFF4FR25CM0S1D0A1", "DEFF4FR30CM0S1D0A1"},
             {0x0102, 0x0101}, {131, 131}, 46},
            {2, 575, 0x4, 0xC8, 2, FOURCC_M8IQ,
             {"DEFF4FR25CM0S1D0A1", "DEFF4FR30CM0S1D0A1", "DEFF4FR25CM0S0D0A1", "DEFF4FR30CM0S0D0A1"},
             {0x0102, 0x0101, 0x0103, 0x0104}, {131, 131, 131, 131}, 48},
            // 4 x 243 + 4 x 231 + 3.
            {3, 1899, 0x4, 0xF0C8, 3, FOURCC_M8IQ,
             {"ID_0A26_0F01_25FPS_AL", "ID_0A26_0F02_30FPS_AL", "ID_0A26_0F03_25FPS_AL_LoExp", "ID_0A26_0F04_30FPS_AL_LoExp",
              "ID_0A26_0102_25FPS", "ID_0A26_0101_30FPS", "ID_0A26_0103_25FPS_LoExp", "ID_0A26_0104_30FPS_LoExp"},
             {0x0F01, 0x0F02, 0x0F03, 0x0F04, 0x0102, 0x0101, 0x0103, 0x0104}, {243, 243, 243, 243, 231, 231, 231, 231}, 0},
    };
    // clang-format on
    for (const KV175DepthFacts& facts : cases) {
        SCOPED_TRACE("revision " + std::to_string(facts.revision));
        select(facts.revision);
        EXPECT_EQ(store.getModel(), 10);
        EXPECT_EQ(store.getMaxParentLevel(), 1);
        EXPECT_EQ(store.getModel2().implType, "KV175");
        EXPECT_EQ(GUID_toString(store.getModel2().productGUID), "KV175");
        EXPECT_EQ(store.getDepthCapabilities(), facts.capabilities);
        EXPECT_EQ(store.getDepthFlags(), facts.flags);
        EXPECT_EQ(descriptor().imuLedCount, facts.imuLedCount);

        // Revision 3's pre-common list is present and empty, not absent.
        ASSERT_NE(store.getPreCommonSettings(), nullptr);
        EXPECT_EQ(store.getPreCommonSettings()->size(), facts.preCommonCommands);
        EXPECT_THAT(contents(store.getPostCommonSettings()), ElementsAre(Command{4, 24, 0x2}));
        // In order, the stop list clears bit 0x8 of register 64 and then bit 0x2 of register 24.
        // The second undoes what the post-common command has set.
        EXPECT_THAT(contents(store.getStopCommonSettings()),
                    ElementsAre(Command{5, 64, 0x8}, Command{5, 24, 0x2}));

        std::vector<std::string> names;
        std::vector<uint16_t> sectionUIDs;
        std::vector<std::size_t> listSizes;
        // Starts with the three common lists; the loop adds the list of each configuration.
        std::size_t commands = store.getPreCommonSettings()->size() + store.getPostCommonSettings()->size() +
                               store.getStopCommonSettings()->size();
        for (const auto& configuration : configurations) {
            names.push_back(configuration->getName());
            sectionUIDs.push_back(configuration->getSectionUID());
            listSizes.push_back(configuration->getCommands().size());
            commands += configuration->getCommands().size();
            EXPECT_EQ(configuration->getFourCC(), createFourCC(facts.fourCC)) << configuration->getName();
            // A configuration names exactly one calibration UID, its own section UID.
            EXPECT_EQ(configuration->getCalibrationUIDs(),
                      std::vector<uint16_t>{configuration->getSectionUID()})
                    << configuration->getName();
        }
        // The order is part of the check. The section UIDs are not sorted: 0x0102 stands before
        // 0x0101 in every revision.
        EXPECT_EQ(names, facts.names);
        EXPECT_EQ(sectionUIDs, facts.sectionUIDs);
        EXPECT_EQ(listSizes, facts.listSizes);
        EXPECT_EQ(commands, facts.commands);

        // Every profile's default is configuration 2.
        for (const Profile profile : {PROFILE_DISCOVERY, PROFILE_RESERVED, PROFILE_STREAMING}) {
            // The profile is changed on the node already selected, without selecting it again.
            store.setProfile(profile);
            // A new empty pointer in each round, so the check below shows that this call filled it
            // and not an earlier one.
            Utils::SmartPtr<DepthBaseConfiguration> chosen;
            store.getDefaultConfiguration(chosen);
            ASSERT_TRUE(chosen);
            EXPECT_EQ(chosen->getName(), facts.names[1]);
        }
    }
}

// Splits the eight configurations by name. Lists with "_AL" hold 185 + 24 + 20 + 14 = 243 commands
// and the others 185 + 20 + 18 + 8 = 231; the twelve extra ones are four of prefix 4, two of
// prefix 5 and six of prefix 9.
TEST_F(KV175Depth, Revision3ListsHoldTheirPrefixes)
{
    select(3);
    const std::map<int, std::size_t> withAL{{1, 185}, {4, 24}, {5, 20}, {9, 14}};
    const std::map<int, std::size_t> plain{{1, 185}, {4, 20}, {5, 18}, {9, 8}};
    for (const auto& configuration : configurations) {
        // Matches "_AL" at the end of a name as well as "_AL_LoExp"; a name ending in
        // "_25FPS_LoExp" does not match.
        const bool al = configuration->getName().find("_AL") != std::string::npos;
        const Commands commands = contents(&configuration->getCommands());
        EXPECT_EQ(countByPrefix(commands), al ? withAL : plain) << configuration->getName();
        // The last command sets bit 0x8 of register 64, the bit that the stop list clears first.
        EXPECT_EQ(commands.back(), (Command{4, 64, 0x8})) << configuration->getName();
    }
    const Commands reference = listOf("ID_0A26_0F01_25FPS_AL");
    EXPECT_THAT(std::vector(reference.begin(), reference.begin() + 5),
                ElementsAre(Command{5, 24, 0xFFFF}, Command{5, 64, 0xFFFF}, Command{5, 204, 0xFFFF},
                            Command{5, 214, 0xFFFF}, Command{5, 234, 0xFFFF}));
    // Repeated writes stay: register 191 seventeen times after 190 is set to 0, 73 six times.
    std::map<uint32_t, std::size_t> writes;
    // Counts prefix 1 only. Strobe commands add 0, so their addresses may appear in the map
    // without raising a count.
    for (const Command& command : reference)
        writes[command.address] += command.prefix == 1 ? 1 : 0;
    EXPECT_EQ(writes[191], 17U);
    EXPECT_EQ(writes[73], 6U);
    EXPECT_EQ(writes[74], 3U);
    EXPECT_EQ(writes[75], 3U);
    EXPECT_EQ(writes[246], 3U);
    // Index 172 is position 173 in the count from 1 that the other tests use.
    EXPECT_EQ(reference[172], (Command{1, 190, 0x0}));
}

// Names two lists, possibly of different revisions, and the positions from 1, in ascending order,
// at which they must differ.
struct ListPair
{
    uint32_t firstRevision;
    const char* first;
    uint32_t secondRevision;
    const char* second;
    std::vector<std::size_t> positions;
};

TEST_F(KV175Depth, ListsDifferAtThePositionsNamed)
{
    // Where revision 2 departs from revision 1; the same eight positions hold for the 25 and the
    // 30 frame configuration.
    const std::vector<std::size_t> revisionPositions{107, 111, 115, 119, 120, 122, 123, 124};
    // Where the 30 and 25 frame lists without "_AL" differ. The last, 210, lies before the ending
    // at 231, so the endings of these two agree.
    const std::vector<std::size_t> modePositions{42, 44,  45,  48,  49,  51,  57,  58,  59,  60,
                                                 61, 62,  63,  64,  65,  77,  78,  79,  89,  90,
                                                 94, 106, 109, 113, 117, 121, 122, 124, 154, 210};
    const ListPair cases[] = {
            {1, "DEFF4FR25CM0S1D0A1", 2, "DEFF4FR25CM0S1D0A1", revisionPositions},
            {1, "DEFF4FR30CM0S1D0A1", 2, "DEFF4FR30CM0S1D0A1", revisionPositions},
            {2, "DEFF4FR30CM0S1D0A1", 2, "DEFF4FR30CM0S0D0A1", {16, 17}},
            {2, "DEFF4FR25CM0S1D0A1", 2, "DEFF4FR25CM0S0D0A1", {16, 17}},
            {3, "ID_0A26_0F02_30FPS_AL", 3, "ID_0A26_0F04_30FPS_AL_LoExp", {57, 58, 154}},
            {3, "ID_0A26_0F01_25FPS_AL", 3, "ID_0A26_0F03_25FPS_AL_LoExp", {48,  57,  58,  59,  60,  61, 62,
                                                                            63,  64,  65,  89,  90,  94, 106,
                                                                            109, 113, 117, 121, 122, 154}},
            {3, "ID_0A26_0101_30FPS", 3, "ID_0A26_0102_25FPS", modePositions},
            // Partners of one mode differ only in their ending.
            {3, "ID_0A26_0F02_30FPS_AL", 3, "ID_0A26_0101_30FPS", {231}},
            {3, "ID_0A26_0F01_25FPS_AL", 3, "ID_0A26_0102_25FPS", {231}},
    };
    for (const ListPair& pair : cases) {
        SCOPED_TRACE(std::string(pair.first) + " of " + std::to_string(pair.firstRevision) + " against " +
                     pair.second + " of " + std::to_string(pair.secondRevision));
        // Both sides select for themselves because a pair may span two revisions. The first list
        // is held by value and survives the second selection.
        select(pair.firstRevision);
        const Commands first = listOf(pair.first);
        select(pair.secondRevision);
        const Commands second = listOf(pair.second);
        EXPECT_EQ(differingPositions(first, second), pair.positions);
    }
    // A list without "_AL" ends with the reference's last command after position 230.
    select(3);
    const Commands reference = listOf("ID_0A26_0F01_25FPS_AL");
    const Commands plain = listOf("ID_0A26_0102_25FPS");
    // Fatal because the ranges below reach 230 commands into the list.
    ASSERT_EQ(plain.size(), 231U);
    EXPECT_EQ(Commands(plain.begin(), plain.begin() + 230),
              Commands(reference.begin(), reference.begin() + 230));
    // With the comparison above this describes the shorter list fully: the first 230 commands of
    // the reference followed by its command 243. That is why the pairs of one mode differ at
    // position 231 alone.
    EXPECT_EQ(plain.back(), reference.back());
}

// Replays lists in the order they are sent and checks the register words they build up. Revision 3
// is checked by its final words, revisions 1 and 2 by the successive values of one register as
// well.
TEST_F(KV175Depth, StrobeWordsTheListsLeave)
{
    select(3);
    const std::map<uint32_t, uint32_t> withAL{{24, 0xA4}, {64, 0xA29}, {204, 0xE0}, {214, 0x3}, {234, 0xA20}};
    std::map<uint32_t, uint32_t> plain = withAL;
    // The one register in which the two kinds of list differ: those with "_AL" leave the bits 0x80
    // and 0x20 set in addition to 0x40, which makes 0xE0.
    plain[204] = 0x40;
    for (const auto& configuration : configurations) {
        SCOPED_TRACE(configuration->getName());
        // From any cached contents: the lists clear every strobe register first.
        StrobeFold fold{{{24, 0xFFFF}, {64, 0xFFFF}, {204, 0xFFFF}, {214, 0xFFFF}, {234, 0xFFFF}}, {}};
        // Empty for revision 3, so the clearing has to come from the configuration's own first
        // five commands.
        fold.send(contents(store.getPreCommonSettings()));
        fold.send(contents(&configuration->getCommands()));
        const bool al = configuration->getName().find("_AL") != std::string::npos;
        EXPECT_EQ(fold.words, al ? withAL : plain);
        fold.send(contents(store.getPostCommonSettings()));
        // The post-common command adds bit 0x2 to what the configuration left: 0xA4 becomes 0xA6.
        EXPECT_EQ(fold.words[24], 0xA6U);
    }

    // Revisions 1 and 2, each list sent after its descriptor's pre-common list: positions 101-106 write
    // register 0x40, 129 register 0xEA and 131 register 0x18.
    const struct
    {
        uint32_t revision;
        // The word expected in register 0xEA, which is 234 in decimal, after the configuration's
        // list; it is the one expectation here that differs between revisions 1 and 2.
        uint32_t registerEA;
    } revisions[] = {{1, 0x0000}, {2, 0x0A20}};
    for (const auto& [revision, registerEA] : revisions) {
        select(revision);
        for (const auto& configuration : configurations) {
            SCOPED_TRACE(std::to_string(revision) + " " + configuration->getName());
            // Starts without seeded words, unlike the fold for revision 3, and is made anew for
            // each configuration so that no writes of the previous one are counted.
            StrobeFold fold;
            fold.send(contents(store.getPreCommonSettings()));
            // Remembers how many writes the pre-common list made, so that the next check sees
            // those of the configuration only. A count stays usable while the record of writes
            // grows.
            const std::size_t before = fold.writes[0x40].size();
            fold.send(contents(&configuration->getCommands()));
            // Each number is the whole word after one command. From 0x0220 bit 0x2 is set and
            // cleared again, then 0x8 and 0x1 are added, which ends at 0x0229; a change in the
            // order of these commands would show here.
            EXPECT_THAT(std::vector(fold.writes[0x40].begin() + static_cast<std::ptrdiff_t>(before),
                                    fold.writes[0x40].end()),
                        ElementsAre(0x0220, 0x0220, 0x0222, 0x0220, 0x0228, 0x0229));
            EXPECT_EQ(fold.writes[0xEA].back(), registerEA);
            EXPECT_EQ(fold.writes[0x18].back(), 0x10A4U);
        }
    }
}

struct RegisterValue
{
    uint32_t revision;
    // Index from 0; the trace message prints it from 1.
    std::size_t configuration;
    uint32_t address;
    // Empty when the store must report no value. This is not the same as 0: register 0x49 of
    // revision 1 is expected to be found with the value 0.
    std::optional<uint32_t> value;
};

// Selects a configuration and asks the store for single registers. In revision 3 register 76
// follows the frame rate, 0xB50 at 25 and 0xD90 at 30, with or without "_AL".
TEST_F(KV175Depth, RegisterValuesOfASelectedConfiguration)
{
    const RegisterValue cases[] = {
            {1, 0, 0xE1, 0xEF},   {1, 1, 0xE1, 0xEF},   {1, 0, 0xEC, 0x1E},   {1, 0, 0x4A, 0x0C0C},
            {1, 1, 0x4A, 0x0C0C}, {1, 0, 0x49, 0x0000}, {2, 0, 0xE1, 0xE6},   {2, 3, 0xE1, 0xE6},
            {2, 0, 0x1B, 0x96F0}, {2, 2, 0x1B, 0x96F0}, {2, 0, 0x4A, 0x0A0A}, {2, 3, 0x4A, 0x0A0A},
            {2, 1, 0x49, 0x0000}, {2, 1, 0x44, 0x0000}, {2, 0, 0xEC, {}},     {2, 0, 0x18, {}},
            {2, 0, 0x40, {}},     {2, 0, 0xEA, {}},     {3, 0, 76, 0xB50},    {3, 1, 76, 0xD90},
            {3, 4, 76, 0xB50},    {3, 5, 76, 0xD90},    {3, 0, 74, 0xA0A},    {3, 7, 74, 0xA0A},
            {3, 0, 24, {}},       {3, 0, 204, {}},
    };
    for (const RegisterValue& entry : cases) {
        SCOPED_TRACE(testing::Message()
                     << "revision " << entry.revision << " configuration " << entry.configuration + 1
                     << " register 0x" << std::hex << entry.address);
        select(entry.revision);
        // Must come before getValue(), and at() throws if the revision has fewer configurations
        // than the row supposes.
        ASSERT_TRUE(store.selectNodeSpecificSettings(configurations.at(entry.configuration)));
        // A marker that shows whether the store wrote to the variable. When a register is not
        // found, as 0xEC in revision 2, the call must return false and leave 0xDEAD in place.
        unsigned int value = 0xDEAD;
        ASSERT_EQ(store.getValue(entry.address, value), entry.value.has_value());
        EXPECT_EQ(value, entry.value.value_or(0xDEAD));
    }
}

// Checks the lookup from two sides: getCalibration() succeeds exactly for the UIDs expected to be
// present, and a search through the clones finds the same position. For UID 0x0101 in revision 3
// that is the sixth configuration, while 0x0F05 gives neither.
TEST_F(KV175Depth, SectionUIDsFindTheirFirstConfiguration)
{
    const struct
    {
        uint32_t revision;
        uint16_t sectionUID;
        std::optional<std::size_t> position;
    } cases[] = {{3, 0x0101, 6}, {3, 0x0102, 5},  {3, 0x0F04, 4}, {3, 0x0F05, {}},
                 {1, 0x0102, 1}, {1, 0x0103, {}}, {2, 0x0104, 4}};
    for (const auto& [revision, sectionUID, position] : cases) {
        SCOPED_TRACE(testing::Message()
                     << "revision " << revision << " section 0x" << std::hex << sectionUID);
        select(revision);
        // Receives the result of the lookup; the test judges only whether the call succeeded, not
        // what was filled in.
        ROM::Configuration calibration;
        EXPECT_EQ(store.getCalibration(sectionUID, calibration), position.has_value());
        std::optional<std::size_t> first;
        // Ends at the first match, so the position found is the first one even if a UID occurred
        // twice. Positions count from 1.
        for (std::size_t i = 0; i < configurations.size() && !first; ++i) {
            if (configurations[i]->getSectionUID() == sectionUID)
                first = i + 1;
        }
        // Two empty values are equal, so an absent UID passes only if the search found nothing
        // either.
        EXPECT_EQ(first, position);
    }
}

// Reads the geometry straight from the record. Revision 3 has a factor and two points that mirror
// each other in the first coordinate; revision 2 must have neither.
TEST_F(KV175Depth, Revision3LaserGeometry)
{
    select(3);
    // The pattern of 1.5e-5F; comparing bits allows no rounding difference.
    EXPECT_EQ(std::bit_cast<uint32_t>(descriptor().processingFactor), 0x377BA882U);
    EXPECT_THAT(descriptor().processingPoints,
                ElementsAre(std::array{0.0135F, 0.0F, 0.01124F}, std::array{-0.0135F, 0.0F, 0.01124F}));
    // Also shows that the values of revision 3 do not stay behind after another selection.
    select(2);
    EXPECT_EQ(descriptor().processingFactor, 0.0F);
    EXPECT_TRUE(descriptor().processingPoints.empty());
}

// The ROM elements and limits are the same in the three revisions; only the list of sensors grows
// in revision 3.
TEST_F(KV175Depth, ROMElementsAndSensors)
{
    const struct
    {
        uint32_t revision;
        std::vector<uint32_t> sensors;
    } cases[] = {{1, {10, 11, 12}}, {2, {10, 11, 12}}, {3, {10, 11, 12, 13, 66, 274}}};
    for (const auto& [revision, sensors] : cases) {
        SCOPED_TRACE(revision);
        select(revision);
        const ROMElement element = store.getROMElement(12);
        EXPECT_EQ(element.address, 0xF800U);
        EXPECT_EQ(element.size, 2U);
        EXPECT_EQ(store.getROMElement(4).address, 0xEF4CU);
        for (const unsigned long long id : {1ULL, 10ULL, 11ULL}) {
            try {
                store.getROMElement(id);
                // Reached only if the call did not throw, which means that an id meant to be
                // undefined was found.
                ADD_FAILURE() << "element " << id << " found";
            } catch (const Kestravion::Plugin::NotSupportedPluginException& failure) {
                EXPECT_EQ(failure.message(), "undefined ROMElement id " + std::to_string(id));
            }
        }
        std::vector<uint32_t> named;
        for (const auto& [id, sensor] : store.getSensorValueArray())
            named.push_back(id);
        // The expected ids are written in ascending order, so sorting makes the check independent
        // of the order in which the store lists them.
        std::sort(named.begin(), named.end());
        EXPECT_EQ(named, sensors);
        EXPECT_EQ(store.getDriftCompensation().sensor, 12);
        EXPECT_EQ(store.getDriftCompensation().coefficient, 0.0068F);
        // Fatal because the next line reads the first threshold.
        ASSERT_EQ(store.getOverheatingThresholds().size(), 1U);
        EXPECT_EQ(store.getOverheatingThresholds()[0].shutdownTemperature, 65.0F);
    }
}

// Reads the colour node of each revision, then the audio node, from one store. The controls words
// 0x1CFF and 0x1FFF differ in the bits 0x300, and with them the answers of the two exposure
// queries change: only revision 3 offers these controls.
TEST(KV175ColorAndAudio, ControlsDefaultsAndLists)
{
    const struct
    {
        uint32_t revision;
        uint64_t controls;
    } cases[] = {{1, 0x1CFF}, {2, 0x1CFF}, {3, 0x1FFF}};
    DescriptorStore store;
    for (const auto& [revision, controls] : cases) {
        SCOPED_TRACE(revision);
        ASSERT_TRUE(
                store.selectNodeDescriptor({vendor, product, revision, colorInterface}, PROFILE_STREAMING));
        EXPECT_EQ(store.getColorFlags(), 0x4U);
        EXPECT_EQ(store.getCameraControlsFlags(), controls);
        EXPECT_EQ(store.hasCameraControlsExposure(), revision == 3);
        EXPECT_EQ(store.hasCameraControlsExposureAuto(), revision == 3);
        EXPECT_TRUE(store.hasCameraControlsAWB() && store.hasCameraControlsExposureAutoPrio());
        CameraControls defaults;
        store.getDefaultCameraControls(defaults);
        EXPECT_EQ(defaults.powerLineFrequency, 1);
        EXPECT_EQ(defaults.gain, 1);
        EXPECT_EQ(defaults.exposure, 512);
        Utils::SmartPtr<ColorConfiguration> chosen;
        store.getDefaultConfiguration(chosen);
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->getName(), "COFF7FR30PLF2COMP1");
        std::vector<Utils::SmartPtr<ColorConfiguration>> colors;
        store.getConfigurations(&colors);
        // Fatal because the entries read next, up to index 44, need the list to be long enough.
        ASSERT_EQ(colors.size(), 90U);
        EXPECT_EQ(colors.front()->getName(), "COFF1FR30PLF1COMP0");
        EXPECT_EQ(colors[44]->getName(), "COFF8FR30PLF0COMP1");
        EXPECT_EQ(colors.back()->getName(), "COFF8FR25PLF0COMP1");

        // Replaces the colour node in the store, so all colour checks have to stand before this
        // line.
        ASSERT_TRUE(
                store.selectNodeDescriptor({vendor, product, revision, audioInterface}, PROFILE_STREAMING));
        Utils::SmartPtr<AudioConfiguration> audio;
        store.getDefaultConfiguration(audio);
        ASSERT_TRUE(audio);
        EXPECT_EQ(audio->getName(), "AUCH2BPS16SR44100");
        std::vector<Utils::SmartPtr<AudioConfiguration>> audios;
        store.getConfigurations(&audios);
        ASSERT_EQ(audios.size(), 12U);
        EXPECT_EQ(audios.front()->getName(), "AUCH2BPS16SR8000");
        EXPECT_EQ(audios.back()->getName(), "AUCH1BPS16SR48000");
    }
}

// Each revision has descriptors of its own on every interface; revision 0 lies below all of them and the
// camera has no placeholder.
TEST(KV175Lookups, EachRevisionSelectsItsOwnDescriptors)
{
    // Selects with PROFILE_DISCOVERY where the other tests use PROFILE_STREAMING, nine times with
    // success and three times without.
    DescriptorStore store;
    for (const uint32_t revision : {1U, 2U, 3U}) {
        for (const auto& [interface, type] : {std::pair{colorInterface, NodeDescriptor::TYPE_COLOR},
                                              std::pair{depthInterface, NodeDescriptor::TYPE_DEPTH},
                                              std::pair{audioInterface, NodeDescriptor::TYPE_AUDIO}}) {
            SCOPED_TRACE(testing::Message() << "revision " << revision << " interface " << interface);
            ASSERT_TRUE(
                    store.selectNodeDescriptor({vendor, product, revision, interface}, PROFILE_DISCOVERY));
            EXPECT_EQ(store.getType(), type);
            // This is what tells a descriptor of the revision's own from one borrowed from a lower
            // revision, for which the selection could succeed too.
            EXPECT_EQ(store.getNodeHardwareIDs().revision, revision);
            EXPECT_EQ(store.getModel(), 10);
        }
    }
    for (const uint32_t interface : {colorInterface, depthInterface, audioInterface})
        EXPECT_FALSE(store.selectNodeDescriptor({vendor, product, 0, interface}, PROFILE_DISCOVERY))
                << interface;
}

// Within a revision the builders stand in the order colour, depth, audio, so revision 3's depth
// builder is at 65 + 2 x 3 + 1 = 72.
TEST(KV175CallOrder, BuildersStandAtPositions65To73)
{
    std::vector<std::string> builders;
    for (std::size_t position = 65; position <= 73; ++position) {
        // Positions count from 1, the list from 0.
        const Kestravion::Plugin::CallOrderEntry& entry = Kestravion::Plugin::callOrder()[position - 1];
        // Not fatal, so the names are still collected and compared in full when a row is missing.
        EXPECT_TRUE(entry.row.has_value()) << entry.builder;
        builders.emplace_back(entry.builder);
    }
    EXPECT_THAT(builders,
                ElementsAreArray({"createKV175ColorNodeDescriptorRev1", "createKV175DepthNodeDescriptorRev1",
                                  "createKV175AudioNodeDescriptorRev1", "createKV175ColorNodeDescriptorRev2",
                                  "createKV175DepthNodeDescriptorRev2", "createKV175AudioNodeDescriptorRev2",
                                  "createKV175ColorNodeDescriptorRev3", "createKV175DepthNodeDescriptorRev3",
                                  "createKV175AudioNodeDescriptorRev3"}));
}

} // namespace
} // namespace Kestravion::Core
