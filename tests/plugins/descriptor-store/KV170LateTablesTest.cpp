// Tests of the KV170 and VR4410 descriptors of revisions 2015 to 2108 and the KV176 ones, read through the
// host's descriptor store and the records: command counts, register values and words the lists leave, ROM
// elements, limits, float bits, configuration lists, kind words, lookups and call positions.
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/AudioConfiguration.h"
#include "plugin-framework/configurations/ColorConfiguration.h"
#include "plugin-framework/configurations/DepthBaseConfiguration.h"
#include "plugin-framework/descriptors/AudioNodeDescriptor.h"
#include "plugin-framework/descriptors/ColorNodeDescriptor.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/requests/UVCCommandRequest.h"
#include "plugins/descriptor-store/ProfilesOutput.h"
#include "plugins/descriptor-store/SelectedDepth.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Kestravion::Core::KV170LateTest {
namespace {

using Test::ProfilesOutput;
using ConfigurationList = std::vector<Utils::SmartPtr<DepthBaseConfiguration>>;

// Checks fixed descriptor tables against expected numbers along two paths. Most tests hand
// hardware IDs to a DescriptorStore, or to the SelectedDepth helper around one, and read the
// selected descriptor back through getters. The colour, audio and call-position tests look
// builders up by name in ProfilesOutput and callOrder(). The depth tests loop over one shared case
// table, whose body value picks between two sets of expectations. A descriptor must be selected
// before its values are read, and register values also need a configuration selected first.
constexpr uint32_t kv170Vendor = 0x6D1A;
constexpr uint32_t kv170Product = 0x0A25;
constexpr uint32_t vr4410Vendor = 0x3C7E;
constexpr uint32_t vr4410Product = 0x4096;
// Used together with kv170Vendor in the cases below; it has no vendor constant of its own.
constexpr uint32_t kv176Product = 0x0A27;

// Picks which of two sets of expected values a depth descriptor is held to. In the case table the
// revisions 2015 to 2022 use A and those from 2100 on use B, so a new row needs the right body or
// several tests fail at once.
enum class Body
{
    A,
    B,
};

struct DepthCase
{
    // Used by the tests as trace text only; the descriptor itself is found through ids, so a wrong
    // name here misleads a failure message but changes no result.
    const char* builder;
    // Vendor, product, revision and interface in that order; the depth cases use interface 1.
    HardwareIDs ids;
    Body body;
};

// The nine depth descriptors; every list of each is read through the host store.
const DepthCase depthCases[] = {
        {"createKV170DepthNodeDescriptorRev2020", {kv170Vendor, kv170Product, 2020, 1}, Body::A},
        {"createKV170DepthNodeDescriptorRev2015", {kv170Vendor, kv170Product, 2015, 1}, Body::A},
        {"createKV170DepthNodeDescriptorRev2022", {kv170Vendor, kv170Product, 2022, 1}, Body::A},
        {"createVR4410DepthNodeDescriptorRev2022", {vr4410Vendor, vr4410Product, 2022, 1}, Body::A},
        {"createKV170DepthNodeDescriptorRev2100", {kv170Vendor, kv170Product, 2100, 1}, Body::B},
        {"createVR4410DepthNodeDescriptorRev2100", {vr4410Vendor, vr4410Product, 2100, 1}, Body::B},
        {"createKV170DepthNodeDescriptorRev2101", {kv170Vendor, kv170Product, 2101, 1}, Body::B},
        {"createVR4410DepthNodeDescriptorRev2101", {vr4410Vendor, vr4410Product, 2101, 1}, Body::B},
        {"createKV170DepthNodeDescriptorRev2108", {kv170Vendor, kv170Product, 2108, 1}, Body::B},
        {"createVR4410DepthNodeDescriptorRev2108", {vr4410Vendor, vr4410Product, 2108, 1}, Body::B},
        {"createImpKV176DepthNodeDescriptorRev2107", {kv170Vendor, kv176Product, 2107, 1}, Body::B},
};

// Gives the prefix, address and value of a command that the lists hold through its base type. The
// cast is to a reference, so a command of another type throws std::bad_cast and fails the test
// instead of being left out of a count.
const IO::UVCCommandRequest& uvc(const Utils::SmartPtr<IO::xuRequest>& command)
{
    return dynamic_cast<const IO::UVCCommandRequest&>(*command);
}

using TableTest::SelectedDepth;

// Tallies the common lists once and the lists of all eight configurations, then compares sizes,
// total and prefix counts. Body A gives 41 + 8 x 9 + 1 + 3 = 117 commands and body B 35 + 72 + 1 +
// 3 = 111, which are also the sums of the two prefix maps.
TEST(KV170LateTables, CommandCountsByPrefix)
{
    // Body A drives the FPGA reset through the USB bridge (prefixes 0 and 6), body B synchronises (prefix 7).
    const std::map<int, std::size_t> bodyA = {{0, 5}, {1, 89}, {3, 1}, {4, 14}, {5, 7}, {6, 1}};
    // The maps are compared whole, so body B must have no command at all with prefix 0 or 6; an
    // entry with a count of zero would not be equal to a missing one.
    const std::map<int, std::size_t> bodyB = {{1, 89}, {3, 1}, {4, 14}, {5, 6}, {7, 1}};
    for (const DepthCase& depth : depthCases) {
        SCOPED_TRACE(depth.builder);
        SelectedDepth selected(depth.ids);
        DescriptorStore& store = selected.store();
        // Fatal because the three lists are dereferenced right after; a failure ends the test for
        // the remaining descriptors too.
        ASSERT_TRUE(store.getPreCommonSettings() && store.getPostCommonSettings() &&
                    store.getStopCommonSettings());
        // The bodies differ by six commands here, which accounts for the whole difference of the
        // totals: A has five of prefix 0, one of prefix 6 and one more of prefix 5, B one of
        // prefix 7.
        EXPECT_EQ(store.getPreCommonSettings()->size(), depth.body == Body::A ? 41U : 35U);
        EXPECT_EQ(store.getPostCommonSettings()->size(), 1U);
        EXPECT_EQ(store.getStopCommonSettings()->size(), 3U);
        ASSERT_EQ(selected.configurations().size(), 8U);

        std::map<int, std::size_t> prefixes;
        std::size_t total = 0;
        // Captures by reference, so the calls below add up in the same map and total.
        const auto count = [&](const DepthBaseConfiguration::CommandList& list) {
            for (const auto& command : list) {
                ++prefixes[uvc(command).prefix];
                ++total;
            }
        };
        count(*store.getPreCommonSettings());
        for (const auto& configuration : selected.configurations()) {
            EXPECT_EQ(configuration->getCommands().size(), 9U) << configuration->getName();
            count(configuration->getCommands());
        }
        count(*store.getPostCommonSettings());
        count(*store.getStopCommonSettings());
        EXPECT_EQ(total, depth.body == Body::A ? 117U : 111U);
        EXPECT_EQ(prefixes, depth.body == Body::A ? bodyA : bodyB);
    }
}

// Selects each configuration in turn and reads registers through the store. The expected values
// depend on the frame rate for registers 0x12 and 0x3EE and on the body for 41 and 60; the others
// are the same for every configuration.
TEST(KV170LateTables, RegisterValuesOfEverySelectedConfiguration)
{
    for (const DepthCase& depth : depthCases) {
        SCOPED_TRACE(depth.builder);
        SelectedDepth selected(depth.ids);
        for (const auto& configuration : selected.configurations()) {
            SCOPED_TRACE(configuration->getName());
            // Has to be repeated for each configuration, since the values read below are those of
            // the configuration selected last.
            ASSERT_TRUE(selected.store().selectNodeSpecificSettings(configuration));
            const int rate = configuration->getFramerate();
            EXPECT_EQ(selected.valueAt(28), 5U);
            EXPECT_EQ(selected.valueAt(68), 30U);
            // Written with prefixes 4 and 5 and in the stop list only: no prefix-1 value.
            EXPECT_EQ(selected.valueAt(75), std::nullopt);
            EXPECT_EQ(selected.valueAt(26), std::nullopt);
            EXPECT_EQ(selected.valueAt(0x3ED), 0xC0CU);
            // This and the next check split the rates differently, so together they tell four
            // groups apart: 25 gives 0x4 and 0x3A980, 30 gives 0x4 and 0x270F0, 60 gives 0x2 and
            // 0x270F0, and any other rate 0x2 and 0x3A980.
            EXPECT_EQ(selected.valueAt(0x12), rate == 25 || rate == 30 ? 0x4U : 0x2U);
            EXPECT_EQ(selected.valueAt(0x3EE), rate == 30 || rate == 60 ? 0x270F0U : 0x3A980U);
            EXPECT_EQ(selected.valueAt(41), depth.body == Body::A ? 250U : 240U);
            EXPECT_EQ(selected.valueAt(60), depth.body == Body::A ? 60U : 47U);
        }
        // Repeats two of the checks for one configuration known by name, with addresses and values
        // in decimal: 18 is 0x12, 1005 is 0x3ED and 3084 is 0xC0C. Here the expected values do not
        // depend on what getFramerate() returns.
        ASSERT_TRUE(selected.store().selectNodeSpecificSettings(selected.configurations().at(2)));
        EXPECT_EQ(selected.configurations().at(2)->getName(), "DEFF4FR60CM0S1D0A1");
        EXPECT_EQ(selected.valueAt(18), 2U);
        EXPECT_EQ(selected.valueAt(1005), 3084U);
        // Without a configuration the lists name no modulation frequency.
        ASSERT_TRUE(selected.store().selectNodeSpecificSettings({}));
        // Also shows that the value of the configuration selected just before does not linger in
        // the store.
        EXPECT_EQ(selected.valueAt(1005), std::nullopt);
    }
}

// The words of TOF registers 26 and 27 that the prefix-4 and -5 commands leave, as the chip layer keeps them.
struct StrobeWords
{
    // Keyed by register address. An address not seeded starts at 0 on its first command and then
    // stays in the map, where a comparison of the whole map sees it.
    std::map<uint32_t, uint32_t> words;

