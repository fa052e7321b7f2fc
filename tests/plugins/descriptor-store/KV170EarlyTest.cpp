// Tests of the KV170 family's first descriptors (the KV170V1, the KV170 to revision 2014, the VR4410 to
// 2020): their call positions, list sizes, the register values and strobe words their command lists leave,
// their ROM elements, which objects their defaults are, and which descriptor each camera function selects.
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/descriptors/AudioNodeDescriptor.h"
#include "plugin-framework/descriptors/ColorNodeDescriptor.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/requests/UVCCommandRequest.h"
#include "plugins/descriptor-store/ProfilesOutput.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using Core::DescriptorStore;
using Core::NodeDescriptor;

// Interface 0 is colour, 1 depth and 3 audio, except for revision 131, whose depth function is at
// interface 0. These helpers are constexpr so that the positions table can be too.
constexpr HardwareIDs kv170(uint32_t revision, uint32_t interface)
{
    return {0x6D1A, 0x0A25, revision, interface};
}

// The same interface numbers as the KV170, under another vendor and product id. Both families have
// revisions 2012 and 2014, so the revision alone does not identify a descriptor.
constexpr HardwareIDs vr4410(uint32_t revision, uint32_t interface)
{
    return {0x3C7E, 0x4096, revision, interface};
}

// The revision-100 KV170 under its outside vendor id.
constexpr HardwareIDs kv170Rev100(uint32_t revision, uint32_t interface)
{
    return {0x05A9, 0x0105, revision, interface};
}

// The KV170V1's colour and audio device.
constexpr HardwareIDs kv170V1Av(uint32_t revision, uint32_t interface)
{
    // Audio is at interface 2 here, not 3. The depth function of the KV170V1 is a separate device,
    // reached by kv170(131, 0).
    return {0x6D1A, 0x8001, revision, interface};
}

// One builder call and the ids its descriptor must carry. The row number gives the place in the
// call order, so a row added or moved shifts the calls expected after it.
struct Position
{
    const char* builder;
    HardwareIDs ids;
};

// Calls 5 to 31, in order.
constexpr Position positions[] = {
        {"createKV170V1DepthNodeDescriptorRev131", kv170(131, 0)},
        {"createKV170V1ColorNodeDescriptorRev102", kv170V1Av(102, 0)},
        {"createKV170V1AudioNodeDescriptorRev102", kv170V1Av(102, 2)},
        {"createKV170ColorNodeDescriptorRev100", kv170Rev100(100, 0)},
        {"createKV170DepthNodeDescriptorRev100", kv170Rev100(100, 1)},
        {"createKV170ColorNodeDescriptorRev202", kv170(202, 0)},
        {"createKV170DepthNodeDescriptorRev202", kv170(202, 1)},
        {"createKV170ColorNodeDescriptorRev210", kv170(210, 0)},
        {"createKV170DepthNodeDescriptorRev210", kv170(210, 1)},
        {"createKV170ColorNodeDescriptorRev2011", kv170(2011, 0)},
        {"createKV170DepthNodeDescriptorRev2011", kv170(2011, 1)},
        {"createKV170AudioNodeDescriptorRev2011", kv170(2011, 3)},
        {"createVR4410ColorNodeDescriptorRev2012", vr4410(2012, 0)},
        {"createVR4410DepthNodeDescriptorRev2012", vr4410(2012, 1)},
        {"createVR4410AudioNodeDescriptorRev2012", vr4410(2012, 3)},
        {"createKV170ColorNodeDescriptorRev2012", kv170(2012, 0)},
        {"createKV170DepthNodeDescriptorRev2012", kv170(2012, 1)},
        {"createKV170AudioNodeDescriptorRev2012", kv170(2012, 3)},
        {"createVR4410ColorNodeDescriptorRev2014", vr4410(2014, 0)},
        {"createVR4410DepthNodeDescriptorRev2014", vr4410(2014, 1)},
        {"createVR4410AudioNodeDescriptorRev2014", vr4410(2014, 3)},
        {"createKV170ColorNodeDescriptorRev2014", kv170(2014, 0)},
        {"createKV170DepthNodeDescriptorRev2014", kv170(2014, 1)},
        {"createKV170AudioNodeDescriptorRev2014", kv170(2014, 3)},
        {"createVR4410ColorNodeDescriptorRev2020", vr4410(2020, 0)},
        {"createVR4410DepthNodeDescriptorRev2020", vr4410(2020, 1)},
        {"createVR4410AudioNodeDescriptorRev2020", vr4410(2020, 3)},
};

