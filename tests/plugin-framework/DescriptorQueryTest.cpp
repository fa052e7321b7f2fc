// Tests of the questions the core and the plug-ins ask the descriptor store about the selected descriptors:
// identity, depth data with its absent and empty members, register values, configurations handed out as
// clones, colour and audio data, and queries that find no descriptor of their kind.
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/PluginManager.h"
#include "plugin-framework/SharedLibrary.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/FourCC.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/plugins/TestDescriptors.h"
#include "plugin-framework/requests/UVCCommandRequest.h"
#include "plugin-framework/support/GUIDPrinting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace Kestravion::Core {
namespace {

using namespace Kestravion::Test::Descriptors;
using testing::ElementsAre;
using CameraMode = DepthConfiguration::CameraMode;

// A store with one node descriptor selected.
class DescriptorQuery : public testing::Test
{
protected:
    // A failed ASSERT returns only from this helper, not from the test that called it, and it
    // needs the void return type. After such a failure the test goes on with no node selected, and
    // its next node query throws.
    void select(const HardwareIDs& ids, Profile profile = PROFILE_STREAMING)
    {
        ASSERT_TRUE(store.selectNodeDescriptor(ids, profile));
    }

    // The library record of the test plug-in, which holds every configuration and command it built.
    static SharedLibrary* pluginLibrary()
    {
        // The instance() call is paired with release(), so the helper keeps no hold on the
        // manager. The returned pointer does not keep the library alive either; the tests only
        // compare it with what owner() reports.
        PluginManager* manager = PluginManager::instance();
        SharedLibrary* library = manager->getSharedLibrary(storeGUID);
        PluginManager::release();
        return library;
    }

    // Builds a configuration in the test itself, varying only frame rate and camera mode. For the
    // full depth descriptor, 25 with long range and 30 with close mode equal its two listed
    // configurations, while the tests use 60 for one that is not listed.
    static Utils::SmartPtr<DepthBaseConfiguration> configuration(int framerate, CameraMode mode)
    {
        return Utils::makeCounted<DepthConfiguration>(FRAME_FORMAT_QQVGA, framerate, mode, true,
                                                      createFourCC(FOURCC_UNKNOWN), 0, 0);
    }

    // Only the named exception type is caught. Any other exception passes through and fails the
    // test, so a matching message also proves the type.
    template <typename Exception>
    static std::string messageOf(const std::function<void()>& query)
    {
        try {
            query();
        } catch (const Exception& failure) {
            return failure.message();
        }
        // A text that no expected message equals, so a query that fails to throw shows up as a
        // readable mismatch.
        return "<nothing thrown>";
    }

