// Tests of the KV290A descriptors of revisions 1005, 1006 and 1500, read through the host's descriptor store
// and the records: list lengths and prefixes, the positions at which sister lists differ, the frame timing of
// every configuration, the strobe words the lists leave, register values, defaults, float bits, lookups and
// call positions.
#include "plugin-framework/GUID.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/requests/FwUploadRequest.h"
#include "plugin-framework/requests/UVCCommandRequest.h"
#include "plugins/descriptor-store/CallOrder.h"
#include "plugins/descriptor-store/SelectedDepth.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace Kestravion::Core::KV290ATest {
namespace {

using ConfigurationList = std::vector<Utils::SmartPtr<DepthBaseConfiguration>>;
using CommandList = DepthBaseConfiguration::CommandList;

constexpr uint32_t vendor = 0x6D1A;
constexpr uint32_t product = 0x0B91;

HardwareIDs idsOf(uint32_t revision)
{
    return {vendor, product, revision, 0};
}

// A revision's depth descriptor selected by its exact ids.
class SelectedDepth : public TableTest::SelectedDepth
{
public:
    explicit SelectedDepth(uint32_t revision)
        : TableTest::SelectedDepth(idsOf(revision))
    {}
};

const IO::UVCCommandRequest* uvc(const Utils::SmartPtr<IO::xuRequest>& command)
{
    return dynamic_cast<const IO::UVCCommandRequest*>(command.get());
}

bool sameCommand(const Utils::SmartPtr<IO::xuRequest>& a, const Utils::SmartPtr<IO::xuRequest>& b)
{
    const IO::UVCCommandRequest* first = uvc(a);
    const IO::UVCCommandRequest* second = uvc(b);
    if (first && second)
        return first->prefix == second->prefix && first->address == second->address &&
               first->value == second->value;
    const auto* firstUpload = dynamic_cast<const IO::FwUploadRequest*>(a.get());
    const auto* secondUpload = dynamic_cast<const IO::FwUploadRequest*>(b.get());
    return firstUpload && secondUpload && firstUpload->fileName == secondUpload->fileName;
}

// The positions, counted from 1, at which two lists of one length hold different commands.
std::set<std::size_t> differingPositions(const CommandList& a, const CommandList& b)
{
    if (a.size() != b.size())
        throw std::invalid_argument("lists of " + std::to_string(a.size()) + " and " +
                                    std::to_string(b.size()) + " commands");
    std::set<std::size_t> positions;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!sameCommand(a[i], b[i]))
            positions.insert(i + 1);
    }
    return positions;
}

// The value of the last prefix-11 command with this QVGA-D register-map id.
std::optional<uint32_t> lastSensorValue(const CommandList& list, uint32_t id)
{
    std::optional<uint32_t> value;
    for (const auto& command : list) {
        const IO::UVCCommandRequest* request = uvc(command);
        if (request && request->prefix == IO::UVC_PREFIX_SENSOR_FIELD && request->address == id)
            value = request->value;
    }
    return value;
}

struct DescriptorCase
{
    uint32_t revision;
    // The lengths of the configurations' lists, in list order.
    std::vector<std::size_t> lengths;
    std::string firmwareImage;
};

const DescriptorCase descriptorCases[] = {
        {1005, {200, 200, 200, 200, 246, 246, 300, 246, 246}, "kv285_3_1_build5_EP4CE15M8.pse"},
        {1006, {215, 215, 215, 215, 261, 261, 319, 261, 261}, "kv285_3_2_build58_EP4CE15M8.pse"},
        {1500, {200, 200, 200, 200, 246, 246, 300, 246, 246, 246}, "kv285_3_1_build5_EP4CE15M8.pse"},
};

TEST(KV290ATables, ListLengthsAndTheOneUpload)
{
    for (const DescriptorCase& descriptor : descriptorCases) {
        SCOPED_TRACE(descriptor.revision);
        SelectedDepth selected(descriptor.revision);
        DescriptorStore& store = selected.store();
        EXPECT_EQ(store.getPreCommonSettings(), nullptr);
        ASSERT_TRUE(store.getPostCommonSettings() && store.getStopCommonSettings());
        EXPECT_EQ(store.getPostCommonSettings()->size(), 1U);
        EXPECT_EQ(store.getStopCommonSettings()->size(), 14U);
        ASSERT_EQ(selected.configurations().size(), descriptor.lengths.size());
        for (std::size_t i = 0; i < descriptor.lengths.size(); ++i) {
            const CommandList& list = selected.configurations()[i]->getCommands();
            SCOPED_TRACE(selected.configurations()[i]->getName());
            ASSERT_EQ(list.size(), descriptor.lengths[i]);
            // The ninth command uploads the FPGA image; every other one is a UVC command.
            for (std::size_t position = 0; position < list.size(); ++position) {
                const auto* upload = dynamic_cast<const IO::FwUploadRequest*>(list[position].get());
                EXPECT_EQ(upload != nullptr, position == 8) << position + 1;
                if (upload) {
                    EXPECT_EQ(upload->fileName, descriptor.firmwareImage);
                }
            }
        }
    }
}