// Holds the built descriptors and a store side by side. The store lives for a whole test and is
// reused by its cases, so each case has to select its descriptor, and its configuration where that
// matters, before reading.
class KV170Early : public testing::Test
{
protected:
    // Selects the node descriptor of ids under profile 2, failing the test when there is none.
    void select(const HardwareIDs& ids)
    {
        ASSERT_TRUE(store.selectNodeDescriptor(ids, Core::PROFILE_STREAMING));
        // Demands the exact ids, so this helper suits only revisions that have a descriptor of
        // their own. Revision 2013, which falls back to 2012, would fail here and is tested by
        // direct lookup instead.
        ASSERT_EQ(store.getNodeHardwareIDs(), ids);
    }

    // Selects the depth configuration of that name as the specific settings; none for null.
    void selectConfiguration(const char* name)
    {
        if (!name) {
            // An empty pointer must be accepted as a selection. Values that come from a
            // configuration are then absent, such as 1005 on revision 2011, while those of the
            // common lists remain.
            ASSERT_TRUE(store.selectNodeSpecificSettings(Utils::SmartPtr<DepthBaseConfiguration>()));
            return;
        }
        // The list comes from the descriptor selected at that moment, so select has to run first.
        // The same name occurs under several revisions with different register values.
        std::vector<Utils::SmartPtr<DepthBaseConfiguration>> configurations;
        store.getConfigurations(&configurations);
        for (const auto& configuration : configurations) {
            if (configuration->getName() == name) {
                ASSERT_TRUE(store.selectNodeSpecificSettings(configuration));
                return;
            }
        }
        // Reached only when no name matched. Without it a misspelt name would go on with whatever
        // settings the store already had.
        FAIL() << "no configuration " << name;
    }

    ProfilesOutput output;
    DescriptorStore store;
};

TEST_F(KV170Early, CallsFiveToThirtyOneBuildTheirKeys)
{
    const auto callOrder = Plugin::callOrder();
    for (std::size_t i = 0; i < std::size(positions); ++i) {
        const Position& position = positions[i];
        SCOPED_TRACE(position.builder);
        // Call 5 is index 4, so the 27 rows cover indices 4 to 30, which are calls 5 to 31.
        EXPECT_EQ(callOrder[4 + i].builder, position.builder);
        ASSERT_TRUE(callOrder[4 + i].row.has_value());
        EXPECT_EQ(output.node(position.builder).hardwareIDs, position.ids);
    }
}

// A depth descriptor's commands: pre-common, every configuration's own, post-common and stop-common.
std::size_t commandCount(const Core::DepthNodeDescriptor& depth)
{
    std::size_t count = 0;
    // The three common lists are optional, and an absent one adds 0.
    for (const auto* list : {&depth.preCommonSettings, &depth.postCommonSettings, &depth.stopCommonSettings})
        count += list->has_value() ? (*list)->size() : 0;
    // value_or returns a list by value, which the range-based for keeps alive for the whole loop.
    // When the descriptor has no configurations the empty fallback makes the loop run zero times.
    for (const auto& configuration :
         depth.configurations.value_or(Core::DepthNodeDescriptor::ConfigurationList{}))
        count += configuration->getCommands().size();
    return count;
}

