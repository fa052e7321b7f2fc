// Tests of the KV160 and CDK board descriptors as the host's descriptor store serves them: request counts and
// kinds, the values read back from the lists, which objects the defaults are, the strobe images a CDK list
// leaves, what differs between the CDK configurations, the revision lookups and the call-order positions.
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/AudioConfiguration.h"
#include "plugin-framework/configurations/ColorConfiguration.h"
#include "plugin-framework/configurations/DepthBaseConfiguration.h"
#include "plugin-framework/descriptors/AudioNodeDescriptor.h"
#include "plugin-framework/descriptors/ColorNodeDescriptor.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/requests/FwUploadRequest.h"
#include "plugin-framework/requests/UVCCommandRequest.h"
#include "plugin-framework/requests/setI2CRegisterRequest.h"
#include "plugins/descriptor-store/ProfilesOutput.h"
#include "rom/calibration/Configuration.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Kestravion::Core {
namespace {

using ConfigurationList = std::vector<Utils::SmartPtr<DepthBaseConfiguration>>;

// Fields run vendor id, product id, revision, interface. The CDK board has one descriptor in these
// tests, under revision 0 and interface 0.
constexpr HardwareIDs cdkBoard{0x6D1A, 0x0002, 0, 0};

// Builds the ids of one KV160 function. The tests use interface 0 for colour, 1 for depth and 3
// for audio, and interface 2 selects nothing.
HardwareIDs kv160(uint32_t revision, uint32_t interface)
{
    return {0x6D1A, 0x0A20, revision, interface};
}

// A new store for each function selected, as each node plug-in holds one of its own.
class KV160AndCDKBoard : public ::testing::Test
{
protected:
    // Returns void because ASSERT_TRUE can only stand in a function that does. Replacing m_store
    // destroys the previous store, so references taken through it must not be used after another
    // select.
    void select(const HardwareIDs& ids)
    {
        m_store = std::make_unique<DescriptorStore>();
        ASSERT_TRUE(m_store->selectNodeDescriptor(ids, PROFILE_STREAMING))
                << std::hex << ids.productId << std::dec << " revision " << ids.revision;
    }

    // The element type of the list picks the getConfigurations overload, so this one suits a
    // selected depth descriptor; audio lists need a vector of their own type. The smart pointers
    // in the returned copy keep the configurations alive.
    ConfigurationList configurations() const
    {
        ConfigurationList list;
        m_store->getConfigurations(&list);
        return list;
    }

    // The selected depth descriptor itself, whose configuration objects the store's copy shares.
    const DepthNodeDescriptor& depth() const
    {
        // A cast to a reference throws std::bad_cast when the selected descriptor is not a depth
        // one, so a wrong selection fails the test here instead of giving a null pointer to the
        // callers.
        return dynamic_cast<const DepthNodeDescriptor&>(*m_store->getNodeDescriptor());
    }

    // Folds the success flag and the out parameter of getValue into one optional. This keeps a
    // register that holds 0 apart from one that has no value: the CDK board expects 0 at 65, while
    // the KV160 expects nothing at address 0.
    std::optional<unsigned int> value(unsigned int address) const
    {
        unsigned int found = 0;
        if (!m_store->getValue(address, found))
            return std::nullopt;
        return found;
    }

    // A list that the descriptor does not have comes back as null and counts as empty, so the sums
    // need no case of their own for it. The CDK board has no pre-common list, for instance.
    static std::size_t size(const DepthNodeDescriptor::CommandList* list) { return list ? list->size() : 0; }