TEST(KV290ATables, ShortRangeReferenceListsByPrefix)
{
    const struct
    {
        uint32_t revision;
        std::map<int, std::size_t> prefixes;
    } cases[] = {
            {1005, {{1, 24}, {4, 5}, {5, 4}, {8, 3}, {9, 9}, {10, 6}, {11, 147}, {12, 1}}},
            {1006, {{1, 32}, {4, 8}, {5, 4}, {8, 3}, {9, 9}, {10, 6}, {11, 151}, {12, 1}}},
            {1500, {{1, 24}, {4, 5}, {5, 4}, {8, 3}, {9, 9}, {10, 6}, {11, 147}, {12, 1}}},
    };
    for (const auto& [revision, prefixes] : cases) {
        SCOPED_TRACE(revision);
        const SelectedDepth selected(revision);
        std::map<int, std::size_t> counted;
        for (const auto& command : selected.commands(0x301)) {
            if (const IO::UVCCommandRequest* request = uvc(command))
                ++counted[request->prefix];
        }
        EXPECT_EQ(counted, prefixes);
    }
}

struct Difference
{
    uint32_t revision;
    uint16_t configuration;
    uint16_t reference;
    std::set<std::size_t> positions;
};

TEST(KV290ATables, SisterListsDifferAtTheNamedPositionsOnly)
{
    const std::set<std::size_t> thirty1006 = {39, 64, 95, 99, 100, 101, 104, 105, 113};
    const std::set<std::size_t> robust1500 = {36, 65, 70, 139, 143, 144, 145, 146, 147, 153};
    const Difference cases[] = {
            {1005, 0x302, 0x301, {36, 61, 92, 96, 97, 98, 99, 100, 106}},
            {1005, 0x303, 0x301, {14, 36, 56, 61, 92, 96, 97, 98, 99, 100, 106}},
            {1005, 0x304, 0x301, {56}},
            {1005, 0x421, 0x420, {36, 65, 70, 139, 143, 144, 145, 146, 147, 153}},
            {1005, 0x423, 0x421, {}},
            {1005, 0x424, 0x420, {}},
            {1006, 0x302, 0x301, thirty1006},
            {1006, 0x303, 0x302, {17, 59}},
            {1006, 0x304, 0x301, {59}},
            {1006, 0x423, 0x420, {39, 68, 73, 142, 146, 147, 148, 151, 152, 160}},
            {1006, 0x421, 0x423, {}},
            {1006, 0x424, 0x420, {}},
            // As indices from 0: 35, 64, 69, 138, 142 to 146 and 152, and 169 for 0425.
            {1500, 0x421, 0x420, robust1500},
            {1500, 0x423, 0x421, {}},
            {1500, 0x424, 0x420, {}},
            {1500, 0x425, 0x420, {36, 65, 70, 139, 143, 144, 145, 146, 147, 153, 170}},
    };
    for (const Difference& difference : cases) {
        SCOPED_TRACE(::testing::Message()
                     << difference.revision << " " << std::hex << difference.configuration);
        const SelectedDepth selected(difference.revision);
        EXPECT_EQ(differingPositions(selected.commands(difference.configuration),
                                     selected.commands(difference.reference)),
                  difference.positions);
    }
    std::set<std::size_t> thirteen = thirty1006;
    thirteen.insert({17, 59});
    const SelectedDepth revision1006(1006);
    EXPECT_EQ(differingPositions(revision1006.commands(0x303), revision1006.commands(0x301)), thirteen);
}