TEST_F(KV170Early, ListSizes)
{
    // Totals as commandCount adds them up, one row for each of the ten depth descriptors in
    // positions.
    const struct
    {
        const char* builder;
        std::size_t size;
    } depth[] = {
            {"createKV170DepthNodeDescriptorRev2011", 49},   {"createKV170DepthNodeDescriptorRev210", 49},
            {"createKV170DepthNodeDescriptorRev2012", 49},   {"createVR4410DepthNodeDescriptorRev2012", 49},
            {"createKV170DepthNodeDescriptorRev202", 48},    {"createKV170DepthNodeDescriptorRev100", 45},
            {"createKV170DepthNodeDescriptorRev2014", 51},   {"createVR4410DepthNodeDescriptorRev2014", 51},
            {"createVR4410DepthNodeDescriptorRev2020", 117}, {"createKV170V1DepthNodeDescriptorRev131", 97}};
    for (const auto& [builder, size] : depth) {
        SCOPED_TRACE(builder);
        EXPECT_EQ(commandCount(output.node<Core::DepthNodeDescriptor>(builder)), size);
    }
    std::size_t colourDescriptors = 0;
    std::size_t audioDescriptors = 0;
    // Visits all the positions and tells the descriptor types apart by cast. A depth descriptor
    // matches neither branch, since its size was checked in the loop above.
    for (const Position& position : positions) {
        SCOPED_TRACE(position.builder);
        const NodeDescriptor& descriptor = output.node(position.builder);
        if (const auto* color = dynamic_cast<const Core::ColorNodeDescriptor*>(&descriptor)) {
            ++colourDescriptors;
            // Revisions 100 and 202 have the short colour list of 8 entries; revision 210 already
            // has the long one of 90.
            const bool smallShape = position.ids.revision == 100 || position.ids.revision == 202;
            // The product id is tested first, since the colour list of the KV170V1 has a length of
            // its own. Revision 102 gives 66 this way, revision 202 gives 8 and revision 2011
            // gives 90.
            const std::size_t expected = position.ids.productId == 0x8001 ? 66 : smallShape ? 8 : 90;
            EXPECT_EQ(color->configurations.size(), expected);
            EXPECT_EQ(color->defaultConfigurations.size(), 3U);
        } else if (const auto* audio = dynamic_cast<const Core::AudioNodeDescriptor*>(&descriptor)) {
            ++audioDescriptors;
            EXPECT_EQ(audio->configurations.size(), 4U);
            EXPECT_EQ(audio->defaultConfigurations.size(), 3U);
        }
    }
    // These totals guard the loop above: a descriptor of an unexpected type would match neither
    // cast and pass unnoticed. With the ten depth descriptors, 10 + 7 + 10 gives the 27 rows.
    EXPECT_EQ(colourDescriptors, 10U);
    EXPECT_EQ(audioDescriptors, 7U);
}

// The tables write each depth configuration's name; it must be the name its own fields give.
TEST_F(KV170Early, DepthConfigurationNamesAreTheDerivedNames)
{
    for (const Position& position : positions) {
        const auto* depth = dynamic_cast<const Core::DepthNodeDescriptor*>(&output.node(position.builder));
        // Colour and audio descriptors give a null pointer here and are skipped.
        if (!depth)
            continue;
        for (const auto& configuration : *depth->configurations) {
            // Works on a clone because the setter called next changes the object, and the original
            // belongs to the descriptor under test.
            const Utils::SmartPtr<DepthConfiguration> derived(
                    dynamic_cast<DepthConfiguration&>(*configuration).clone());
            // Sets the field to the value it already has. The call is there for its effect on the
            // name, which is then the derived one to compare with the written one.
            derived->setDealiasing(derived->getDealiasing());
            EXPECT_EQ(configuration->getName(), derived->getName()) << position.builder;
        }
    }
}

// One register read: the descriptor and configuration to select, the address, and the value
// expected there.
struct ValueCase
{
    const char* what;
    HardwareIDs ids;
    // The configuration selected as the specific settings; none for null.
    const char* configuration;
    // The rows write addresses in decimal or in hex: 28 is 0x1C, 68 is 0x44, 1005 is 0x3ED and
    // 1006 is 0x3EE.
    unsigned int address;
    // Empty means that getValue must return false for the address, which is not the same as a
    // value of 0.
    std::optional<unsigned int> value;
};

