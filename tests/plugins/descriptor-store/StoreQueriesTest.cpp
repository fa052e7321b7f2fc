// Tests of the descriptor store plug-in's descriptors through the host's descriptor store: which descriptor
// a camera function selects (exact, placeholder or none), what a placeholder refuses, register values of a
// selected configuration, the StereoLR descriptors' empty ROM map and their configurations.
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/AudioConfiguration.h"
#include "plugin-framework/configurations/ColorConfiguration.h"
#include "plugin-framework/configurations/DepthBaseConfiguration.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/descriptors/NodeDescriptor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Kestravion::Core {
namespace {

struct Lookup
{
    const char* camera;
    HardwareIDs ids;
    // What is selected: none, or a descriptor of this type, revision, model and family name.
    std::optional<int32_t> type;
    uint32_t revision = 0;
    int32_t model = 0;
    const char* implType = "";
};

TEST(StoreLookups, EachCameraFunctionSelectsItsDescriptorOrPlaceholder)
{
    const Lookup cases[] = {
            {"KV150 709", {0x6D1A, 0x0A11, 709, 0}, NodeDescriptor::TYPE_DEPTH, 709, 3, "KV150"},
            {"KV150 708", {0x6D1A, 0x0A11, 708, 0}, NodeDescriptor::TYPE_DEPTH, 708, 3, "KV150"},
            // Not backward compatible: any other revision is the placeholder's.
            {"KV150 710", {0x6D1A, 0x0A11, 710, 0}, NodeDescriptor::TYPE_UNSUPPORTED, 0, 3, "KV150"},
            {"KV150 700", {0x6D1A, 0x0A11, 700, 0}, NodeDescriptor::TYPE_UNSUPPORTED, 0, 3, "KV150"},
            {"KV150 on interface 1", {0x6D1A, 0x0A11, 709, 1}, std::nullopt},
            {"KV140 0", {0x6D1A, 0x0A10, 0, 0}, NodeDescriptor::TYPE_UNSUPPORTED, 0, 3, "KV140"},
            {"KV140 2101", {0x6D1A, 0x0A10, 2101, 0}, NodeDescriptor::TYPE_UNSUPPORTED, 0, 3, "KV140"},
            {"KV170 5", {0x6D1A, 0x0A25, 5, 0}, NodeDescriptor::TYPE_UNSUPPORTED, 0, 2, "KV170"},
            {"VR4410 5", {0x3C7E, 0x4096, 5, 0}, NodeDescriptor::TYPE_UNSUPPORTED, 0, 5, "KV170"},
            {"unprogrammed FX2 board",
             {0x04B4, 0x8613, 0, 0},
             NodeDescriptor::TYPE_UNSUPPORTED,
             0,
             8,
             "KV290"},
            {"StereoLR 101 depth",
             {0x1E4E, 0x0568, 101, 1},
             NodeDescriptor::TYPE_DEPTH,
             101,
             129,
             "StereoLR"},
            {"StereoLR 150 depth", {0x1E4E, 0x0568, 150, 1}, std::nullopt},
    };
    DescriptorStore store;
    for (const Lookup& lookup : cases) {
        SCOPED_TRACE(lookup.camera);
        ASSERT_EQ(store.selectNodeDescriptor(lookup.ids, PROFILE_STREAMING), lookup.type.has_value());
        if (!lookup.type)
            continue;
        EXPECT_EQ(store.getType(), *lookup.type);
        EXPECT_EQ(store.getNodeHardwareIDs().revision, lookup.revision);
        EXPECT_EQ(store.getModel(), lookup.model);
        EXPECT_EQ(store.getModel2().implType, lookup.implType);
    }
}

// A placeholder holds only the common fields: every question about configurations, intrinsics or command
// lists is refused, never answered from another descriptor.
TEST(StoreLookups, APlaceholderHoldsNoConfigurationsIntrinsicsOrCommands)
{
    const HardwareIDs placeholders[] = {{0x6D1A, 0x0A11, 710, 0},
                                        {0x6D1A, 0x0A10, 0, 0},
                                        {0x6D1A, 0x0A25, 5, 0},
                                        {0x3C7E, 0x4096, 5, 0},
                                        {0x04B4, 0x8613, 0, 0}};
    DescriptorStore store;
    for (const HardwareIDs& ids : placeholders) {
        SCOPED_TRACE(::testing::Message() << std::hex << ids.vendorId << ":" << ids.productId);
        ASSERT_TRUE(store.selectNodeDescriptor(ids, PROFILE_STREAMING));
        ASSERT_EQ(store.getType(), NodeDescriptor::TYPE_UNSUPPORTED);
        std::vector<Utils::SmartPtr<DepthBaseConfiguration>> depth;
        std::vector<Utils::SmartPtr<ColorConfiguration>> color;
        std::vector<Utils::SmartPtr<AudioConfiguration>> audio;
        EXPECT_THROW(store.getConfigurations(&depth), Kestravion::Plugin::PluginException);
        EXPECT_THROW(store.getConfigurations(&color), Kestravion::Plugin::PluginException);
        EXPECT_THROW(store.getConfigurations(&audio), Kestravion::Plugin::PluginException);
        EXPECT_TRUE(depth.empty() && color.empty() && audio.empty());
        EXPECT_THROW(store.getDefaultDepthIntrinsicsArray(), Kestravion::Plugin::PluginException);
        EXPECT_THROW(store.getDefaultColorIntrinsicsArray(), Kestravion::Plugin::PluginException);
        EXPECT_THROW(store.getPreCommonSettings(), Kestravion::Plugin::PluginException);
        EXPECT_THROW(store.getStopCommonSettings(), Kestravion::Plugin::PluginException);
    }
}

TEST(StoreLookups, SelectedConfigurationGivesItsRegisterValues)
{
    DescriptorStore store;
    ASSERT_TRUE(store.selectNodeDescriptor({0x6D1A, 0x0A11, 709, 0}, PROFILE_STREAMING));
    std::vector<Utils::SmartPtr<DepthBaseConfiguration>> configurations;
    store.getConfigurations(&configurations);
    ASSERT_EQ(configurations.size(), 8U);
    ASSERT_TRUE(store.selectNodeSpecificSettings(configurations[0]));
    unsigned int value = 0;
    ASSERT_TRUE(store.getValue(1005, value));
    EXPECT_EQ(value, 18070U);
}

TEST(StoreLookups, StereoLRDepthMapsNoROMElement)
{
    DescriptorStore store;
    ASSERT_TRUE(store.selectNodeDescriptor({0x1E4E, 0x0568, 0, 1}, PROFILE_STREAMING));
    for (const unsigned long long id : {0ULL, 2ULL, 3ULL, 4ULL, 5ULL, 6ULL, 10ULL, 11ULL}) {
        try {
            store.getROMElement(id);
            ADD_FAILURE() << "element " << id << " found";
        } catch (const Kestravion::Plugin::NotSupportedPluginException& failure) {
            EXPECT_EQ(failure.message(), "undefined ROMElement id " + std::to_string(id));
        }
    }
}

// Revision 101 lists each rate and compression at 50 Hz, 60 Hz and Disabled: four without the filter.
TEST(StoreLookups, StereoLRConfigurations)
{
    const struct
    {
        HardwareIDs ids;
        std::size_t count;
        std::size_t withoutPowerLineFilter;
    } cases[] = {{{0x1E4E, 0x0568, 0, 0}, 4, 0}, {{0x1E4E, 0x0568, 101, 0}, 12, 4}};
    DescriptorStore store;
    for (const auto& [ids, count, withoutPowerLineFilter] : cases) {
        SCOPED_TRACE(ids.revision);
        ASSERT_TRUE(store.selectNodeDescriptor(ids, PROFILE_STREAMING));
        std::vector<Utils::SmartPtr<ColorConfiguration>> configurations;
        store.getConfigurations(&configurations);
        EXPECT_EQ(configurations.size(), count);
        EXPECT_EQ(static_cast<std::size_t>(std::count_if(configurations.begin(), configurations.end(),
                                                         [](const auto& c) {
                                                             return c->getPowerLineFrequency() ==
                                                                    POWER_LINE_FREQUENCY_DISABLED;
                                                         })),
                  withoutPowerLineFilter);
        if (ids.revision == 0) {
            for (const auto& configuration : configurations)
                EXPECT_EQ(configuration->getPowerLineFrequency(), POWER_LINE_FREQUENCY_50HZ);
        }
    }
    ASSERT_TRUE(store.selectNodeDescriptor({0x1E4E, 0x0568, 0, 1}, PROFILE_STREAMING));
    std::vector<Utils::SmartPtr<DepthBaseConfiguration>> depthConfigurations;
    store.getConfigurations(&depthConfigurations);
    EXPECT_EQ(depthConfigurations.size(), 2U);
}

} // namespace
} // namespace Kestravion::Core