// The auto-switch lists are their 0420 list with runs inserted (and, in 1005 and 1500, values changed).
TEST(KV290ATables, AutoSwitchListsAroundTheirReference)
{
    const SelectedDepth revision1006(1006);
    CommandList stripped;
    const CommandList& autoSwitch = revision1006.commands(0x422);
    for (std::size_t position = 1; position <= autoSwitch.size(); ++position) {
        if ((position < 177 || position > 232) && position != 234 && position != 235)
            stripped.push_back(autoSwitch[position - 1]);
    }
    EXPECT_TRUE(differingPositions(stripped, revision1006.commands(0x420)).empty());

    for (const uint32_t revision : {1005U, 1500U}) {
        SCOPED_TRACE(revision);
        const SelectedDepth selected(revision);
        const CommandList& list = selected.commands(0x422);
        ASSERT_EQ(list.size(), 300U);
        const CommandList head(list.begin(), list.begin() + 164);
        const CommandList& reference = selected.commands(0x420);
        EXPECT_EQ(differingPositions(head, CommandList(reference.begin(), reference.begin() + 164)),
                  (std::set<std::size_t>{138, 139, 142, 143, 144, 145, 146, 147, 153}));
        // 0420's positions 171 to 245 stand 54 later; its last command writes 3 where 0422 writes 1.
        for (std::size_t position = 171; position <= 245; ++position)
            EXPECT_TRUE(sameCommand(list[position + 53], reference[position - 1])) << position;
        ASSERT_NE(uvc(list.back()), nullptr);
        EXPECT_EQ(uvc(list.back())->value, 1U);
    }
}

// PIX_CNT_MAX x QUAD_CNT_MAX x UFRAME_CNT_MAX x frame rate x accumulation: 48,000,000, or 47,992,320 in the
// lists whose pixel count is 99984.
TEST(KV290ATables, EveryConfigurationTimesFortyEightMillion)
{
    for (const DescriptorCase& descriptor : descriptorCases) {
        SCOPED_TRACE(descriptor.revision);
        const SelectedDepth selected(descriptor.revision);
        for (const auto& base : selected.configurations()) {
            SCOPED_TRACE(base->getName());
            const auto* configuration = dynamic_cast<const DepthConfiguration*>(base.get());
            ASSERT_NE(configuration, nullptr);
            const CommandList& list = configuration->getCommands();
            const std::optional<uint32_t> pixels = lastSensorValue(list, 257);
            const std::optional<uint32_t> quads = lastSensorValue(list, 258);
            const std::optional<uint32_t> microFrames = lastSensorValue(list, 259);
            ASSERT_TRUE(pixels && quads && microFrames);
            const uint64_t product = uint64_t{*pixels} * *quads * *microFrames *
                                     uint64_t(configuration->getFramerate()) *
                                     uint64_t(configuration->getFrameAccumulationCount());
            EXPECT_EQ(product, *pixels == 99984 ? 47992320U : 48000000U);
        }
    }
}

// The words of controller registers 6, 7 and 8 that the prefix-4 and -5 commands leave in the node's cache.
std::map<uint32_t, uint32_t> strobeWords(const CommandList& list, std::size_t count, uint32_t before)
{
    std::map<uint32_t, uint32_t> words = {{6, before}, {7, before}, {8, before}};
    for (std::size_t i = 0; i < count; ++i) {
        const IO::UVCCommandRequest* request = uvc(list.at(i));
        if (request && request->prefix == IO::UVC_PREFIX_SET_STROBE_BITS)
            words[request->address] |= request->value & 0xFFFF;
        else if (request && request->prefix == IO::UVC_PREFIX_RESET_STROBE_BITS)
            words[request->address] &= ~request->value & 0xFFFF;
    }
    return words;
}

TEST(KV290ATables, StrobeWordsDoNotDependOnEarlierStarts)
{
    const struct
    {
        uint32_t revision;
        uint16_t configuration;
        // How many commands have run; 0 for the whole list.
        std::size_t count;
        std::map<uint32_t, uint32_t> words;
    } cases[] = {
            {1005, 0x301, 124, {{6, 0x210A}, {7, 0x20}, {8, 0}}},
            {1005, 0x303, 124, {{6, 0x210A}, {7, 0x20}, {8, 0}}},
            {1005, 0x420, 171, {{6, 0x210A}, {7, 0x60}, {8, 0}}},
            {1005, 0x422, 225, {{6, 0x2002}, {7, 0x5C60}, {8, 0}}},
            {1006, 0x301, 0, {{6, 0x210A}, {7, 0x20}, {8, 0x7}}},
            {1006, 0x420, 0, {{6, 0x210A}, {7, 0x60}, {8, 0x7}}},
            {1500, 0x304, 0, {{6, 0x210A}, {7, 0x20}, {8, 0}}},
            {1500, 0x425, 0, {{6, 0x2102}, {7, 0x60}, {8, 0}}},
            {1500, 0x422, 0, {{6, 0x2002}, {7, 0x5C60}, {8, 0}}},
    };
    for (const auto& [revision, uid, count, words] : cases) {
        SCOPED_TRACE(::testing::Message() << revision << " " << std::hex << uid);
        const SelectedDepth selected(revision);
        const CommandList& list = selected.commands(uid);
        for (const uint32_t before : {0x0000U, 0xFFFFU, 0x1234U})
            EXPECT_EQ(strobeWords(list, count == 0 ? list.size() : count, before), words) << before;
    }
}