TEST_F(KV170Early, RegisterValuesOfTheSelectedConfiguration)
{
    // On revision 2020 the rates 25 and 50 share one value at 1006, and 30 and 60 share another,
    // while the micro-frames at 0x12 are 4 for 25 and 30 and 2 for 50 and 60. The KV170V1 rows
    // read their modulation at 1004, the others at 1005.
    const ValueCase cases[] = {
            {"2011 frame mode", kv170(2011, 1), nullptr, 28, 1},
            {"2011 accelerometer rate", kv170(2011, 1), nullptr, 68, 30},
            {"2011 modulation, none selected", kv170(2011, 1), nullptr, 1005, std::nullopt},
            {"2011 frame mode", kv170(2011, 1), "DEFF4FR30CM0S1D0A1", 28, 1},
            {"2011 accelerometer rate", kv170(2011, 1), "DEFF4FR30CM0S1D0A1", 68, 30},
            {"2011 modulation", kv170(2011, 1), "DEFF4FR30CM0S1D0A1", 1005, 0xC0C},
            {"KV170 2012 frame mode", kv170(2012, 1), nullptr, 28, 4},
            {"KV170 2012 frame mode", kv170(2012, 1), "DEFF4FR30CM0S1D0A1", 28, 4},
            {"VR4410 2012 frame mode", vr4410(2012, 1), "DEFF4FR30CM0S1D0A1", 28, 4},
            {"KV170 2014 frame mode", kv170(2014, 1), "DEFF4FR30CM0S1D0A1", 28, 4},
            {"KV170 2014 register 0x20", kv170(2014, 1), "DEFF4FR30CM0S1D0A1", 32, 0x4B0},
            {"KV170 2014 register 0x40", kv170(2014, 1), "DEFF4FR30CM0S1D0A1", 64, 0x3E8},
            {"VR4410 2014 frame mode", vr4410(2014, 1), nullptr, 28, 4},
            {"VR4410 2014 register 0x20", vr4410(2014, 1), nullptr, 32, 0x4B0},
            {"VR4410 2014 register 0x40", vr4410(2014, 1), nullptr, 64, 0x3E8},
            {"2020 meta 1006, none selected", vr4410(2020, 1), nullptr, 0x3EE, std::nullopt},
            {"2020 frame mode", vr4410(2020, 1), nullptr, 0x1C, 5},
            {"2020 accelerometer rate", vr4410(2020, 1), nullptr, 0x44, 0x1E},
            {"2020 30 fps meta 1006", vr4410(2020, 1), "DEFF4FR30CM0S1D0A1", 0x3EE, 0x270F0},
            {"2020 25 fps meta 1006", vr4410(2020, 1), "DEFF4FR25CM0S1D0A1", 0x3EE, 0x3A980},
            {"2020 60 fps meta 1006", vr4410(2020, 1), "DEFF4FR60CM0S0D0A1", 0x3EE, 0x270F0},
            {"2020 50 fps meta 1006", vr4410(2020, 1), "DEFF4FR50CM0S0D0A1", 0x3EE, 0x3A980},
            {"2020 25 fps micro-frames", vr4410(2020, 1), "DEFF4FR25CM0S1D0A1", 0x12, 4},
            {"2020 30 fps micro-frames", vr4410(2020, 1), "DEFF4FR30CM0S0D0A1", 0x12, 4},
            {"2020 60 fps micro-frames", vr4410(2020, 1), "DEFF4FR60CM0S0D0A1", 0x12, 2},
            {"2020 50 fps micro-frames", vr4410(2020, 1), "DEFF4FR50CM0S1D0A1", 0x12, 2},
            {"2020 meta 1002", vr4410(2020, 1), "DEFF4FR60CM0S1D0A1", 0x3EA, 0},
            {"2020 frame mode", vr4410(2020, 1), "DEFF4FR60CM0S1D0A1", 0x1C, 5},
            {"100 modulation", kv170Rev100(100, 1), "DEFF4FR25CM0S0D0A1", 0x3ED, 0x1E1E},
            {"100 register 0x20", kv170Rev100(100, 1), "DEFF4FR25CM0S0D0A1", 0x20, 0},
            {"100 accelerometer rate", kv170Rev100(100, 1), "DEFF4FR25CM0S0D0A1", 0x44, std::nullopt},
            {"100 register 0x13, from its configuration", kv170Rev100(100, 1), "DEFF4FR25CM0S0D0A1", 0x13, 4},
            {"100 register 0x13, none selected", kv170Rev100(100, 1), nullptr, 0x13, std::nullopt},
            {"202 accelerometer rate", kv170(202, 1), "DEFF4FR25CM0S1D0A1", 0x44, std::nullopt},
            {"202 modulation", kv170(202, 1), "DEFF4FR25CM0S1D0A1", 0x3ED, 0xC0C},
            {"202 register 0x20", kv170(202, 1), "DEFF4FR25CM0S1D0A1", 0x20, 0x640},
            {"210 accelerometer rate", kv170(210, 1), "DEFF4FR30CM0S1D0A1", 0x44, 0x1E},
            {"KV170V1 A modulation", kv170(131, 0), "DEFF4FR25CM0S0D0A1", 1004, 0x0A0A},
            {"KV170V1 B modulation", kv170(131, 0), "DEFF4FR25CM1S0D0A1", 1004, 0x1E1E},
            {"KV170V1 C modulation", kv170(131, 0), "DEFF4FR30CM0S1D0A1", 1004, 0x0A0A},
            {"KV170V1 D modulation", kv170(131, 0), "DEFF4FR30CM1S1D0A1", 1004, 0x1E1E},
            {"KV170V1 A micro-frames", kv170(131, 0), "DEFF4FR25CM0S1D0A1", 0x12, 4},
            {"KV170V1 B micro-frames", kv170(131, 0), "DEFF4FR25CM1S1D0A1", 0x12, 2},
            {"KV170V1 C micro-frames", kv170(131, 0), "DEFF4FR30CM0S0D0A1", 0x12, 3},
            {"KV170V1 D micro-frames", kv170(131, 0), "DEFF4FR30CM1S0D0A1", 0x12, 2},
            {"KV170V1 frame mode", kv170(131, 0), nullptr, 0x1C, 0},
            {"KV170V1 ADC address 0x21 is no register", kv170(131, 0), "DEFF4FR30CM0S0D0A1", 0x21,
             std::nullopt},
            {"KV170V1 register in no list", kv170(131, 0), "DEFF4FR30CM0S0D0A1", 0x5, std::nullopt},
    };
    for (const ValueCase& valueCase : cases) {
        // A null configuration must not reach std::string, which cannot be built from a null
        // pointer, so an empty text takes its place in the trace.
        SCOPED_TRACE(std::string(valueCase.what) + " " +
                     (valueCase.configuration ? valueCase.configuration : ""));
        // The order matters: the descriptor first, then the configuration, which is looked up by
        // name in that descriptor's list.
        select(valueCase.ids);
        selectConfiguration(valueCase.configuration);
        // A marker that none of the rows expects. It shows below whether getValue wrote to its out
        // parameter.
        unsigned int value = 0xDEADBEEF;
        ASSERT_EQ(store.getValue(valueCase.address, value), valueCase.value.has_value());
        // On a hit this compares the value read. On a miss it expects the marker, so a failed
        // getValue must leave the caller's variable as it was.
        EXPECT_EQ(value, valueCase.value.value_or(0xDEADBEEF));
    }
}

