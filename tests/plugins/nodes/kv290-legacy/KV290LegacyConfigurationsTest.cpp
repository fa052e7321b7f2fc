// Tests of the legacy KV290 node's generated configurations on the legacy board model: what the first build
// applies, what a rebuild and a dispose change, the lists of both ROM layouts and the legacy layout's
// calibration of the dual-frequency modes.
#include "KV290LegacyModesFixture.h"
#include "KV290LegacyNodeFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using KV290LegacyConfigurations = KV290LegacyNodeTest;

// A legacy ROM whose hardware bytes report sensor and lens type 0.
constexpr std::array<uint16_t, 4> typeZeroROM{2, 0x0077, 1, 1};

// Follows one node through build, rebuild, dispose and build again. Object addresses are compared
// as well as ids, since a rebuilt list has the same ids and only the address tells an old
// configuration from a new one.
TEST_F(KV290LegacyConfigurations, TheFirstBuildAppliesTheLowestModeAndARebuildNothing)
{
    start({.legacyROM = typeZeroROM});
    const std::vector<ConfigurationPtr> first = node->getConfigurations();
    EXPECT_EQ(idsOf(first), std::vector<uint16_t>({0x101, 0x102, 0x103, 0x104}));
    EXPECT_EQ(node->getDefaultConfiguration()->getSectionUID(), 0x103);
    // The applied mode is the first of the list, 0x101, while the default mark is on 0x103: a
    // build does not apply its own default.
    EXPECT_EQ(node->getCurrentConfiguration().get(), first.front().get()) << "0x101 applied";
    EXPECT_EQ(node->getCurrentConfiguration()->getFramerate(), 60);
    // The range is the speed of light over twice the modulation frequency: 299792458 / (2 *
    // 48000000) = 3.1228 m.
    EXPECT_NEAR(node->getRange(), 3.1228F, 1e-4F);

    // A second initialisation without dispose builds new objects and keeps what was applied.
    node->setConfiguration(first[2]);
    // The mode set just before is 0x103, not the lowest, so a rebuild that applied 0x101 again
    // would show in the last check of this step.
    node->initialize(&event, &store, &data);
    const std::vector<ConfigurationPtr> second = node->getConfigurations();
    EXPECT_EQ(idsOf(second), idsOf(first));
    // The first list is still held here, so its objects are alive and a new object cannot have the
    // same address.
    EXPECT_NE(second.front().get(), first.front().get());
    EXPECT_EQ(node->getCurrentConfiguration().get(), first[2].get()) << "the rebuild applied nothing";

    // After dispose the next build applies its lowest mode again.
    node->dispose();
    node->initialize(&event, &store, &data);
    const std::vector<ConfigurationPtr> third = node->getConfigurations();
    ASSERT_EQ(third.size(), 4u);
    EXPECT_EQ(node->getCurrentConfiguration().get(), third.front().get());
    // Index 2 is 0x103 in the ascending list, so the default now points into the newest build.
    EXPECT_EQ(node->getDefaultConfiguration().get(), third[2].get());
}

TEST_F(KV290LegacyConfigurations, ListsOfBothLayouts)
{
    struct Case
    {
        const char* name;
        LegacySetUp setUp;
        std::vector<uint16_t> ids;
        uint16_t defaultUid;
    };
    // Makes a tagged ROM with one section for the given types. The standard board uses it too,
    // with 0/0/0, so those two cases differ in the type numbers alone.
    const auto runa = [](uint16_t lens, uint16_t sensor, uint16_t illumination) {
        return std::vector<Emulation::TaggedRomSection>{{1, 1, 1,
                                                         Emulation::TaggedRomPayload()
                                                                 .typeNumber(0x04, lens)
                                                                 .typeNumber(0x05, sensor)
                                                                 .typeNumber(0x06, illumination)
                                                                 .bytes()}};
    };
    const std::vector<uint16_t> runaIds{0xF01, 0xF02, 0xF03, 0xF04, 0xF05, 0xF06, 0xF07,
                                        0xF08, 0xF09, 0xF0A, 0xF0B, 0xF0C, 0xF0D};
    // Flag 0x200 adds the five long-range modes after the four short-range ones and leaves the
    // default at 0x103.
    const std::vector<Case> cases{
            {"legacy layout with depth flag 0x200",
             {.depthFlags = powerSwitchFlag | 0x200, .legacyROM = typeZeroROM},
             {0x101, 0x102, 0x103, 0x104, 0x220, 0x221, 0x222, 0x223, 0x224},
             0x103},
            {"tagged RUNA board 1/1/3", {.romSections = runa(1, 1, 3)}, runaIds, 0xF01},
            {"tagged standard board", {.romSections = runa(0, 0, 0)}, {0x101, 0x102, 0x103, 0x104}, 0x103},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.setUp);
        const std::vector<ConfigurationPtr> list = node->getConfigurations();
        EXPECT_EQ(idsOf(list), c.ids);
        ASSERT_TRUE(node->getDefaultConfiguration());
        EXPECT_EQ(node->getDefaultConfiguration()->getSectionUID(), c.defaultUid);
        // Current and default are checked apart: on the standard boards they are 0x101 and 0x103,
        // on the RUNA board both are 0xF01.
        EXPECT_EQ(node->getCurrentConfiguration()->getSectionUID(), c.ids.front());
        node->dispose();
        // Dropping the node and then detaching the board leaves the local list as the holder of
        // the configurations, so the ids read below must come from the objects themselves.
        node = {};
        ModelBackend::detachBoard();
        EXPECT_EQ(idsOf(list), c.ids) << "a caller's list outlives its node and board";
    }
}

TEST_F(KV290LegacyConfigurations, TheLegacyLayoutGivesDualFrequencyModesTheDefaultCalibration)
{
    start({.depthFlags = powerSwitchFlag | 0x200, .legacyROM = typeZeroROM});
    // Five is the number of modes from 0x220 to 0x224, so the short-range modes add no such
    // warning.
    EXPECT_EQ(countWarnings("KV290: attempt to load dual-frequency mode calibration from ROM v1 -- ignoring"),
              5u)
            << "once for each long-range mode";
    for (const ConfigurationPtr& configuration : node->getConfigurations()) {
        SCOPED_TRACE(configuration->getName());
        // The ids split cleanly at 0x220: 0x101 to 0x104 lie below it and the long-range modes
        // start there.
        const bool longRange = configuration->getSectionUID() >= 0x220;
        // 0x0077 is the second word of typeZeroROM. A long-range mode that took it from the ROM
        // would show 0x0077 in place of the default 0.
        EXPECT_EQ(configuration->getCalibration().m_phaseOffset1.value, longRange ? 0 : 0x0077)
                << "the phase word only for the short-range modes";
    }
}

TEST_F(KV290LegacyConfigurations, ABlankLegacyROMWarnsAndOffersNothing)
{
    // No ROM words are given, so the types found match no board and initialisation ends with an
    // empty list, no default and nothing applied, but without an exception.
    start();
    EXPECT_EQ(countWarnings("KV290: invalid lens, sensor and illumination types combination"), 1u);
    EXPECT_TRUE(node->getConfigurations().empty());
    EXPECT_FALSE(node->getDefaultConfiguration());
    EXPECT_FALSE(node->getCurrentConfiguration());
    EXPECT_NEAR(node->getRange(), 3.1228F, 1e-4F) << "48 MHz all the same";
}

} // namespace
} // namespace Kestravion::Test