TEST(KV290ATables, RegisterValuesOfTheSelectedConfiguration)
{
    const struct
    {
        uint32_t revision;
        uint16_t configuration;
        std::map<uint32_t, std::optional<uint32_t>> values;
    } cases[] = {
            {1005, 0x301, {{0, 2}, {22, 257}, {6, std::nullopt}, {48, 30}}},
            {1005, 0x302, {{0, 4}, {22, 257}, {6, std::nullopt}}},
            {1005, 0x303, {{0, 4}, {22, 257}, {6, std::nullopt}}},
            {1005, 0x304, {{0, 2}, {22, 257}, {6, std::nullopt}}},
            {1005, 0x420, {{0, 2}, {1, 8}, {13, 320}, {22, 4112}, {7, 0}}},
            {1005, 0x421, {{0, 4}, {22, 4112}}},
            {1005, 0x422, {{0, 2}, {6, 8578}, {7, 23904}, {68, 17147}, {85, 4664}, {93, 13}}},
            {1006, 0x301, {{0, 2}, {0x16, 0x101}, {0x87, 0x200}}},
            {1006, 0x420, {{0, 2}, {1, 8}, {0x16, 0x1010}}},
            {1500, 0x425, {{0, 1}, {48, 30}}},
    };
    for (const auto& [revision, uid, values] : cases) {
        SCOPED_TRACE(::testing::Message() << revision << " " << std::hex << uid);
        SelectedDepth selected(revision);
        ASSERT_TRUE(selected.store().selectNodeSpecificSettings({}));
        EXPECT_EQ(selected.valueAt(0), std::nullopt);
        bool found = false;
        for (const auto& configuration : selected.configurations()) {
            if (configuration->getSectionUID() == uid)
                found = selected.store().selectNodeSpecificSettings(configuration);
        }
        ASSERT_TRUE(found);
        for (const auto& [address, value] : values)
            EXPECT_EQ(selected.valueAt(address), value) << "address " << address;
    }
}

TEST(KV290ATables, IdentityAndDefaults)
{
    for (const DescriptorCase& descriptor : descriptorCases) {
        SCOPED_TRACE(descriptor.revision);
        SelectedDepth selected(descriptor.revision);
        const DescriptorStore& store = selected.store();
        EXPECT_EQ(store.getMaxParentLevel(), 0);
        EXPECT_EQ(store.getModel(), 12);
        EXPECT_EQ(store.getModel2().productGUID, parseGUID("6df914fe-8c76-408f-b229-804ba3912879"));
        EXPECT_EQ(store.getModel2().implType, "KV290A");
        EXPECT_EQ(store.getNodeImplGUID(), parseGUID("2166c67a-4152-4c96-9d81-2b832a64a4b5"));
        EXPECT_EQ(store.getAVDeviceImplGUID(), parseGUID("5dccebbe-dc8a-40b4-b130-c4762e1b93a4"));
        EXPECT_EQ(store.getDepthCapabilities(), 0U);
        EXPECT_EQ(store.getDepthFlags(), 0xB0FC0U);
        const ConfidenceThresholdRange range = store.getConfidenceThresholdRange();
        EXPECT_EQ((std::vector{range.minimum, range.maximum, range.step, range.defaultValue}),
                  (std::vector{0, 32767, 1, 50}));
        EXPECT_EQ(store.getROMElement(4).address, 0x133U);
        EXPECT_EQ(store.getROMElement(4).size, 0xFFU);
        EXPECT_THROW(store.getROMElement(5), Kestravion::Plugin::NotSupportedPluginException);
        std::set<uint32_t> sensors;
        for (const auto& sensor : store.getSensorValueArray())
            sensors.insert(sensor.first);
        EXPECT_EQ(sensors, (std::set<uint32_t>{0, 274}));
        // The threshold names sensor 10, which the sensor list lacks.
        const std::vector<OverheatingThreshold> thresholds = store.getOverheatingThresholds();
        ASSERT_EQ(thresholds.size(), 1U);
        EXPECT_EQ(thresholds[0].sensor, 10);
        EXPECT_EQ(thresholds[0].coolDownTemperature, 65.0F);
        EXPECT_EQ(thresholds[0].warningTemperature, 75.0F);
        EXPECT_EQ(thresholds[0].shutdownTemperature, 80.0F);
        EXPECT_EQ(store.getDriftCompensation().sensor, -1);
        EXPECT_TRUE(store.getDefaultColorIntrinsicsArray().empty());
        Utils::SmartPtr<DepthBaseConfiguration> defaultConfiguration;
        try {
            store.getDefaultConfiguration(defaultConfiguration);
            ADD_FAILURE() << "a default configuration";
        } catch (const Kestravion::Plugin::NotSupportedPluginException& failure) {
            EXPECT_EQ(failure.message(), "no default configurations defined");
        }
        // The names are the tables' own, the calibration UIDs name configurations of the same list.
        std::set<uint16_t> sections;
        for (const auto& configuration : selected.configurations()) {
            sections.insert(configuration->getSectionUID());
            EXPECT_EQ(configuration->getName().rfind("ID_0B91_", 0), 0U) << configuration->getName();
        }
        for (const auto& configuration : selected.configurations()) {
            for (const uint16_t uid : configuration->getCalibrationUIDs())
                EXPECT_TRUE(sections.count(uid)) << configuration->getName();
        }
    }
}

