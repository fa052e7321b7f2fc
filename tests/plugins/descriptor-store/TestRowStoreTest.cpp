// Tests of the test descriptor store through the host's descriptor store: every field its rows give reaches
// the records the generic builders make, the command kinds and corrections the product's KV150 and StereoLR
// rows do not use included, and the common colour and audio lists hold the entries their families list.
#include "plugin-framework/configurations/AudioConfiguration.h"
#include "plugin-framework/configurations/ColorConfiguration.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/requests/FwUploadRequest.h"
#include "plugin-framework/requests/UVCCommandRequest.h"
#include "plugin-framework/requests/setI2CRegisterRequest.h"
#include "plugins/descriptor-store/plugins/test-rows/every-kind.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kestravion::Core {
namespace {

namespace Rows = Test::TestRows::EveryKind;
using testing::ElementsAre;

// A later revision of the rows' revision group, served by the backward-compatible rows.
HardwareIDs testIds(uint32_t interface)
{
    // With a granularity of 100, 2150 and the rows' 2100 fall in the same group (21), and 2150 is
    // not the lower of the two. The interface then picks the row: 1 is depth, 0 colour and 3
    // audio.
    return {Rows::vendor, Rows::product, 2150, interface};
}

TEST(TestRows, DepthRowReachesEveryField)
{
    DescriptorStore store;
    ASSERT_TRUE(store.selectNodeDescriptor(testIds(1), PROFILE_STREAMING));
    // These values are copied from EveryKind::depth, so a change to that row has to be repeated
    // here.
    EXPECT_EQ(store.getDepthCapabilities(), 0x16U);
    EXPECT_EQ(store.getDepthFlags(), 0x1C8U);
    EXPECT_EQ(store.getConfidenceThresholdRange().maximum, 65535);
    // The argument is the element's id, not its position: the row lists just two elements, with
    // ids 2 and 4, and id 4 is the one at 0x3200.
    EXPECT_EQ(store.getROMElement(4).address, 0x3200U);
    EXPECT_EQ(store.getSensorValueArray().size(), 2U);
    EXPECT_EQ(store.getDriftCompensation().sensor, 12);
    EXPECT_FLOAT_EQ(store.getDriftCompensation().coefficient, 0.0068F);
    // The size is asserted before element 0 is read, so an empty list ends the test here instead
    // of being indexed.
    ASSERT_EQ(store.getOverheatingThresholds().size(), 1U);
    EXPECT_FLOAT_EQ(store.getOverheatingThresholds()[0].shutdownTemperature, 65.0F);
    EXPECT_EQ(store.getDefaultDepthIntrinsicsArray().size(), 1U);
    // The row names its colour intrinsics explicitly as emptyRows, and that has to arrive as an
    // empty array.
    EXPECT_TRUE(store.getDefaultColorIntrinsicsArray().empty());
    // The row gives ExtrinsicParametersInternal{} with no numbers, so this 1 is the type's own
    // default and not a figure from the row.
    EXPECT_FLOAT_EQ(store.getDefaultExtrinsics().R22, 1.0F);
    // The row leaves out its post-common list, which shows as a null pointer rather than an empty
    // list; the stop list, which it does give, is checked for null before its size is read.
    EXPECT_EQ(store.getPostCommonSettings(), nullptr);
    ASSERT_NE(store.getStopCommonSettings(), nullptr);
    EXPECT_EQ(store.getStopCommonSettings()->size(), 1U);

    // The fields below are read from the depth record itself. The cast is to a reference, so a
    // record of another type throws std::bad_cast and fails the test.
    const auto& depth = dynamic_cast<const DepthNodeDescriptor&>(*store.getNodeDescriptor());
    EXPECT_EQ(depth.imuLedCount, 3U);
    EXPECT_EQ(depth.firmwareFileName, "kv285_3_0_build79_EP4CE15M8.pse");
    EXPECT_FLOAT_EQ(depth.processingFactor, 1.5e-05F);
    ASSERT_EQ(depth.processingPoints.size(), 2U);
    EXPECT_FLOAT_EQ(depth.processingPoints[1][0], -0.0135F);

    // Commands of every kind, in row order.
    const DescriptorStore::CommandList& pre = *store.getPreCommonSettings();
    // The positions used below depend on this count and on the row's order: UVC, I2C, firmware
    // upload, UVC.
    ASSERT_EQ(pre.size(), 4U);
    // The row writes this as i2c(39, 0x10, 0x1234, 1, 2), that is slave, register, value, address
    // length and value length. Five different numbers make two swapped arguments show up.
    const auto& i2c = dynamic_cast<const IO::setI2CRegisterRequest&>(*pre[1]);
    EXPECT_EQ(i2c.type, IO::XU_REQUEST_SET_I2C_REGISTER);
    EXPECT_EQ(i2c.slaveAddress, 39U);
    EXPECT_EQ(i2c.registerAddress, 0x10U);
    EXPECT_EQ(i2c.value, 0x1234U);
    EXPECT_EQ(i2c.addressLength, 1U);
    EXPECT_EQ(i2c.valueLength, 2U);
    EXPECT_EQ(dynamic_cast<const IO::FwUploadRequest&>(*pre[2]).fileName, "kv285_3_0_build79_EP4CE15M8.pse");
    EXPECT_EQ(dynamic_cast<const IO::UVCCommandRequest&>(*pre[3]).address, 1005U);
}

TEST(TestRows, DepthConfigurationsKeepEverySetting)
{
    DescriptorStore store;
    ASSERT_TRUE(store.selectNodeDescriptor(testIds(1), PROFILE_STREAMING));
    std::vector<Utils::SmartPtr<DepthBaseConfiguration>> configurations;
    store.getConfigurations(&configurations);
    // Index 0 is the long range row and index 1 the dealiased one, in the order of the table; the
    // rest of the test relies on both positions.
    ASSERT_EQ(configurations.size(), 2U);

    // Set after the setters that rename the configuration, the table's name stays.
    const auto& dealiased = dynamic_cast<const DepthConfiguration&>(*configurations[1]);
    EXPECT_EQ(dealiased.getName(), "ID_7E5D_0202_DEALIASED");
    EXPECT_TRUE(dealiased.getDealiasing());
    EXPECT_TRUE(dealiased.getAutoswitch());
    EXPECT_EQ(dealiased.getFrameAccumulationCount(), 2);
    EXPECT_FLOAT_EQ(dealiased.getModulationFrequency1(), 80.0F);
    EXPECT_FLOAT_EQ(dealiased.getModulationFrequency2(), 16.0F);
    EXPECT_EQ(dealiased.getFourCC(), createFourCC(FOURCC_D8IQ));
    EXPECT_EQ(dealiased.getPhaseDelayOffset(), 12);
    // ElementsAre also checks the order, so 0x0202 must stay ahead of 0x0203.
    EXPECT_THAT(dealiased.getCalibrationUIDs(), ElementsAre(0x0202, 0x0203));
    EXPECT_EQ(dealiased.getLensType(), ROM::LENS_TYPE_NEWMAX_KV_8365A);
    EXPECT_EQ(dealiased.getSensorType(), ROM::SENSOR_TYPE_OPT8241);
    EXPECT_EQ(dealiased.getIlluminationType(), ROM::ILLUMINATION_TYPE_RUNA_59X45);
    EXPECT_EQ(dealiased.getCommands().size(), 2U);

    ROM::Configuration calibration;
    // 0x0101 is the long range row's section UID and its one calibration UID. That row alone
    // carries a correction, so its coefficients can be followed from the table into the
    // calibration.
    ASSERT_TRUE(store.getCalibration(0x0101, calibration));
    EXPECT_EQ(calibration.m_cyclicErrorCorrection1.algorithm, ROM::CYCLIC_ERROR_C2S2C4S4);
    EXPECT_THAT(calibration.m_cyclicErrorCorrection1.coefficients, ElementsAre(0.25F, -0.5F, 1.0F, 2.0F));
    // The row gives just the first cyclic correction; those it leaves out must read as no
    // algorithm and no coefficients.
    EXPECT_EQ(calibration.m_gradientDistortionCorrection1.algorithm, ROM::GRADIENT_DISTORTION_NONE);
    EXPECT_TRUE(calibration.m_cyclicErrorCorrection2.coefficients.empty());

    Utils::SmartPtr<DepthBaseConfiguration> defaultConfiguration;
    store.getDefaultConfiguration(defaultConfiguration);
    ASSERT_TRUE(defaultConfiguration);
    // The default is marked on the second row, so returning the first configuration would not
    // pass.
    EXPECT_EQ(defaultConfiguration->getName(), "ID_7E5D_0202_DEALIASED");

    // The modulation setting: the pre-common list's, then the selected configuration's.
    unsigned int value = 0;
    // This has to be read before a configuration is selected below. The default configuration's
    // own list has no UVC command for 1005, so the value is the pre-common 0x1E1E.
    ASSERT_TRUE(store.getValue(1005, value));
    EXPECT_EQ(value, 0x1E1EU);
    ASSERT_TRUE(store.selectNodeSpecificSettings(configurations[0]));
    ASSERT_TRUE(store.getValue(1005, value));
    // The long range list writes 1005 again, and its 0xC0C now takes precedence over the
    // pre-common 0x1E1E.
    EXPECT_EQ(value, 0xC0CU);
}

// The entries of the families' tables: the 90 colour configurations and the 12 audio ones.
TEST(TestRows, ColorAndAudioRowsWithTheCommonLists)
{
    DescriptorStore store;
    const struct
    {
        Profile profile;
        const char* name;
    } defaults[] = {{PROFILE_DISCOVERY, "COFF4FR30PLF2COMP0"},
                    {PROFILE_RESERVED, "COFF7FR30PLF2COMP1"},
                    {PROFILE_STREAMING, "COFF8FR30PLF2COMP1"}};
    // The default depends on the profile, so each pass selects the colour node again. The names
    // follow the row's three defaults: QVGA at 30 with 60 Hz and YUY2 becomes COFF4FR30PLF2COMP0,
    // for example.
    for (const auto& [profile, name] : defaults) {
        ASSERT_TRUE(store.selectNodeDescriptor(testIds(0), profile));
        Utils::SmartPtr<ColorConfiguration> configuration;
        store.getDefaultConfiguration(configuration);
        ASSERT_TRUE(configuration);
        EXPECT_EQ(configuration->getName(), name);
    }
    std::vector<Utils::SmartPtr<ColorConfiguration>> colors;
    // No new selection is needed: the loop leaves the store on the colour node with the streaming
    // profile.
    store.getConfigurations(&colors);
    ASSERT_EQ(colors.size(), 90U);
    // Entries count from 1. The samples take in both ends of the list and the step from 45 to 46,
    // where the frame rate changes from 30 to 25.
    const std::pair<std::size_t, const char*> colorEntries[] = {
            {1, "COFF1FR30PLF1COMP0"},  {2, "COFF1FR30PLF1COMP1"},   {3, "COFF1FR30PLF2COMP0"},
            {27, "COFF7FR30PLF2COMP0"}, {37, "COFF10FR30PLF1COMP1"}, {45, "COFF8FR30PLF0COMP1"},
            {46, "COFF1FR25PLF1COMP0"}, {90, "COFF8FR25PLF0COMP1"}};
    for (const auto& [entry, name] : colorEntries)
        EXPECT_EQ(colors.at(entry - 1)->getName(), name) << "entry " << entry;

    ASSERT_TRUE(store.selectNodeDescriptor(testIds(3), PROFILE_STREAMING));
    std::vector<Utils::SmartPtr<AudioConfiguration>> audio;
    store.getConfigurations(&audio);
    ASSERT_EQ(audio.size(), 12U);
    // Entries 6 and 7 straddle the change from two channels to one, where the sample rate starts
    // again at 8000.
    const std::pair<std::size_t, const char*> audioEntries[] = {{1, "AUCH2BPS16SR8000"},
                                                                {5, "AUCH2BPS16SR44100"},
                                                                {6, "AUCH2BPS16SR48000"},
                                                                {7, "AUCH1BPS16SR8000"},
                                                                {12, "AUCH1BPS16SR48000"}};
    for (const auto& [entry, name] : audioEntries)
        EXPECT_EQ(audio.at(entry - 1)->getName(), name) << "entry " << entry;

    // Revision 9 is not the placeholder row's 0, and that row is not backward compatible, yet the
    // selection must succeed and report the unsupported type.
    ASSERT_TRUE(
            store.selectNodeDescriptor({Rows::vendor, Rows::placeholderProduct, 9, 0}, PROFILE_STREAMING));
    EXPECT_EQ(store.getType(), NodeDescriptor::TYPE_UNSUPPORTED);
}

} // namespace
} // namespace Kestravion::Core
