// Tests of the descriptor lookups over the test descriptor-store plug-in's tables: exact match, the
// backward-compatible search within a revision group, the unsupported placeholder, device lookups, and keys
// that the plug-in defines twice.
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/plugins/TestDescriptors.h"
#include "support/WarningLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace Kestravion::Core {
namespace {

using namespace Kestravion::Test::Descriptors;
using Kestravion::Test::WarningLog;

// The process logger exists before the store, so that loading the tables logs into it.
class DescriptorLookup : public testing::Test
{
protected:
    // Members are destroyed in reverse order, so the log also outlives the store and can still
    // take warnings while the store is torn down.
    const WarningLog log;
    DescriptorStore store;
};

// This works as a marker only as long as no descriptor type expected in the table has the value 0,
// because the test derives "something is selected" from the type being different from it.
constexpr int32_t none = 0;

struct NodeCase
{
    // Used as the suffix of the generated test name, so it must be unique within the table and
    // consist of characters that GoogleTest accepts there.
    std::string name;
    HardwareIDs camera;
    // none when nothing is selected.
    int32_t type;
    // Revision of the chosen table entry, which may be lower than the camera's; it is not read
    // when type is none.
    uint32_t revision;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case name in failure
// messages in place of a dump of the bytes.
void PrintTo(const NodeCase& c, std::ostream* stream)
{
    *stream << c.name;
}

class NodeLookup : public DescriptorLookup, public testing::WithParamInterface<NodeCase>
{};

TEST_P(NodeLookup, SelectsTheDescriptorOfTheRules)
{
    const NodeCase& c = GetParam();
    const bool selected = store.selectNodeDescriptor(c.camera, PROFILE_STREAMING);
    // A fatal check, because the code below reads the selected descriptor and would be meaningless
    // if the outcome were already wrong.
    ASSERT_EQ(selected, c.type != none);
    if (!selected) {
        EXPECT_EQ(store.getNodeDescriptor(), nullptr);
        return;
    }
    ASSERT_NE(store.getNodeDescriptor(), nullptr);
    EXPECT_EQ(store.getType(), c.type);
    // Product and interface must be the camera's own; only the revision may differ from what was
    // asked for.
    EXPECT_EQ(store.getNodeHardwareIDs(),
              (HardwareIDs{vendor, c.camera.productId, c.revision, c.camera.interface}));
}

constexpr int32_t depth = NodeDescriptor::TYPE_DEPTH;
constexpr int32_t placeholder = NodeDescriptor::TYPE_UNSUPPORTED;

// An exact revision wins. Otherwise the highest earlier one in the same group serves: 2107 gets
// 2101, as 2108 is later. 2014 has only the later 2022 in its group, so it falls back to the
// placeholder, as does 2250, whose group is empty. With groups of a thousand, 1500 reaches 1005;
// with groups of a hundred it does not. An entry that is not backward compatible is passed over
// for other revisions, so 2105 skips 2101 and gets 2100.
INSTANTIATE_TEST_SUITE_P(
        Rules, NodeLookup,
        testing::Values(
                NodeCase{"ExactRevision", {vendor, revisionSeriesProduct, 2101, 0}, depth, 2101},
                NodeCase{"ExactLastRevision", {vendor, revisionSeriesProduct, 2108, 0}, depth, 2108},
                NodeCase{"HighestEarlierRevisionOfTheGroup",
                         {vendor, revisionSeriesProduct, 2107, 0},
                         depth,
                         2101},
                NodeCase{"LastRevisionOfAGroup", {vendor, revisionSeriesProduct, 2099, 0}, depth, 2022},
                NodeCase{"BeforeTheFirstDescriptorOfTheGroup",
                         {vendor, revisionSeriesProduct, 2014, 0},
                         placeholder,
                         0},
                NodeCase{"GroupWithoutDescriptors", {vendor, revisionSeriesProduct, 2250, 0}, placeholder, 0},
                NodeCase{"PlaceholderOfAnotherInterface", {vendor, revisionSeriesProduct, 2101, 1}, none, 0},
                NodeCase{"DescriptorLaterThanTheCamera", {vendor, laterOnlyProduct, 2050, 0}, none, 0},
                NodeCase{"NotBackwardCompatibleIsSkipped",
                         {vendor, notBackwardCompatibleProduct, 2105, 0},
                         depth,
                         2100},
                NodeCase{"NotBackwardCompatibleStillMatchesExactly",
                         {vendor, notBackwardCompatibleProduct, 2101, 0},
                         depth,
                         2101},
                NodeCase{"GranularityThousand", {vendor, granularityProduct, 1500, 0}, depth, 1005},
                NodeCase{"GranularityHundred", {vendor, granularityProduct, 1500, 1}, none, 0},
                NodeCase{"PlaceholderIsNoExactMatch", {vendor, placeholderProduct, 7, 0}, placeholder, 7},
                NodeCase{"PlaceholderWhateverTheRevision",
                         {vendor, placeholderProduct, 70000, 0},
                         placeholder,
                         7},
                NodeCase{"PlaceholderNeverOnAnotherInterface", {vendor, placeholderProduct, 7, 1}, none, 0},
                NodeCase{"ZeroGranularityExact", {vendor, zeroGranularityProduct, 300, 0}, depth, 300},
                NodeCase{"ZeroGranularityServesNoOtherRevision",
                         {vendor, zeroGranularityProduct, 301, 0},
                         none,
                         0},
                NodeCase{"UnknownProduct", {vendor, unknownProduct, 1, 0}, none, 0},
                NodeCase{"UnknownVendor", {0x1234, revisionSeriesProduct, 2101, 0}, none, 0}),
        [](const testing::TestParamInfo<NodeCase>& info) { return info.param.name; });

struct DeviceCase
{
    std::string name;
    DeviceHardwareIDs camera;
    // When false, revision is only a filler and the test checks for a null descriptor instead.
    bool found;
    uint32_t revision;
};

void PrintTo(const DeviceCase& c, std::ostream* stream)
{
    *stream << c.name;
}

class DeviceLookup : public DescriptorLookup, public testing::WithParamInterface<DeviceCase>
{};

// Device keys have no interface number, so vendor, product and revision decide alone.
TEST_P(DeviceLookup, SelectsTheDescriptorOfTheRules)
{
    const DeviceCase& c = GetParam();
    ASSERT_EQ(store.selectDeviceDescriptor(c.camera), c.found);
    if (!c.found) {
        EXPECT_EQ(store.getDeviceDescriptor(), nullptr);
        return;
    }
    ASSERT_NE(store.getDeviceDescriptor(), nullptr);
    EXPECT_EQ(store.getDeviceDescriptor()->hardwareIDs,
              (DeviceHardwareIDs{vendor, c.camera.productId, c.revision}));
}

// The same group rule applies as for nodes, 1999 reaching 1005 in a group of a thousand, but there
// is no placeholder to fall back on: 2099, which precedes the first device entry of its group or
// has none, simply finds nothing.
INSTANTIATE_TEST_SUITE_P(
        Rules, DeviceLookup,
        testing::Values(DeviceCase{"Exact", {vendor, revisionSeriesProduct, 2101}, true, 2101},
                        DeviceCase{"HighestEarlierRevisionOfTheGroup",
                                   {vendor, revisionSeriesProduct, 2107},
                                   true,
                                   2101},
                        DeviceCase{"BeforeTheGroup", {vendor, revisionSeriesProduct, 2099}, false, 0},
                        DeviceCase{
                                "NotBackwardCompatible", {vendor, notBackwardCompatibleProduct, 6}, false, 0},
                        DeviceCase{"GranularityThousand", {vendor, granularityProduct, 1999}, true, 1005},
                        DeviceCase{"UnknownProduct", {vendor, unknownProduct, 5}, false, 0}),
        [](const testing::TestParamInfo<DeviceCase>& info) { return info.param.name; });

TEST_F(DescriptorLookup, SelectionKeepsACopyAndSetsTheProfile)
{
    const HardwareIDs camera{vendor, revisionSeriesProduct, 2107, 0};
    // The search returns a pointer to the table's entry without selecting it, which gives the test
    // an address to compare the selection with.
    const NodeDescriptor* entry = store.findBackwardCompatibleDescriptor(camera);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->hardwareIDs.revision, 2101U);