    // GoogleTest builds a new fixture for each test, so every test starts with no node, device or
    // specific settings selected.
    DescriptorStore store;
};

TEST_F(DescriptorQuery, IdentityOfTheSelectedDescriptor)
{
    select(fullDepth);
    EXPECT_EQ(store.getType(), NodeDescriptor::TYPE_DEPTH);
    EXPECT_EQ(store.getMaxParentLevel(), 1);
    EXPECT_EQ(store.getModel(), queryModel);
    EXPECT_EQ(store.getModel2().productGUID, productGUID);
    EXPECT_EQ(store.getModel2().implType, "KV7E57");
    EXPECT_EQ(store.getNodeImplGUID(), nodeGUID);
    EXPECT_EQ(store.getAVDeviceImplGUID(), deviceGUID);
    EXPECT_EQ(store.getNodeHardwareIDs(), fullDepth);
}

TEST_F(DescriptorQuery, DepthDataOfAFullDescriptor)
{
    select(fullDepth);
    EXPECT_EQ(store.getDepthCapabilities(), 0x5U);
    EXPECT_EQ(store.getDepthFlags(), 0x1009U);
    const ConfidenceThresholdRange range = store.getConfidenceThresholdRange();
    // Comparing the four numbers as one vector makes a failure print the whole range, not just the
    // first member that differs.
    EXPECT_EQ(std::vector<int32_t>({range.minimum, range.maximum, range.step, range.defaultValue}),
              std::vector<int32_t>({0, 32767, 1, 50}));
    EXPECT_EQ(store.getDefaultExtrinsics().T3, extrinsics.T3);
    // The size is asserted before the element is read, so an empty array ends the test here and is
    // not indexed.
    ASSERT_EQ(store.getDefaultDepthIntrinsicsArray().size(), 1U);
    EXPECT_EQ(store.getDefaultDepthIntrinsicsArray()[0].parameters.fx, depthIntrinsics.parameters.fx);
    EXPECT_EQ(store.getDefaultColorIntrinsicsArray()[0].frameFormat, FRAME_FORMAT_VGA);
    EXPECT_EQ(store.getDriftCompensation().sensor, 12);
    // Exact float comparison is fine because the coefficient is handed through without arithmetic.
    EXPECT_EQ(store.getDriftCompensation().coefficient, 0.0068F);
    ASSERT_EQ(store.getOverheatingThresholds().size(), 1U);
    EXPECT_EQ(store.getOverheatingThresholds()[0].shutdownTemperature, 65.0F);
    const SensorValueArray sensors = store.getSensorValueArray();
    EXPECT_EQ(sensors.size(), 2U);
    // The argument is a sensor id and not a position, as the array holds only two values. It is
    // the same sensor 12 that the drift compensation above refers to. The value is still 0, since
    // the descriptor supplies names and no measurements.
    EXPECT_EQ(sensors.get(12).name, "Temperature Sensor C");
    EXPECT_EQ(sensors.get(12).value, 0.0F);
    EXPECT_EQ(store.getROMElement(serialNumberElementId).address, serialNumberElement.address);
    EXPECT_EQ(store.getROMElement(registrationElementId).size, registrationElement.size);
    EXPECT_EQ(store.getPreCommonSettings()->size(), 4U);
    EXPECT_EQ(store.getPostCommonSettings()->size(), 5U);
    EXPECT_EQ(store.getStopCommonSettings()->size(), 1U);

    // The remaining members are read from the selected descriptor itself, which has to be cast
    // because getNodeDescriptor returns the common base type.
    const auto* descriptor = dynamic_cast<const DepthNodeDescriptor*>(store.getNodeDescriptor());
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->imuLedCount, 3U);
    EXPECT_EQ(descriptor->firmwareFileName, "firmware.pse");
    EXPECT_EQ(descriptor->processingPoints.size(), 2U);
    EXPECT_EQ(descriptor->processingFactor, 1.5e-05F);
}

TEST_F(DescriptorQuery, AbsentDepthMembersAreNotDefined)
{
    select(bareDepth);
    using Kestravion::Plugin::NotSupportedPluginException;
    // Extrinsics, intrinsics, configurations and ROM elements have no neutral value to return, so
    // asking for them throws, each with its own message. The queries further down answer with -1,
    // an empty container, null or false instead.
    EXPECT_EQ(messageOf<NotSupportedPluginException>([&] { store.getDefaultExtrinsics(); }),
              "Extrinsics are not defined");
    EXPECT_EQ(messageOf<NotSupportedPluginException>([&] { store.getDefaultDepthIntrinsicsArray(); }),
              "Depth Intrinsics are not defined");
    EXPECT_EQ(messageOf<NotSupportedPluginException>([&] { store.getDefaultColorIntrinsicsArray(); }),
              "Color Intrinsics are not defined");
    EXPECT_EQ(messageOf<NotSupportedPluginException>([&] {
                  Utils::SmartPtr<DepthBaseConfiguration> configuration;
                  store.getDefaultConfiguration(configuration);
              }),
              "no default configurations defined");
    EXPECT_EQ(messageOf<NotSupportedPluginException>([&] {
                  std::vector<Utils::SmartPtr<DepthBaseConfiguration>> configurations;
                  store.getConfigurations(&configurations);
              }),
              "no configurations defined");
    EXPECT_EQ(messageOf<NotSupportedPluginException>([&] { store.getROMElement(serialNumberElementId); }),
              "undefined ROMElement id 4");
    // The answer for a descriptor without drift compensation is sensor -1 and coefficient 0, so a
    // caller has to check the sensor before using the coefficient.
    EXPECT_EQ(store.getDriftCompensation().sensor, -1);
    EXPECT_EQ(store.getDriftCompensation().coefficient, 0.0F);
    EXPECT_TRUE(store.getOverheatingThresholds().empty());
    EXPECT_EQ(store.getSensorValueArray().size(), 0U);
    EXPECT_EQ(store.getPreCommonSettings(), nullptr);
    EXPECT_EQ(store.getPostCommonSettings(), nullptr);
    EXPECT_EQ(store.getStopCommonSettings(), nullptr);
    ROM::Configuration calibration;
    EXPECT_FALSE(store.getCalibration(firstSectionUID, calibration));
    // The 77 is a marker: getValue must return false and also leave the caller's variable as it
    // was.
    unsigned int value = 77;
    EXPECT_FALSE(store.getValue(preOnlyRegister, value));
    EXPECT_EQ(value, 77U);
}