// Prefix 4 sets the value's bits in the cached strobe register, prefix 5 clears them.
TEST_F(KV170Early, StrobeWordsAfterThePreCommonList)
{
    // Expected end values of the two strobe registers, starting from 0. The 2014 lists leave
    // 0x6F00 in the second where 2011 leaves 0xF00, so they have the bits 0x6000 in addition.
    const struct
    {
        const char* what;
        HardwareIDs ids;
        unsigned int register1A;
        unsigned int register1B;
    } cases[] = {
            {"100", kv170Rev100(100, 1), 0x400, 0x500},    {"202", kv170(202, 1), 0x480, 0xF00},
            {"210", kv170(210, 1), 0x480, 0xF00},          {"2011", kv170(2011, 1), 0x480, 0xF00},
            {"KV170 2014", kv170(2014, 1), 0x480, 0x6F00}, {"VR4410 2014", vr4410(2014, 1), 0x480, 0x6F00}};
    for (const auto& [what, ids, register1A, register1B] : cases) {
        SCOPED_TRACE(what);
        select(ids);
        // Only the pre-common list is folded, so no configuration needs to be selected and strobe
        // requests of the other lists do not count.
        const DescriptorStore::CommandList* list = store.getPreCommonSettings();
        ASSERT_NE(list, nullptr);
        unsigned int strobe[2] = {0, 0};
        for (const auto& command : *list) {
            // The cast to a reference throws std::bad_cast for a request of another kind, so these
            // lists must consist of UVC requests alone.
            const auto& uvc = dynamic_cast<const IO::UVCCommandRequest&>(*command);
            // Requests with other prefixes do not touch the strobe words. They have to be skipped
            // before the address check, which holds for strobe requests only.
            if (uvc.prefix != IO::UVC_PREFIX_SET_STROBE_BITS &&
                uvc.prefix != IO::UVC_PREFIX_RESET_STROBE_BITS)
                continue;
            // Guards the index into the array of two: 0x1A gives 0 and 0x1B gives 1, and any other
            // address would fall outside it.
            ASSERT_TRUE(uvc.address == 0x1A || uvc.address == 0x1B) << uvc.address;
            unsigned int& word = strobe[uvc.address - 0x1A];
            // The requests are applied in list order, because a bit that is set and later reset
            // ends at 0, while the reverse order leaves it at 1.
            word = uvc.prefix == IO::UVC_PREFIX_SET_STROBE_BITS ? word | uvc.value : word & ~uvc.value;
        }
        EXPECT_EQ(strobe[0], register1A);
        EXPECT_EQ(strobe[1], register1B);
    }
}