    ASSERT_TRUE(store.selectNodeDescriptor(camera, PROFILE_STREAMING));
    // A different address with equal IDs shows that the selection is a copy. The copy carries the
    // entry's revision 2101, not the camera's 2107.
    EXPECT_NE(store.getNodeDescriptor(), entry);
    EXPECT_EQ(store.getNodeDescriptor()->hardwareIDs, entry->hardwareIDs);
    EXPECT_EQ(store.getProfile(), PROFILE_STREAMING);
}

TEST_F(DescriptorLookup, FailedSelectionsDropTheCopiesAndKeepTheProfile)
{
    // Both selections succeed first, so the null pointers checked later come from the failed calls
    // and not from a store that never had a selection.
    ASSERT_TRUE(store.selectNodeDescriptor(fullDepth, PROFILE_STREAMING));
    ASSERT_TRUE(store.selectDeviceDescriptor({vendor, revisionSeriesProduct, 2100}));

    EXPECT_FALSE(store.selectNodeDescriptor({vendor, unknownProduct, 1, 0}, PROFILE_DISCOVERY));
    EXPECT_FALSE(store.selectDeviceDescriptor({vendor, unknownProduct, 1}));
    EXPECT_EQ(store.getNodeDescriptor(), nullptr);
    EXPECT_EQ(store.getDeviceDescriptor(), nullptr);
    // The failed call asked for PROFILE_DISCOVERY, so finding the streaming profile here shows
    // that the profile changes only when a node descriptor is found.
    EXPECT_EQ(store.getProfile(), PROFILE_STREAMING);
    EXPECT_EQ(store.getDeviceFlags(), 0U);
}

TEST_F(DescriptorLookup, SearchesReturnNothingForUnknownFunctions)
{
    EXPECT_EQ(store.findBackwardCompatibleDescriptor(HardwareIDs{vendor, unknownProduct, 1, 0}), nullptr);
    EXPECT_EQ(store.findBackwardCompatibleDescriptor(DeviceHardwareIDs{vendor, unknownProduct, 1}), nullptr);
    // This product has a descriptor, yet no placeholder, and the placeholder search does not
    // settle for an ordinary entry.
    EXPECT_EQ(store.findUnsupportedDescriptor({vendor, laterOnlyProduct, 0, 0}), nullptr);
    // Revision 0 is passed although the placeholder is stored under revision 7, since this search
    // does not look at the revision.
    const NodeDescriptor* found = store.findUnsupportedDescriptor({vendor, placeholderProduct, 0, 0});
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->model, placeholderModel);
}