TEST_F(DescriptorQuery, EmptyDepthMembersArePresentButHoldNothing)
{
    select(emptyDepth);
    // An array that is present but empty is returned as it is, whereas an absent one throws. The
    // same distinction gives a non-null, empty command list below.
    EXPECT_TRUE(store.getDefaultDepthIntrinsicsArray().empty());
    EXPECT_TRUE(store.getDefaultColorIntrinsicsArray().empty());
    ASSERT_NE(store.getPreCommonSettings(), nullptr);
    EXPECT_TRUE(store.getPreCommonSettings()->empty());
    // Here empty and absent end alike, because an id that is not in the list cannot be answered.
    EXPECT_THROW(store.getROMElement(serialNumberElementId), Kestravion::Plugin::NotSupportedPluginException);

    std::vector<Utils::SmartPtr<DepthBaseConfiguration>> configurations;
    store.getConfigurations(&configurations);
    EXPECT_TRUE(configurations.empty());
    // The argument starts out pointing to a known object, so the comparison shows that a
    // descriptor with no defaults leaves the caller's pointer alone and does not clear it.
    const auto kept = configuration(30, DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE);
    Utils::SmartPtr<DepthBaseConfiguration> argument = kept;
    store.getDefaultConfiguration(argument);
    EXPECT_EQ(argument.get(), kept.get());
    ROM::Configuration calibration;
    EXPECT_FALSE(store.getCalibration(firstSectionUID, calibration));
}

struct RegisterCase
{
    std::string name;
    // Of the full depth descriptor's configurations: 0 none, 1 or 2.
    int specificSettings;
    unsigned int address;
    // An empty value means that no command writes the register, so getValue has to return false.
    std::optional<unsigned int> expected;
};

void PrintTo(const RegisterCase& c, std::ostream* stream)
{
    *stream << c.name;
}

class RegisterValue : public DescriptorQuery, public testing::WithParamInterface<RegisterCase>
{};

// The value is found by replaying the pre-common, the chosen configuration's and the post-common
// commands in that order, with the last write to the address winning. preOnlyRegister is 100 from
// the pre-common list alone, 200 after the first configuration and 301 after the second.
TEST_P(RegisterValue, IsTheLastControllerWriteOfTheReplay)
{
    const RegisterCase& c = GetParam();
    select(fullDepth);
    // With 0 nothing is chosen, and the replay consists of the common lists only.
    if (c.specificSettings != 0) {
        const auto chosen = c.specificSettings == 1
                                    ? configuration(25, DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE)
                                    : configuration(30, DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE);
        ASSERT_TRUE(store.selectNodeSpecificSettings(chosen));
    }
    // Must be the same number as in value_or below, which checks that an unwritten register leaves
    // the variable untouched.
    unsigned int value = 12345;
    EXPECT_EQ(store.getValue(c.address, value), c.expected.has_value());
    EXPECT_EQ(value, c.expected.value_or(12345));
}