TEST_F(KV170Early, ROMElements)
{
    const struct
    {
        const char* what;
        HardwareIDs ids;
        unsigned long long id;
        // Empty means the lookup must throw. An element of address 0 and size 0 is something else:
        // it is defined and has to be returned, as for id 7 on revision 2011.
        std::optional<Core::ROMElement> element;
    } cases[] = {
            {"2011 temperature compensation, defined and empty", kv170(2011, 1), 7,
             Core::ROMElement{0x0, 0x0}},
            {"2011 serial number", kv170(2011, 1), 4, Core::ROMElement{0xEF4C, 0xFF}},
            {"2011", kv170(2011, 1), 1, std::nullopt},
            {"2011", kv170(2011, 1), 8, std::nullopt},
            {"2011", kv170(2011, 1), 12, std::nullopt},
            {"100 serial number", kv170Rev100(100, 1), 4, Core::ROMElement{0x3FC1, 0xFF}},
            {"210 serial number", kv170(210, 1), 4, Core::ROMElement{0x3FC1, 0xFF}},
            {"2020 serial number", vr4410(2020, 1), 4, Core::ROMElement{0xEF4C, 0xFF}},
            {"KV170V1 production id", kv170(131, 0), 3, Core::ROMElement{0x1000, 0xFF}},
            {"KV170V1", kv170(131, 0), 7, std::nullopt},
    };
    for (const auto& [what, ids, id, element] : cases) {
        SCOPED_TRACE(std::string(what) + " element " + std::to_string(id));
        select(ids);
        if (element) {
            const Core::ROMElement found = store.getROMElement(id);
            EXPECT_EQ(found.address, element->address);
            EXPECT_EQ(found.size, element->size);
            continue;
        }
        // Written as try and catch because the message is checked as well as the type; an
        // exception of another type is not caught here and fails the test.
        try {
            store.getROMElement(id);
            // Reached only if getROMElement returned for an id that should be undefined.
            ADD_FAILURE() << "found";
        } catch (const Plugin::NotSupportedPluginException& failure) {
            // The message must contain the id asked for: the KV170V1 row with id 7 expects
            // "undefined ROMElement id 7".
            EXPECT_EQ(failure.message(), "undefined ROMElement id " + std::to_string(id));
        }
    }
}