    // Applies a list in its order on top of the words already held, so successive calls act like
    // lists sent one after another. Setting ORs bits in and resetting clears them, both within 16
    // bits: 0x1440 reset with 0x0040 becomes 0x1400. Commands with other prefixes leave the words
    // alone.
    void send(const DepthBaseConfiguration::CommandList& list)
    {
        for (const auto& command : list) {
            const IO::UVCCommandRequest& request = uvc(command);
            if (request.prefix == IO::UVC_PREFIX_SET_STROBE_BITS)
                words[request.address] |= request.value & 0xFFFF;
            else if (request.prefix == IO::UVC_PREFIX_RESET_STROBE_BITS)
                words[request.address] &= ~request.value & 0xFFFF;
        }
    }
};

// Sends the pre-common list, the first configuration, the post-common and the stop list in that
// order from three starting contents. Register 26 has to go from 0x0400 to 0x1400, 0x1440 and 0
// each time, whatever it held before.
TEST(KV170LateTables, StrobeWordsDoNotDependOnEarlierStarts)
{
    for (const DepthCase& depth : depthCases) {
        SCOPED_TRACE(depth.builder);
        SelectedDepth selected(depth.ids);
        // The seeds complement each other. 0xFFFF exposes a bit the lists fail to clear, 0x0000
        // exposes a bit they fail to set, and 0x1234 mixes both.
        for (const uint32_t before : {0x0000U, 0xFFFFU, 0x1234U}) {
            SCOPED_TRACE(before);
            // Register 75 is seeded as well although it is checked only at the end, where the stop
            // list must have left it at 0.
            StrobeWords strobes{{{26, before}, {27, before}, {75, before}}};
            strobes.send(*selected.store().getPreCommonSettings());
            EXPECT_EQ(strobes.words[26], 0x0400U);
            EXPECT_EQ(strobes.words[27], 0x4D00U);
            strobes.send(selected.configurations().front()->getCommands());
            EXPECT_EQ(strobes.words[26], 0x1400U);
            strobes.send(*selected.store().getPostCommonSettings());
            EXPECT_EQ(strobes.words[26], 0x1440U);
            strobes.send(*selected.store().getStopCommonSettings());
            // Compares the whole map, so a strobe command to a fourth register in any of the lists
            // sent would fail here even if it left that register at 0.
            EXPECT_EQ(strobes.words, (std::map<uint32_t, uint32_t>{{26, 0}, {27, 0}, {75, 0}}));
        }
    }
}

// Checks ids 0 to 13 including the gaps, then the sensor ids, the overheating thresholds and two
// single limits. An undefined id is reported by an exception and not by an empty element, so both
// outcomes are tested in one loop.
TEST(KV170LateTables, ROMElementsSensorsAndLimits)
{
    // Element id to address and size. Id 1 is left out on purpose: neither body defines it.
    const std::map<unsigned long long, std::pair<uint32_t, uint32_t>> common = {
            {0, {0xF000, 8}},   {2, {0xF100, 160}}, {3, {0xF600, 255}},
            {4, {0xEF4C, 255}}, {5, {0xF700, 12}},  {6, {0xF0A0, 16}}};
    // An element with address 0 and size 0 is still a defined one; the store must return it and
    // not throw.
    const std::map<unsigned long long, std::pair<uint32_t, uint32_t>> onlyA = {{7, {0, 0}}};
    const std::map<unsigned long long, std::pair<uint32_t, uint32_t>> onlyB = {
            {7, {0xF900, 255}}, {8, {0xFA00, 16}}, {9, {0xFA10, 16}}, {12, {0xF800, 2}}};
    for (const DepthCase& depth : depthCases) {
        SCOPED_TRACE(depth.builder);
        SelectedDepth selected(depth.ids);
        const DescriptorStore& store = selected.store();
        std::map<unsigned long long, std::pair<uint32_t, uint32_t>> elements = common;
        // merge() moves nodes out of its source, so it is given a temporary copy and the constant
        // maps stay whole for the next descriptor. It would keep the entry already present for a
        // shared id, but the common ids and the added ones do not overlap.
        elements.merge(std::map(depth.body == Body::A ? onlyA : onlyB));
        // Runs one past the highest defined id, so 13 is checked as missing as well as the gaps 1,
        // 10 and 11.
        for (unsigned long long id = 0; id <= 13; ++id) {
            const auto expected = elements.find(id);
            try {
                const ROMElement element = store.getROMElement(id);
                // Must be fatal and come before the next line, which would otherwise dereference
                // the end iterator for an id that should not exist.
                ASSERT_NE(expected, elements.end()) << "element " << id << " found";
                EXPECT_EQ(std::pair(element.address, element.size), expected->second) << "element " << id;
            } catch (const Kestravion::Plugin::NotSupportedPluginException& failure) {
                // Reached when the store throws, which is right only for an id without an expected
                // entry. An exception of another type is not caught and fails the test.
                EXPECT_EQ(expected, elements.end()) << "element " << id << " missing";
                EXPECT_EQ(failure.message(), "undefined ROMElement id " + std::to_string(id));
            }
        }

        std::set<uint32_t> sensors;
        for (const auto& sensor : store.getSensorValueArray())
            sensors.insert(sensor.first);
        // A set, so the order in which the store lists its sensors does not matter. Sensor 13
        // belongs to body A only.
        EXPECT_EQ(sensors, (depth.body == Body::A ? std::set<uint32_t>{10, 11, 12, 13}
                                                  : std::set<uint32_t>{10, 11, 12}));

        const std::vector<OverheatingThreshold> thresholds = store.getOverheatingThresholds();
        if (depth.body == Body::A) {
            EXPECT_TRUE(thresholds.empty());
        } else {
            // Fatal because the element is indexed next. The three temperatures are whole numbers
            // that a float holds exactly, so plain equality is enough.
            ASSERT_EQ(thresholds.size(), 1U);
            EXPECT_EQ(thresholds[0].sensor, 12);
            EXPECT_EQ(thresholds[0].coolDownTemperature, 52.0F);
            EXPECT_EQ(thresholds[0].warningTemperature, 55.0F);
            EXPECT_EQ(thresholds[0].shutdownTemperature, 65.0F);
        }
        EXPECT_EQ(store.getDriftCompensation().sensor, 12);
        EXPECT_EQ(store.getConfidenceThresholdRange().maximum, 32767);
    }
}

// Each decimal of the tables is the single-precision value nearest to it, bit for bit.
TEST(KV170LateTables, FloatsAreTheNearestSingles)
{
    for (const DepthCase& depth : depthCases) {
        SCOPED_TRACE(depth.builder);
        SelectedDepth selected(depth.ids);
        const DescriptorStore& store = selected.store();
        // Comparing bits fails on a difference in the last place, which an approximate float
        // comparison would let pass. 0x3BDED289 is the pattern of 0.0068F, 0x41C3EFD2 that of
        // 24.4921F and 0x43608083 that of 224.502F.
        EXPECT_EQ(std::bit_cast<uint32_t>(store.getDriftCompensation().coefficient), 0x3BDED289U);
        EXPECT_EQ(std::bit_cast<uint32_t>(store.getDefaultExtrinsics().T1), 0x41C3EFD2U);
        const std::vector<CameraIntrinsics> depthIntrinsics = store.getDefaultDepthIntrinsicsArray();
        ASSERT_EQ(depthIntrinsics.size(), 1U);
        EXPECT_EQ(std::bit_cast<uint32_t>(depthIntrinsics[0].parameters.fx), 0x43608083U);
        const std::vector<CameraIntrinsics> colorIntrinsics = store.getDefaultColorIntrinsicsArray();
        ASSERT_EQ(colorIntrinsics.size(), 7U);
        EXPECT_EQ(colorIntrinsics[2].frameFormat, FRAME_FORMAT_QVGA);
        // The suffix F rounds the literal to the nearest single, so this comparison is as strict
        // as those on bits.
        EXPECT_EQ(colorIntrinsics[2].parameters.fx, 295.426F);
    }
}

// One expected row for a function of a camera; ids.interface decides how the two flag words are
// read.
struct KindWords
{
    HardwareIDs ids;
    int32_t model;
    const char* implType;
    // Colour flags and camera-control flags, or depth capabilities and depth flags; none for audio.
    uint64_t first;
    uint64_t second;
};

TEST(KV170LateTables, IdentityAndKindWords)
{
    const KindWords cases[] = {
            {{kv170Vendor, kv170Product, 2020, 0}, 2, "KV170", 0x6, 0x0},
            {{kv170Vendor, kv170Product, 2020, 1}, 2, "KV170", 0x6, 0x2},
            {{kv170Vendor, kv170Product, 2015, 0}, 2, "KV170", 0x6, 0x0},
            {{kv170Vendor, kv170Product, 2015, 1}, 2, "KV170", 0x16, 0x2},
            {{kv170Vendor, kv170Product, 2022, 1}, 2, "KV170", 0x16, 0x2},
            {{vr4410Vendor, vr4410Product, 2022, 0}, 5, "VR4410", 0x6, 0x0},
            {{vr4410Vendor, vr4410Product, 2022, 1}, 5, "VR4410", 0x16, 0x2},
            {{kv170Vendor, kv170Product, 2100, 0}, 2, "KV170", 0x4, 0xCFF},
            {{vr4410Vendor, vr4410Product, 2100, 1}, 5, "VR4410", 0x16, 0x18A},
            {{vr4410Vendor, vr4410Product, 2101, 0}, 5, "VR4410", 0x4, 0xCFF},
            {{kv170Vendor, kv170Product, 2101, 1}, 2, "KV170", 0x16, 0x18A},
            {{kv170Vendor, kv170Product, 2108, 0}, 2, "KV170", 0x4, 0xFFF},
            {{vr4410Vendor, vr4410Product, 2108, 0}, 5, "VR4410", 0x4, 0xFFF},
            {{vr4410Vendor, vr4410Product, 2108, 1}, 5, "VR4410", 0x16, 0x18A},
            {{kv170Vendor, kv176Product, 2107, 0}, 11, "IMP_KV176", 0x4, 0xCFF},
            {{kv170Vendor, kv176Product, 2107, 1}, 11, "IMP_KV176", 0x16, 0x18A},
            {{kv170Vendor, kv176Product, 2107, 3}, 11, "IMP_KV176", 0, 0},
    };
    // One store serves all rows, so each selection must fully replace the one before, also when
    // the kind of node changes.
    DescriptorStore store;
    for (const KindWords& entry : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << entry.ids.productId << " " << std::dec
                                          << entry.ids.revision << "/" << entry.ids.interface);
        ASSERT_TRUE(store.selectNodeDescriptor(entry.ids, PROFILE_STREAMING));
        // Needed because the store can answer a request with a descriptor of a lower revision,
        // such as 2015 for 2017. Without it the values below could be checked against a neighbour.
        ASSERT_EQ(store.getNodeHardwareIDs().revision, entry.ids.revision);
        EXPECT_EQ(store.getModel(), entry.model);
        EXPECT_EQ(store.getModel2().implType, entry.implType);
        EXPECT_EQ(store.getMaxParentLevel(), 1);
        switch (entry.ids.interface) {
        case 0: {
            ASSERT_EQ(store.getType(), NodeDescriptor::TYPE_COLOR);
            EXPECT_EQ(store.getColorFlags(), entry.first);
            EXPECT_EQ(store.getCameraControlsFlags(), entry.second);
            // The exposure queries are expected to hold only when the word is 0xFFF; it differs
            // from 0xCFF in the bits 0x300. This shortcut fits the three words in the rows, 0,
            // 0xCFF and 0xFFF, and has to be looked at again when a row brings another.
            const bool exposure = entry.second == 0xFFF;
            const bool others = entry.second != 0;
            EXPECT_EQ(store.hasCameraControlsExposure(), exposure);
            EXPECT_EQ(store.hasCameraControlsExposureAuto(), exposure);
            for (const bool offered :
                 {store.hasCameraControlsBrightness(), store.hasCameraControlsContrast(),
                  store.hasCameraControlsSaturation(), store.hasCameraControlsHue(),
                  store.hasCameraControlsGamma(), store.hasCameraControlsPLFreq(),
                  store.hasCameraControlsWhiteBalance(), store.hasCameraControlsSharpness(),
                  store.hasCameraControlsAWB(), store.hasCameraControlsExposureAutoPrio()})
                EXPECT_EQ(offered, others);
            // The defaults are the same for every colour row, even where the flags word is 0 and
            // no control is offered.
            CameraControls controls;
            store.getDefaultCameraControls(controls);
            EXPECT_EQ(controls.powerLineFrequency, 2);
            EXPECT_EQ(controls.exposureAuto, 2);
            break;
        }
        case 1:
            ASSERT_EQ(store.getType(), NodeDescriptor::TYPE_DEPTH);
            EXPECT_EQ(store.getDepthCapabilities(), entry.first);
            EXPECT_EQ(store.getDepthFlags(), entry.second);
            break;
        // Takes the audio row of interface 3, whose two flag words are not compared.
        default:
            EXPECT_EQ(store.getType(), NodeDescriptor::TYPE_AUDIO);
        }
    }
}