// The second configuration writes preOnlyRegister more than once, and 301 is its last write.
// postRegister gives 9 because the post-common list comes after the configuration. The value 44 is
// found only with the first configuration, since the second does not write that register.
INSTANTIATE_TEST_SUITE_P(
        Replay, RegisterValue,
        testing::Values(RegisterCase{"PreCommonOnly", 0, preOnlyRegister, 100},
                        RegisterCase{"ConfigurationOverridesPreCommon", 1, preOnlyRegister, 200},
                        RegisterCase{"LastWriteOfTheConfiguration", 2, preOnlyRegister, 301},
                        RegisterCase{"PostCommonOverridesTheConfiguration", 2, postRegister, 9},
                        RegisterCase{"PostCommonOnly", 1, postOnlyRegister, 1},
                        RegisterCase{"ConfigurationOnly", 1, configurationOnlyRegister, 44},
                        RegisterCase{"OtherConfigurationDoesNotWriteIt", 2, configurationOnlyRegister,
                                     std::nullopt},
                        RegisterCase{"WrittenByNone", 1, unwrittenRegister, std::nullopt},
                        RegisterCase{"MetaCommand", 0, 1005, 19200}),
        [](const testing::TestParamInfo<RegisterCase>& info) { return info.param.name; });

TEST_F(DescriptorQuery, SpecificSettingsFollowTheSelectedConfiguration)
{
    select(fullDepth);
    // Selecting a node does not choose a configuration, so there are no specific settings until
    // selectNodeSpecificSettings succeeds.
    EXPECT_EQ(store.getSpecificSettings(), nullptr);
    ASSERT_TRUE(store.selectNodeSpecificSettings(
            configuration(25, DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE)));
    const DescriptorStore::CommandList* first = store.getSpecificSettings();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->size(), 2U);

    // No listed configuration has 60 frames per second, so the call fails and the earlier choice
    // stays in force, as the unchanged list pointer shows.
    EXPECT_FALSE(store.selectNodeSpecificSettings(
            configuration(60, DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE)));
    EXPECT_EQ(store.getSpecificSettings(), first);

    // An empty pointer is a valid request: it clears the choice and reports success, unlike an
    // unknown configuration.
    EXPECT_TRUE(store.selectNodeSpecificSettings({}));
    EXPECT_EQ(store.getSpecificSettings(), nullptr);
    unsigned int value = 0;
    ASSERT_TRUE(store.getValue(preOnlyRegister, value));
    // With the choice cleared the register is back to the pre-common 100; the first configuration
    // would have made it 200.
    EXPECT_EQ(value, 100U);
}

TEST_F(DescriptorQuery, DefaultDepthConfigurationIsAFreshCloneForTheProfile)
{
    select(fullDepth, PROFILE_STREAMING);
    Utils::SmartPtr<DepthBaseConfiguration> first;
    Utils::SmartPtr<DepthBaseConfiguration> second;
    store.getDefaultConfiguration(first);
    store.getDefaultConfiguration(second);
    ASSERT_TRUE(first && second);
    // Each call makes its own object, so a caller can change its configuration without affecting
    // another caller's or the descriptor's.
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->getName(), "DEFF1FR30CM0S1D0A1");
    // The clone is held together with the plug-in library that built it, even though the store
    // handed it out.
    EXPECT_EQ(first.owner(), pluginLibrary());

    // Selecting the same node again with another profile changes the default, here from 30 frames
    // per second in mode 0 to 25 in mode 1.
    select(fullDepth, PROFILE_DISCOVERY);
    store.getDefaultConfiguration(first);
    EXPECT_EQ(first->getName(), "DEFF1FR25CM1S1D0A1");

    // The descriptor lists no default for profile 1.
    select(fullDepth, PROFILE_RESERVED);
    // A second reference keeps the old object alive, so its address cannot be reused by a new one
    // and the comparison below is conclusive.
    const Utils::SmartPtr<DepthBaseConfiguration> kept = first;
    store.getDefaultConfiguration(first);
    EXPECT_EQ(first.get(), kept.get());
}