// A colour or audio descriptor's three defaults, profiles 0 to 2: objects of their own, none of them listed,
// each equal in value to the listed entry of its profile (0-based).
template <typename Descriptor>
void expectDefaultsOfTheirOwn(const Descriptor& descriptor, const std::size_t (&listed)[3])
{
    // Starts with the addresses of all listed objects and then takes in each default. The
    // parameter fixes the array at three indices, but a shorter braced list would be filled up
    // with zeros, so callers write out all three.
    std::set<const void*> objects;
    for (const auto& configuration : descriptor.configurations)
        objects.insert(configuration.get());
    ASSERT_EQ(descriptor.defaultConfigurations.size(), 3U);
    for (std::size_t profile = 0; profile < 3; ++profile) {
        const auto& entry = descriptor.defaultConfigurations[profile];
        EXPECT_EQ(entry.profile, static_cast<Core::Profile>(profile));
        // insert reports false for an address already in the set, so this one check fails both for
        // a default that is a listed object and for one shared with an earlier profile.
        EXPECT_TRUE(objects.insert(entry.configuration.get()).second) << "profile " << profile;
        // Compares contents, since the addresses have to differ. An index beyond the list makes at
        // throw instead of reading past the end.
        EXPECT_TRUE(entry.configuration->isEqual(descriptor.configurations.at(listed[profile]).get()))
                << "profile " << profile;
    }
}

// A depth descriptor's three defaults are one listed configuration object.
TEST_F(KV170Early, WhichObjectsTheDefaultsAre)
{
    for (const Position& position : positions) {
        SCOPED_TRACE(position.builder);
        const NodeDescriptor& descriptor = output.node(position.builder);
        const bool smallShape = position.ids.revision == 100 || position.ids.revision == 202;
        if (const auto* depth = dynamic_cast<const Core::DepthNodeDescriptor*>(&descriptor)) {
            // Revision 131 defaults to the third entry of its list, index 2; the other depth
            // descriptors default to the first.
            const std::size_t listed = position.ids.revision == 131 ? 2 : 0;
            // The size is tested after the presence, since && stops at an absent list. Both must
            // hold before the loop dereferences the optional and indexes up to 2.
            ASSERT_TRUE(depth->defaultConfigurations && depth->defaultConfigurations->size() == 3);
            for (std::size_t profile = 0; profile < 3; ++profile) {
                EXPECT_EQ((*depth->defaultConfigurations)[profile].profile,
                          static_cast<Core::Profile>(profile));
                // Address equality for all three profiles, so they share one object. A change made
                // through a default would therefore show in the listed configuration too.
                EXPECT_EQ((*depth->defaultConfigurations)[profile].configuration.get(),
                          depth->configurations->at(listed).get());
            }
        } else if (const auto* color = dynamic_cast<const Core::ColorNodeDescriptor*>(&descriptor)) {
            // Entries 45, 58 and 65 for the KV170V1's three profiles; 5 in the small shape, 27 in the large.
            if (position.ids.productId == 0x8001)
                expectDefaultsOfTheirOwn(*color, {44, 57, 64});
            else if (smallShape)
                expectDefaultsOfTheirOwn(*color, {4, 4, 4});
            else
                expectDefaultsOfTheirOwn(*color, {26, 26, 26});
        } else if (const auto* audio = dynamic_cast<const Core::AudioNodeDescriptor*>(&descriptor)) {
            // All three audio defaults equal the first listed entry in value.
            expectDefaultsOfTheirOwn(*audio, {0, 0, 0});
        }
    }
}

// A lookup and its outcome. The last two fields have defaults so that rows that expect no
// descriptor can end after the empty type.
struct Lookup
{
    const char* what;
    HardwareIDs ids;
    // What is selected: none, or a descriptor of this type, revision and family name.
    std::optional<int32_t> type;
    // The revision of the descriptor found, which can be lower than the one asked for, and is 0
    // for an unsupported one.
    uint32_t revision = 0;
    const char* implType = "";
};