TEST(KV170LateTables, ColourAndAudioLists)
{
    const ProfilesOutput output;
    const char* const colorBuilders[] = {
            "createKV170ColorNodeDescriptorRev2020",    "createKV170ColorNodeDescriptorRev2015",
            "createKV170ColorNodeDescriptorRev2022",    "createVR4410ColorNodeDescriptorRev2022",
            "createKV170ColorNodeDescriptorRev2100",    "createVR4410ColorNodeDescriptorRev2100",
            "createKV170ColorNodeDescriptorRev2101",    "createVR4410ColorNodeDescriptorRev2101",
            "createKV170ColorNodeDescriptorRev2108",    "createVR4410ColorNodeDescriptorRev2108",
            "createImpKV176ColorNodeDescriptorRev2107",
    };
    for (const char* builder : colorBuilders) {
        SCOPED_TRACE(builder);
        const auto& color = output.node<ColorNodeDescriptor>(builder);
        // Fatal because positions 26 and 80 are read below.
        ASSERT_EQ(color.configurations.size(), 90U);
        EXPECT_EQ(color.configurations[80]->getName(), "COFF14FR25PLF0COMP1");
        ASSERT_EQ(color.defaultConfigurations.size(), 3U);
        // Collects addresses, not contents. The three defaults must equal configuration 26 but be
        // objects of their own, so the set ends with 1 + 3 = 4 members; two defaults sharing one
        // object would leave 3.
        std::set<const ColorConfiguration*> objects{color.configurations[26].get()};
        for (const auto& entry : color.defaultConfigurations) {
            EXPECT_TRUE(entry.configuration->isEqual(color.configurations[26].get()));
            objects.insert(entry.configuration.get());
        }
        EXPECT_EQ(objects.size(), 4U);
    }

    const struct
    {
        const char* builder;
        std::size_t count;
    } audioCases[] = {
            {"createKV170AudioNodeDescriptorRev2020", 4},     {"createKV170AudioNodeDescriptorRev2015", 4},
            {"createKV170AudioNodeDescriptorRev2022", 4},     {"createVR4410AudioNodeDescriptorRev2022", 4},
            {"createKV170AudioNodeDescriptorRev2100", 12},    {"createVR4410AudioNodeDescriptorRev2100", 12},
            {"createKV170AudioNodeDescriptorRev2101", 12},    {"createVR4410AudioNodeDescriptorRev2101", 12},
            {"createKV170AudioNodeDescriptorRev2108", 12},    {"createVR4410AudioNodeDescriptorRev2108", 12},
            {"createImpKV176AudioNodeDescriptorRev2107", 12},
    };
    // The expected count is 4 for revisions up to 2022 and 12 from 2100 on, while the default is
    // the same by name in all of them.
    for (const auto& [builder, count] : audioCases) {
        SCOPED_TRACE(builder);
        const auto& audio = output.node<AudioNodeDescriptor>(builder);
        EXPECT_EQ(audio.configurations.size(), count);
        ASSERT_EQ(audio.defaultConfigurations.size(), 3U);
        for (const auto& entry : audio.defaultConfigurations)
            EXPECT_EQ(entry.configuration->getName(), "AUCH2BPS16SR44100");
    }
}