TEST_F(DescriptorQuery, ConfigurationsAreAppendedAsDeepClones)
{
    select(fullDepth);
    const auto earlier = configuration(60, DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE);
    // The vector already holds one element, which must stay first: the two listed configurations
    // are appended after it, giving three.
    std::vector<Utils::SmartPtr<DepthBaseConfiguration>> configurations{earlier};
    store.getConfigurations(&configurations);
    ASSERT_EQ(configurations.size(), 3U);
    EXPECT_EQ(configurations[0].get(), earlier.get());
    EXPECT_EQ(configurations[1]->getName(), "DEFF1FR25CM1S1D0A1");
    EXPECT_EQ(configurations[2]->getName(), "DEFF1FR30CM0S1D0A1");

    // The clone's commands are new records with the listed contents, each held with the plug-in's library.
    ASSERT_TRUE(store.selectNodeSpecificSettings(configurations[2]));
    // Dereferencing is valid because the selection above succeeded. The clone finds the listed
    // configuration by its settings, not by its address, so the list obtained here belongs to the
    // original.
    const DescriptorStore::CommandList& listed = *store.getSpecificSettings();
    const DescriptorStore::CommandList& cloned = configurations[2]->getCommands();
    ASSERT_EQ(cloned.size(), listed.size());
    // The sizes were asserted equal, so one index is valid for both lists, and equal contents at
    // each index also prove that the order was kept.
    for (std::size_t i = 0; i < cloned.size(); ++i) {
        EXPECT_NE(cloned[i].get(), listed[i].get());
        EXPECT_EQ(cloned[i].owner(), pluginLibrary());
        // Address and value belong to the UVC request type, so both records are cast first; a null
        // result means that a record has another type.
        const auto* clone = dynamic_cast<const IO::UVCCommandRequest*>(cloned[i].get());
        const auto* original = dynamic_cast<const IO::UVCCommandRequest*>(listed[i].get());
        ASSERT_TRUE(clone && original);
        EXPECT_EQ(clone->address, original->address);
        EXPECT_EQ(clone->value, original->value);
    }
    EXPECT_EQ(configurations[2]->getPhaseDelayOffset(), secondPhaseDelayOffset);
}

TEST_F(DescriptorQuery, CalibrationBySectionUID)
{
    select(fullDepth);
    ROM::Configuration calibration;
    ASSERT_TRUE(store.getCalibration(secondSectionUID, calibration));
    EXPECT_EQ(calibration.m_cyclicErrorCorrection1.algorithm, ROM::CYCLIC_ERROR_C2S2C4S4);
    EXPECT_THAT(calibration.m_cyclicErrorCorrection1.coefficients, ElementsAre(1.0F, 2.0F, 3.0F, 4.0F));

    ROM::Configuration untouched;
    // A recognisable coefficient is put in beforehand, so the check after the failed lookup can
    // tell an untouched record from one that was reset.
    untouched.cyclicErrorCorrection2({ROM::CYCLIC_ERROR_C2S2C4S4, {9.0F}});
    EXPECT_FALSE(store.getCalibration(0x99, untouched));
    EXPECT_THAT(untouched.m_cyclicErrorCorrection2.coefficients, ElementsAre(9.0F));
}

TEST_F(DescriptorQuery, CalibrationOffsetOfAnEqualConfiguration)
{
    select(fullDepth);
    // The argument is built by the test and is not one of the descriptor's objects, so the match
    // must rest on equal settings.
    EXPECT_EQ(
            store.getCalibrationOffset(configuration(25, DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE)),
            firstPhaseDelayOffset);
    EXPECT_EQ(
            store.getCalibrationOffset(configuration(30, DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE)),
            secondPhaseDelayOffset);
    // An unlisted configuration throws and does not yield an offset of 0, which a caller could
    // mistake for a real one. The message describes the configuration searched for, including its
    // 60 fps.
    EXPECT_EQ(messageOf<Kestravion::Plugin::ConfigurationPluginException>([&] {
                  store.getCalibrationOffset(
                          configuration(60, DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE));
              }),
              "cannot find calibration offset for the following configuration: [1, 60 fps, 0, saturation "
              "enabled]");
}