TEST_F(KV170Early, EachCameraFunctionSelectsItsDescriptor)
{
    constexpr int32_t depth = NodeDescriptor::TYPE_DEPTH;
    constexpr int32_t color = NodeDescriptor::TYPE_COLOR;
    constexpr int32_t audio = NodeDescriptor::TYPE_AUDIO;
    constexpr int32_t unsupported = NodeDescriptor::TYPE_UNSUPPORTED;
    // Three outcomes occur. From 2011 on, a revision between two known ones takes the lower, as
    // 2019 gives 2014. Older ones must match exactly: 202 is found, 203 is not. Some unmatched ids
    // at interface 0, such as KV170 colour 2010 or revision 132, still select a descriptor of the
    // unsupported type, which counts as success.
    const Lookup cases[] = {
            {"KV170 depth 2011", kv170(2011, 1), depth, 2011, "KV170"},
            {"KV170 depth 2013", kv170(2013, 1), depth, 2012, "KV170"},
            {"KV170 depth 2014", kv170(2014, 1), depth, 2014, "KV170"},
            {"KV170 depth 2010", kv170(2010, 1), std::nullopt},
            {"KV170 depth 202", kv170(202, 1), depth, 202, "KV170"},
            {"KV170 depth 203", kv170(203, 1), std::nullopt},
            {"KV170 depth 209", kv170(209, 1), std::nullopt},
            {"KV170 depth 210", kv170(210, 1), depth, 210, "KV170"},
            {"KV170 depth 211", kv170(211, 1), std::nullopt},
            {"KV170 depth 299", kv170(299, 1), std::nullopt},
            {"KV170 colour 2013", kv170(2013, 0), color, 2012, "KV170"},
            {"KV170 colour 2010", kv170(2010, 0), unsupported, 0, "KV170"},
            {"KV170 colour 205", kv170(205, 0), unsupported, 0, "KV170"},
            {"KV170 audio 2013", kv170(2013, 3), audio, 2012, "KV170"},
            {"0x05A9:0x0105 depth 100", kv170Rev100(100, 1), depth, 100, "KV170"},
            {"0x05A9:0x0105 colour 100", kv170Rev100(100, 0), color, 100, "KV170"},
            {"0x05A9:0x0105 depth 101", kv170Rev100(101, 1), std::nullopt},
            {"0x05A9:0x0105 depth 99", kv170Rev100(99, 1), std::nullopt},
            {"0x05A9:0x0105 colour 110", kv170Rev100(110, 0), std::nullopt},
            {"VR4410 depth 2013", vr4410(2013, 1), depth, 2012, "VR4410"},
            {"VR4410 depth 2019", vr4410(2019, 1), depth, 2014, "VR4410"},
            {"VR4410 depth 2021", vr4410(2021, 1), depth, 2020, "VR4410"},
            {"VR4410 depth 2011", vr4410(2011, 1), std::nullopt},
            {"VR4410 colour 2021", vr4410(2021, 0), color, 2020, "VR4410"},
            {"VR4410 colour 2011", vr4410(2011, 0), unsupported, 0, "KV170"},
            {"VR4410 audio 2013", vr4410(2013, 3), audio, 2012, "VR4410"},
            {"KV170V1 depth 131", kv170(131, 0), depth, 131, "KV170V1"},
            {"KV170V1 depth 132", kv170(132, 0), unsupported, 0, "KV170"},
            {"KV170V1 colour 102", kv170V1Av(102, 0), color, 102, "KV170V1"},
            {"KV170V1 audio 102", kv170V1Av(102, 2), audio, 102, "KV170V1"},
            {"KV170V1 colour 103", kv170V1Av(103, 0), std::nullopt},
            {"KV170V1 audio 103", kv170V1Av(103, 2), std::nullopt},
    };
    // The same store serves all rows, so a lookup must give its result whatever was selected, or
    // not found, before it.
    for (const Lookup& lookup : cases) {
        SCOPED_TRACE(lookup.what);
        // Fatal on a mismatch, since the getters below need a selected descriptor. When both sides
        // are false the row is done and nothing is read from the store.
        ASSERT_EQ(store.selectNodeDescriptor(lookup.ids, Core::PROFILE_STREAMING), lookup.type.has_value());
        if (!lookup.type)
            continue;
        EXPECT_EQ(store.getType(), *lookup.type);
        EXPECT_EQ(store.getNodeHardwareIDs().revision, lookup.revision);
        // The family name comes from the descriptor found, not from the ids asked for: VR4410
        // colour 2011 ends at the unsupported descriptor, which is named KV170.
        EXPECT_EQ(store.getModel2().implType, lookup.implType);
    }
}

} // namespace
} // namespace Kestravion::Test