    // Filled from the start so that a test may look descriptors up without calling select, as
    // RevisionsFindTheirDescriptors does to see failed lookups for itself.
    std::unique_ptr<DescriptorStore> m_store = std::make_unique<DescriptorStore>();
};

// Gives null for a request of another kind, so the result serves both as the kind test and as the
// typed pointer.
const IO::UVCCommandRequest* uvc(const Utils::SmartPtr<IO::xuRequest>& command)
{
    return dynamic_cast<const IO::UVCCommandRequest*>(command.get());
}

// The value a request carries, whatever its kind (0 for a firmware upload).
uint32_t valueOf(const Utils::SmartPtr<IO::xuRequest>& command)
{
    if (const auto* request = uvc(command))
        return request->value;
    if (const auto* i2c = dynamic_cast<const IO::setI2CRegisterRequest*>(command.get()))
        return i2c->value;
    // Two firmware uploads therefore compare equal, and the difference counts built on this
    // function speak of UVC and I2C values only.
    return 0;
}

// What one KV160 depth revision is expected to hold; the length of modulation is also the expected
// number of configurations.
struct DepthFacts
{
    uint32_t revision;
    // The total over the pre-common, post-common and stop-common lists and the commands of every
    // configuration.
    std::size_t requests;
    // The modulation setting (1005) of each configuration, in list order.
    std::vector<unsigned int> modulation;
    // The list index of the configuration every profile defaults to.
    std::size_t defaultIndex;
    // The value read at address 68, the same whichever configuration of the revision is selected.
    unsigned int register68;
};

TEST_F(KV160AndCDKBoard, KV160DepthListsAndTheValuesReadBackFromThem)
{
    // Parentheses matter here: they make eight elements of 0xC0C, where braces would make a list
    // of the two numbers 8 and 0xC0C.
    const std::vector<unsigned int> longRange2100(8, 0xC0C);
    const DepthFacts cases[] = {
            {2000, 107, {0x1E1E, 0x1E1E, 0xC0C, 0xC0C, 0xC0C, 0xC0C}, 0, 0x1E},
            {2006, 108, {0x1E1E, 0x1E1E, 0xC0C, 0xC0C, 0xC0C, 0xC0C}, 0, 0x1},
            {2100, 124, longRange2100, 1, 0x1E},
            {2200,
             166,
             {0x1E1E, 0x1E1E, 0x1E1E, 0x1414, 0xC0C, 0xC0C, 0xC0C, 0xC0C, 0xC0C, 0xC0C, 0xC0C, 0xC0C},
             0,
             0x1E},
    };
    for (const DepthFacts& facts : cases) {
        SCOPED_TRACE(facts.revision);
        select(kv160(facts.revision, 1));
        const ConfigurationList list = configurations();
        // Must stay fatal, because the loop below indexes facts.modulation by the position in this
        // list.
        ASSERT_EQ(list.size(), facts.modulation.size());

        std::size_t requests = size(m_store->getPreCommonSettings()) +
                               size(m_store->getPostCommonSettings()) +
                               size(m_store->getStopCommonSettings());
        for (const auto& configuration : list)
            requests += configuration->getCommands().size();
        EXPECT_EQ(requests, facts.requests);

        const DepthNodeDescriptor& descriptor = depth();
        // Both lists are optional and are dereferenced below, so an absent one has to stop the
        // test here.
        ASSERT_TRUE(descriptor.defaultConfigurations && descriptor.configurations);
        ASSERT_EQ(descriptor.defaultConfigurations->size(), 3U);
        // Compares addresses, not contents: the three profiles must share the very object in the
        // list. For revision 2100 that is the second entry, index 1; the other revisions use the
        // first.
        for (const DefaultDepthConfiguration& entry : *descriptor.defaultConfigurations)
            EXPECT_EQ(entry.configuration.get(), (*descriptor.configurations)[facts.defaultIndex].get());

        // The prefix-3 write to 70 and the prefix-6 or prefix-7 request at 0 do not count.
        EXPECT_EQ(value(1005), std::nullopt) << "no configuration selected";
        // The selections follow one another on the same store, so each must put its own value in
        // place of the last. For revision 2200, k = 3 expects 0x1414 and k = 4 expects 0xC0C.
        for (std::size_t k = 0; k < list.size(); ++k) {
            SCOPED_TRACE("configuration " + std::to_string(k + 1));
            ASSERT_TRUE(m_store->selectNodeSpecificSettings(list[k]));
            EXPECT_EQ(value(1005), facts.modulation[k]);
            EXPECT_EQ(value(28), 0x5U);
            EXPECT_EQ(value(68), facts.register68);
            EXPECT_EQ(value(70), 0x2U);
            EXPECT_EQ(value(0), std::nullopt);
        }

        const std::vector<CameraIntrinsics> color = m_store->getDefaultColorIntrinsicsArray();
        // Fatal because entries 6 and 7 are read next.
        ASSERT_EQ(color.size(), 8U);
        EXPECT_EQ(color[6].frameFormat, FRAME_FORMAT_XGA);
        EXPECT_EQ(color[6].parameters.width, 176);
        EXPECT_EQ(color[7].frameFormat, FRAME_FORMAT_SVGA);
        EXPECT_EQ(color[7].parameters.width, 160);
        EXPECT_EQ(m_store->getROMElement(2).address, 0xF100U);
        // An id without an element is reported by an exception, unlike getValue, which returns
        // false for an unknown address.
        EXPECT_THROW(m_store->getROMElement(1), Kestravion::Plugin::NotSupportedPluginException);
    }
}

TEST_F(KV160AndCDKBoard, KV160ColourAndAudioLists)
{
    const struct
    {
        uint32_t revision;
        uint64_t colorFlags;
        uint64_t cameraControlsFlags;
        std::size_t audioConfigurations;
    } cases[] = {{2000, 0x6, 0x0, 4}, {2006, 0x6, 0x0, 4}, {2100, 0x4, 0xCFF, 12}, {2200, 0x4, 0xCFF, 12}};
    for (const auto& facts : cases) {
        SCOPED_TRACE(facts.revision);
        select(kv160(facts.revision, 0));
        EXPECT_EQ(m_store->getColorFlags(), facts.colorFlags);
        EXPECT_EQ(m_store->getCameraControlsFlags(), facts.cameraControlsFlags);
        const auto& color = dynamic_cast<const ColorNodeDescriptor&>(*m_store->getNodeDescriptor());
        ASSERT_EQ(color.configurations.size(), 90U);
        ASSERT_EQ(color.defaultConfigurations.size(), 3U);
        // Counting from 1 this is entry 27, the one whose values the three defaults repeat.
        const ColorConfiguration& entry27 = *color.configurations[26];
        // Each default must match entry 27 in four properties and still be a separate object, the
        // opposite of the depth descriptors, whose defaults are the listed object itself.
        for (std::size_t i = 0; i < 3; ++i) {
            const ColorConfiguration* own = color.defaultConfigurations[i].configuration.get();
            EXPECT_EQ(own->getFrameFormat(), entry27.getFrameFormat());
            EXPECT_EQ(own->getFramerate(), entry27.getFramerate());
            EXPECT_EQ(own->getPowerLineFrequency(), entry27.getPowerLineFrequency());
            EXPECT_EQ(own->getCompressionType(), entry27.getCompressionType());
            EXPECT_NE(own, &entry27);
            // The step by one modulo 3 compares 0 with 1, 1 with 2 and 2 with 0, which covers
            // every pair among the three.
            EXPECT_NE(own, color.defaultConfigurations[(i + 1) % 3].configuration.get());
        }

        // This replaces the store, so color and entry27 from the step above must not be read from
        // here on.
        select(kv160(facts.revision, 3));
        std::vector<Utils::SmartPtr<AudioConfiguration>> audio;
        m_store->getConfigurations(&audio);
        EXPECT_EQ(audio.size(), facts.audioConfigurations);
    }
}

// Request counts by kind: UVC prefixes, then -1 for an I2C write and -2 for a firmware upload.
std::map<int, std::size_t> kindsOf(const DepthBaseConfiguration::CommandList& commands)
{
    std::map<int, std::size_t> kinds;
    // A request of none of the three kinds adds nothing to the map. The negative keys cannot clash
    // with the UVC prefixes expected by the test, which are positive.
    for (const auto& command : commands) {
        if (const auto* request = uvc(command))
            ++kinds[static_cast<int>(request->prefix)];
        else if (dynamic_cast<const IO::setI2CRegisterRequest*>(command.get()))
            ++kinds[-1];
        else if (dynamic_cast<const IO::FwUploadRequest*>(command.get()))
            ++kinds[-2];
    }
    return kinds;
}

TEST_F(KV160AndCDKBoard, CDKBoardListsHoldTheirRequestsOfEachKind)
{
    select(cdkBoard);
    EXPECT_EQ(m_store->getPreCommonSettings(), nullptr);
    // The two lists are checked by their sum, so a request moved from one to the other would leave
    // this total as it is.
    EXPECT_EQ(size(m_store->getPostCommonSettings()) + size(m_store->getStopCommonSettings()), 11U);
    EXPECT_TRUE(m_store->getDefaultColorIntrinsicsArray().empty());
    // The counts add up to 153 + 20 + 18 + 25 + 2 + 1 + 3 + 1 = 223, the list size checked below,
    // so no request of a further kind can be present.
    const std::map<int, std::size_t> kinds{{1, 153}, {4, 20}, {5, 18}, {9, 25},
                                           {10, 2},  {8, 1},  {-1, 3}, {-2, 1}};
    const ConfigurationList list = configurations();
    ASSERT_EQ(list.size(), 8U);
    for (const auto& configuration : list) {
        SCOPED_TRACE(configuration->getName());
        EXPECT_EQ(configuration->getCommands().size(), 223U);
        EXPECT_EQ(kindsOf(configuration->getCommands()), kinds);
    }
    const DepthNodeDescriptor& descriptor = depth();
    ASSERT_TRUE(descriptor.defaultConfigurations);
    // All defaults must be the first listed object itself, compared by address.
    for (const DefaultDepthConfiguration& entry : *descriptor.defaultConfigurations)
        EXPECT_EQ(entry.configuration.get(), (*descriptor.configurations)[0].get());
}

// The blocks whose values differ between configurations, by list position (from 1).
struct Block
{
    const char* name;
    std::size_t first;
    std::size_t last;
    // How many of its requests differ from configuration 0101 in 0102 to 0108.
    std::vector<std::size_t> differing;
};

TEST_F(KV160AndCDKBoard, CDKBoardConfigurationsDifferFrom0101OnlyWhereListed)
{
    // Column k - 1 belongs to the configuration at list index k. Index 3, for example, has 0, 0,
    // 11 and 0, so it differs from the reference in 11 requests, all at positions 147 to 166.
    const Block blocks[] = {
            {"B13", 35, 139, {24, 21, 0, 1, 27, 0, 21}},
            {"B17", 144, 145, {1, 1, 0, 1, 1, 0, 1}},
            {"B19", 147, 166, {0, 0, 11, 11, 11, 11, 11}},
            {"B22", 171, 173, {0, 0, 0, 1, 1, 0, 0}},
    };
    select(cdkBoard);
    const ConfigurationList list = configurations();
    ASSERT_EQ(list.size(), 8U);
    const auto& reference = list[0]->getCommands();
    for (std::size_t k = 1; k < list.size(); ++k) {
        SCOPED_TRACE(list[k]->getName());
        const auto& commands = list[k]->getCommands();
        // Equal lengths are needed before the lists are compared position by position; a missing
        // request would otherwise shift every later one.
        ASSERT_EQ(commands.size(), reference.size());
        // Counts differing positions that lie in none of the blocks. Together with the exact
        // counts per block it pins both where the values differ and how often.
        std::size_t elsewhere = 0;
        for (std::size_t position = 1; position <= commands.size(); ++position) {
            if (valueOf(commands[position - 1]) == valueOf(reference[position - 1]))
                continue;
            bool inBlock = false;
            for (const Block& block : blocks)
                inBlock = inBlock || (position >= block.first && position <= block.last);
            elsewhere += inBlock ? 0 : 1;
        }
        EXPECT_EQ(elsewhere, 0U);
        for (const Block& block : blocks) {
            std::size_t differing = 0;
            for (std::size_t position = block.first; position <= block.last; ++position)
                differing += valueOf(commands[position - 1]) != valueOf(reference[position - 1]) ? 1 : 0;
            EXPECT_EQ(differing, block.differing[k - 1]) << block.name;
        }
    }
}

TEST_F(KV160AndCDKBoard, CDKBoardListsLeaveTheStrobeImagesAndRegisterValues)
{
    select(cdkBoard);
    // The whole map is compared, so a register outside these five fails the test even if it ends
    // at 0, because a reset alone already creates its entry.
    const std::map<uint32_t, uint32_t> images{{16, 0xC0}, {56, 0xC52}, {196, 0x180}, {216, 0x3}, {236, 0x8}};
    for (const auto& configuration : configurations()) {
        SCOPED_TRACE(configuration->getName());
        // Every strobe register starts from 0; a set ORs the mask in, a reset clears it.
        std::map<uint32_t, uint32_t> folded;
        for (const auto& command : configuration->getCommands()) {
            const auto* request = uvc(command);
            if (request && request->prefix == IO::UVC_PREFIX_SET_STROBE_BITS)
                folded[request->address] |= request->value;
            else if (request && request->prefix == IO::UVC_PREFIX_RESET_STROBE_BITS)
                folded[request->address] &= ~request->value;
        }
        EXPECT_EQ(folded, images);
        const auto* post = uvc(m_store->getPostCommonSettings()->front());
        ASSERT_NE(post, nullptr);
        // Applies the first post-common request on top of the finished image. Among the five
        // images only 0xC0 has no bit outside 0xC2. The lookup may add an entry to folded, which
        // is harmless since the comparison with images is done.
        EXPECT_EQ(folded[post->address] | post->value, 0xC2U);

        ASSERT_TRUE(m_store->selectNodeSpecificSettings(configuration));
        EXPECT_EQ(value(65), 0x0U);
        EXPECT_EQ(value(202), 0x813AU);
    }
    // The eight configurations take the section ids 257 to 264, one each. 265 is the first id past
    // them, where getCalibration must return false and no configuration may match.
    for (unsigned short sectionUID = 257; sectionUID <= 265; ++sectionUID) {
        SCOPED_TRACE(sectionUID);
        std::size_t holders = 0;
        for (const auto& configuration : configurations())
            holders += configuration->getSectionUID() == sectionUID ? 1 : 0;
        ROM::Configuration calibration;
        EXPECT_EQ(m_store->getCalibration(sectionUID, calibration), sectionUID != 265);
        EXPECT_EQ(holders, sectionUID != 265 ? 1U : 0U);
    }
}

TEST_F(KV160AndCDKBoard, RevisionsFindTheirDescriptors)
{
    // A KV160 revision between two known ones goes to the lower: 2050 finds 2006 and 2299 finds
    // 2200. The CDK board takes no such range, as revision 1 finds nothing.
    const struct
    {
        HardwareIDs ids;
        std::optional<uint32_t> revision;
    } cases[] = {
            {kv160(2003, 1), 2000},
            {kv160(2005, 0), 2000},
            {kv160(2050, 1), 2006},
            {kv160(2099, 3), 2006},
            {kv160(2150, 1), 2100},
            {kv160(2299, 1), 2200},
            {kv160(2000, 2), std::nullopt},
            {{0x6D1A, 0x0002, 1, 0}, std::nullopt},
            {cdkBoard, 0},
    };
    // One store goes through all lookups, so a failed one must not disturb those after it.
    for (const auto& [ids, revision] : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << ids.productId << std::dec << " revision "
                                          << ids.revision << " interface " << ids.interface);
        ASSERT_EQ(m_store->selectNodeDescriptor(ids, PROFILE_STREAMING), revision.has_value());
        // The store reports the revision of the descriptor it found, not the one asked for, while
        // the interface stays as requested. Nothing is read after a failed lookup.
        if (revision) {
            EXPECT_EQ(m_store->getNodeHardwareIDs().revision, *revision);
            EXPECT_EQ(m_store->getNodeHardwareIDs().interface, ids.interface);
        }
    }
}