TEST_F(DescriptorLookup, LaterDefinitionOfAKeyReplacesTheEarlierWithAWarning)
{
    ASSERT_TRUE(store.selectNodeDescriptor({vendor, duplicateProduct, 1, 0}, PROFILE_STREAMING));
    EXPECT_EQ(store.getModel(), 2);
    // The placeholder took the place of the depth descriptor with its key.
    ASSERT_TRUE(store.selectNodeDescriptor({vendor, duplicateProduct, 2, 0}, PROFILE_STREAMING));
    EXPECT_EQ(store.getType(), NodeDescriptor::TYPE_UNSUPPORTED);
    ASSERT_TRUE(store.selectDeviceDescriptor({vendor, duplicateProduct, 5}));
    EXPECT_EQ(store.getDeviceFlags(), 1U);
    EXPECT_EQ(store.getDeviceCapabilities(), 23U);

    // ElementsAre demands exactly these messages in this order, so a stray warning from loading
    // any other table entry would fail the test too. Vendor and product are written in
    // hexadecimal, revision and interface in decimal.
    EXPECT_THAT(log.warnings(),
                testing::ElementsAre(
                        "NodeDescriptor for {0x7e57,0x1007,1,0} is already defined - overwriting it",
                        "NodeDescriptor for {0x7e57,0x1007,2,0} is already defined - overwriting it",
                        "DeviceDescriptor for {0x7e57,0x1007,5} is already defined - overwriting it"));
    EXPECT_TRUE(DescriptorStore::contains(HardwareIDs{vendor, duplicateProduct, 2, 0}));
    EXPECT_TRUE(DescriptorStore::contains(DeviceHardwareIDs{vendor, duplicateProduct, 5}));
}

} // namespace
} // namespace Kestravion::Core