// Each decimal of the intrinsics is the single-precision value of the bits the tables give.
TEST(KV290ATables, IntrinsicsFloatBits)
{
    for (const DescriptorCase& descriptor : descriptorCases) {
        SCOPED_TRACE(descriptor.revision);
        SelectedDepth selected(descriptor.revision);
        const std::vector<CameraIntrinsics> intrinsics = selected.store().getDefaultDepthIntrinsicsArray();
        ASSERT_EQ(intrinsics.size(), 3U);
        EXPECT_EQ(intrinsics[0].frameFormat, FRAME_FORMAT_QQVGA);
        EXPECT_EQ(std::bit_cast<uint32_t>(intrinsics[0].parameters.fx), 0x42E086A8U);
        EXPECT_EQ(std::bit_cast<uint32_t>(intrinsics[0].parameters.fy), 0x42E086A8U);
        for (const std::size_t i : {1U, 2U}) {
            SCOPED_TRACE(i);
            const IntrinsicParametersInternal& p = intrinsics[i].parameters;
            EXPECT_EQ(std::bit_cast<uint32_t>(p.fx), 0x43608083U);
            EXPECT_EQ(std::bit_cast<uint32_t>(p.fy), 0x43667E77U);
            EXPECT_EQ(std::bit_cast<uint32_t>(p.k1), 0xBE2E2F7BU);
            EXPECT_EQ(std::bit_cast<uint32_t>(p.k2), 0x3E138583U);
            EXPECT_EQ(std::bit_cast<uint32_t>(p.k3), 0xBD436072U);
        }
        EXPECT_EQ(intrinsics[1].frameFormat, FRAME_FORMAT_QVGA);
        EXPECT_EQ(intrinsics[2].frameFormat, FRAME_FORMAT_HQVGA);
        EXPECT_EQ(intrinsics[2].parameters.cx, 112.0F);
        EXPECT_EQ(intrinsics[2].parameters.cy, 80.0F);
    }
}

// Not backward compatible: each descriptor answers its own revision alone.
TEST(KV290ATables, LookupsAreExact)
{
    DescriptorStore store;
    for (const uint32_t revision : {1005U, 1006U, 1500U}) {
        ASSERT_TRUE(store.selectNodeDescriptor(idsOf(revision), PROFILE_STREAMING)) << revision;
        EXPECT_EQ(store.getNodeHardwareIDs().revision, revision);
    }
    for (const uint32_t revision : {1004U, 1007U, 1099U, 1499U, 1501U, 1599U})
        EXPECT_FALSE(store.selectNodeDescriptor(idsOf(revision), PROFILE_STREAMING)) << revision;
    EXPECT_FALSE(store.selectNodeDescriptor({vendor, product, 1005, 1}, PROFILE_STREAMING));
}

TEST(KV290ATables, CallPositions)
{
    const struct
    {
        std::size_t position;
        const char* builder;
    } cases[] = {
            {115, "createKV290ADepthNodeDescriptorRev1005"},
            {116, "createKV290ADepthNodeDescriptorRev1006"},
            {117, "createKV290ADepthNodeDescriptorRev1500"},
    };
    for (const auto& [position, builder] : cases) {
        EXPECT_EQ(Kestravion::Plugin::callOrder()[position - 1].builder, builder) << position;
        EXPECT_TRUE(Kestravion::Plugin::callOrder()[position - 1].row.has_value()) << position;
    }
}

} // namespace
} // namespace Kestravion::Core::KV290ATest