TEST_F(DescriptorQuery, ColorDescriptor)
{
    select(colorNode);
    EXPECT_EQ(store.getColorFlags(), Kestravion::Test::Descriptors::colorFlags);
    EXPECT_EQ(store.getCameraControlsFlags(), cameraControlsFlags);
    // Collecting the answers in one vector shows all of them on a failure. Brightness, contrast,
    // saturation, hue and power-line frequency are offered here, the other seven are not.
    const std::vector<bool> offered = {
            store.hasCameraControlsBrightness(),   store.hasCameraControlsContrast(),
            store.hasCameraControlsSaturation(),   store.hasCameraControlsHue(),
            store.hasCameraControlsGamma(),        store.hasCameraControlsPLFreq(),
            store.hasCameraControlsWhiteBalance(), store.hasCameraControlsSharpness(),
            store.hasCameraControlsExposure(),     store.hasCameraControlsExposureAuto(),
            store.hasCameraControlsAWB(),          store.hasCameraControlsExposureAutoPrio()};
    EXPECT_EQ(offered, std::vector<bool>({true, true, true, true, false, true, false, false, false, false,
                                          false, false}));
    CameraControls controls;
    store.getDefaultCameraControls(controls);
    EXPECT_EQ(controls.contrast, 16);
    // The defaults are independent of the flags: white balance has a default of 6500 although the
    // descriptor does not offer that control.
    EXPECT_EQ(controls.whiteBalance, 6500);
    EXPECT_FALSE(controls.exposureAutoPriority);

    Utils::SmartPtr<ColorConfiguration> first;
    Utils::SmartPtr<ColorConfiguration> second;
    store.getDefaultConfiguration(first);
    store.getDefaultConfiguration(second);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    // The default equals the second listed configuration, PLF2, so a default need not be the first
    // of the list.
    EXPECT_EQ(first->getName(), "COFF7FR30PLF2COMP0");
    std::vector<Utils::SmartPtr<ColorConfiguration>> configurations;
    store.getConfigurations(&configurations);
    ASSERT_EQ(configurations.size(), 2U);
    EXPECT_EQ(configurations[0]->getName(), "COFF7FR30PLF1COMP0");
    EXPECT_EQ(configurations[1]->getName(), "COFF7FR30PLF2COMP0");
    EXPECT_EQ(configurations[1].owner(), pluginLibrary());
}

TEST_F(DescriptorQuery, AudioDescriptor)
{
    // Unlike the full depth descriptor, the audio descriptor does have a default for this profile.
    select(audioNode, PROFILE_RESERVED);
    Utils::SmartPtr<AudioConfiguration> configuration;
    store.getDefaultConfiguration(configuration);
    ASSERT_TRUE(configuration);
    EXPECT_EQ(configuration->getName(), "AUCH2BPS16SR44100");
    std::vector<Utils::SmartPtr<AudioConfiguration>> configurations;
    store.getConfigurations(&configurations);
    // The default runs at 44100, and the second entry of the list at 48000.
    ASSERT_EQ(configurations.size(), 2U);
    EXPECT_EQ(configurations[1]->getName(), "AUCH2BPS16SR48000");
}

TEST_F(DescriptorQuery, DeviceQueries)
{
    // Without a selected device descriptor these queries answer 0 and do not throw, unlike node
    // queries without a selection.
    EXPECT_EQ(store.getDeviceFlags(), 0U);
    EXPECT_EQ(store.getDeviceCapabilities(), 0U);
    // No node is selected in this test, so the device descriptor is chosen and queried
    // independently of one.
    ASSERT_TRUE(store.selectDeviceDescriptor({vendor, revisionSeriesProduct, 2100}));
    EXPECT_EQ(store.getDeviceFlags(), 1U);
    EXPECT_EQ(store.getDeviceCapabilities(), 15U);
}