struct Lookup
{
    HardwareIDs ids;
    // The revision of the descriptor selected, or none selected.
    std::optional<uint32_t> revision;
};

// Within a camera's range the store gives the highest revision not above the one asked for: 2050
// gets 2022 and 2107 gets 2101. Below the range, from 2200 on and for interface 2 the selection
// fails.
TEST(KV170LateTables, RevisionsServed)
{
    std::vector<Lookup> cases = {
            {{kv170Vendor, kv170Product, 2017, 1}, 2015},
            {{kv170Vendor, kv170Product, 2021, 1}, 2020},
            {{kv170Vendor, kv170Product, 2050, 1}, 2022},
            {{kv170Vendor, kv170Product, 2100, 1}, 2100},
            {{kv170Vendor, kv170Product, 2105, 1}, 2101},
            {{kv170Vendor, kv170Product, 2107, 1}, 2101},
            {{kv170Vendor, kv170Product, 2108, 1}, 2108},
            {{kv170Vendor, kv170Product, 2150, 1}, 2108},
            {{kv170Vendor, kv170Product, 2200, 1}, std::nullopt},
            {{vr4410Vendor, vr4410Product, 2030, 0}, 2022},
            {{vr4410Vendor, vr4410Product, 2103, 3}, 2101},
            {{kv170Vendor, kv170Product, 2101, 2}, std::nullopt},
    };
    // Adds eighteen cases, six per interface: four revisions from 2107 to 2199 that end at 2107,
    // and the two neighbours just outside that select nothing.
    for (const uint32_t interface : {0U, 1U, 3U}) {
        for (const uint32_t revision : {2107U, 2108U, 2150U, 2199U})
            cases.push_back({{kv170Vendor, kv176Product, revision, interface}, 2107});
        for (const uint32_t revision : {2106U, 2200U})
            cases.push_back({{kv170Vendor, kv176Product, revision, interface}, std::nullopt});
    }
    DescriptorStore store;
    for (const Lookup& lookup : cases) {
        SCOPED_TRACE(::testing::Message()
                     << std::hex << lookup.ids.vendorId << ":" << lookup.ids.productId << std::dec << " "
                     << lookup.ids.revision << "/" << lookup.ids.interface);
        ASSERT_EQ(store.selectNodeDescriptor(lookup.ids, PROFILE_STREAMING), lookup.revision.has_value());
        // The hardware IDs are compared only after a selection that was meant to succeed.
        if (lookup.revision) {
            EXPECT_EQ(store.getNodeHardwareIDs().revision, *lookup.revision);
        }
    }
    // The VR4410 audio function of revision 2103 gets body B's twelve configurations.
    ASSERT_TRUE(store.selectNodeDescriptor({vr4410Vendor, vr4410Product, 2103, 3}, PROFILE_STREAMING));
    std::vector<Utils::SmartPtr<AudioConfiguration>> audio;
    store.getConfigurations(&audio);
    EXPECT_EQ(audio.size(), 12U);
}