// Needs no store and so uses plain TEST. It has a suite name of its own because GoogleTest does
// not allow TEST and TEST_F in one suite.
TEST(KV160AndCDKBoardCallOrder, BuildersStandAtTheirPositions)
{
    const struct
    {
        std::size_t position;
        const char* builder;
        HardwareIDs ids;
    } cases[] = {
            {97, "createKV160ColorNodeDescriptorRev2000", kv160(2000, 0)},
            {98, "createKV160DepthNodeDescriptorRev2000", kv160(2000, 1)},
            {99, "createKV160AudioNodeDescriptorRev2000", kv160(2000, 3)},
            {100, "createKV160ColorNodeDescriptorRev2006", kv160(2006, 0)},
            {101, "createKV160DepthNodeDescriptorRev2006", kv160(2006, 1)},
            {102, "createKV160AudioNodeDescriptorRev2006", kv160(2006, 3)},
            {103, "createKV160ColorNodeDescriptorRev2100", kv160(2100, 0)},
            {104, "createKV160DepthNodeDescriptorRev2100", kv160(2100, 1)},
            {105, "createKV160AudioNodeDescriptorRev2100", kv160(2100, 3)},
            {106, "createKV160ColorNodeDescriptorRev2200", kv160(2200, 0)},
            {107, "createKV160DepthNodeDescriptorRev2200", kv160(2200, 1)},
            {108, "createKV160AudioNodeDescriptorRev2200", kv160(2200, 3)},
            {123, "createZQCDKDepthNodeDescriptorRev0", cdkBoard},
    };
    const Kestravion::Test::ProfilesOutput output;
    for (const auto& [position, builder, ids] : cases) {
        SCOPED_TRACE(builder);
        // Positions in the table count from 1, the call order from 0: position 97 is index 96.
        const Kestravion::Plugin::CallOrderEntry& entry = Kestravion::Plugin::callOrder()[position - 1];
        EXPECT_EQ(entry.builder, builder);
        EXPECT_TRUE(entry.row.has_value());
        EXPECT_TRUE(output.node(builder).hardwareIDs == ids);
    }
}

} // namespace
} // namespace Kestravion::Core