struct WrongKindCase
{
    std::string name;
    // none for no selection.
    std::optional<HardwareIDs> selected;
    // Takes the store as const, so a case can only ask and cannot change the selection.
    std::function<void(const DescriptorStore&)> query;
};

void PrintTo(const WrongKindCase& c, std::ostream* stream)
{
    *stream << c.name;
}

class WrongKindQuery : public DescriptorQuery, public testing::WithParamInterface<WrongKindCase>
{};

TEST_P(WrongKindQuery, FailsAsAnInvalidOperation)
{
    const WrongKindCase& c = GetParam();
    // Without a value the fixture's new store stays as it is, with nothing selected.
    if (c.selected)
        select(*c.selected);
    EXPECT_THROW(c.query(store), Kestravion::Plugin::InvalidOperationPluginException);
}

// The cases cover three reasons for failing: nothing selected, a descriptor of another kind, and a
// placeholder, which has no register values.
INSTANTIATE_TEST_SUITE_P(
        Queries, WrongKindQuery,
        testing::Values(WrongKindCase{"TypeWithoutSelection", std::nullopt,
                                      [](const DescriptorStore& s) { s.getType(); }},
                        WrongKindCase{"GuidWithoutSelection", std::nullopt,
                                      [](const DescriptorStore& s) { s.getNodeImplGUID(); }},
                        WrongKindCase{"DepthFlagsWithoutSelection", std::nullopt,
                                      [](const DescriptorStore& s) { s.getDepthFlags(); }},
                        WrongKindCase{"DepthFlagsOfAColourNode", colorNode,
                                      [](const DescriptorStore& s) { s.getDepthFlags(); }},
                        WrongKindCase{"RegisterValueOfAPlaceholder", placeholderNode,
                                      [](const DescriptorStore& s) {
                                          unsigned int value = 0;
                                          s.getValue(preOnlyRegister, value);
                                      }},
                        WrongKindCase{"ColourFlagsOfADepthNode", fullDepth,
                                      [](const DescriptorStore& s) { s.getColorFlags(); }},
                        WrongKindCase{"CameraControlOfAnAudioNode", audioNode,
                                      [](const DescriptorStore& s) { s.hasCameraControlsBrightness(); }},
                        WrongKindCase{"DepthDefaultOfAnAudioNode", audioNode,
                                      [](const DescriptorStore& s) {
                                          // The type of the argument picks the overload, so this
                                          // asks an audio node for a depth default.
                                          Utils::SmartPtr<DepthBaseConfiguration> configuration;
                                          s.getDefaultConfiguration(configuration);
                                      }},
                        WrongKindCase{"AudioConfigurationsOfADepthNode", fullDepth,
                                      [](const DescriptorStore& s) {
                                          // Here too the element type selects the audio query,
                                          // which a depth node cannot answer even though it has
                                          // configurations of its own.
                                          std::vector<Utils::SmartPtr<AudioConfiguration>> configurations;
                                          s.getConfigurations(&configurations);
                                      }}),
        [](const testing::TestParamInfo<WrongKindCase>& info) { return info.param.name; });

TEST_F(DescriptorQuery, PlaceholderAnswersItsCommonFields)
{
    // A placeholder can be selected like any other node descriptor. Type, model and hardware IDs
    // are available from it, while a depth query such as getValue throws.
    select(placeholderNode);
    EXPECT_EQ(store.getType(), NodeDescriptor::TYPE_UNSUPPORTED);
    EXPECT_EQ(store.getModel(), placeholderModel);
    EXPECT_EQ(store.getNodeHardwareIDs().revision, 7U);
}

} // namespace
} // namespace Kestravion::Core