// Positions count from 1 while callOrder() is indexed from 0, hence the subtraction of 1
// throughout. Some positions are checked by name, then the whole run for being unbroken.
TEST(KV170LateTables, CallPositions)
{
    const struct
    {
        std::size_t position;
        const char* builder;
    } cases[] = {
            {32, "createKV170ColorNodeDescriptorRev2020"},
            {33, "createKV170DepthNodeDescriptorRev2020"},
            {35, "createKV170ColorNodeDescriptorRev2015"},
            {49, "createVR4410AudioNodeDescriptorRev2100"},
            {50, "createKV170ColorNodeDescriptorRev2101"},
            {55, "createVR4410AudioNodeDescriptorRev2101"},
            {56, "createKV170ColorNodeDescriptorRev2108"},
            {62, "createImpKV176ColorNodeDescriptorRev2107"},
            {64, "createImpKV176AudioNodeDescriptorRev2107"},
    };
    for (const auto& [position, builder] : cases)
        EXPECT_EQ(Kestravion::Plugin::callOrder()[position - 1].builder, builder) << position;
    // Every position of the run has its row, and the store's list holds them one after another.
    const ProfilesOutput output;
    // Index 31 is position 32, the start of the run.
    const std::size_t first = ProfilesOutput::indexOf(Kestravion::Plugin::callOrder()[31].builder);
    for (std::size_t position = 32; position <= 64; ++position) {
        SCOPED_TRACE(position);
        ASSERT_TRUE(Kestravion::Plugin::callOrder()[position - 1].row.has_value());
        // Position 40, for example, must have index first + 8, and the last, 64, first + 32. An
        // entry put into the middle of the run would shift all after it.
        EXPECT_EQ(ProfilesOutput::indexOf(Kestravion::Plugin::callOrder()[position - 1].builder),
                  first + position - 32);
    }
    EXPECT_EQ(output.node(Kestravion::Plugin::callOrder()[63].builder).hardwareIDs.productId, kv176Product);
}

} // namespace
} // namespace Kestravion::Core::KV170LateTest
