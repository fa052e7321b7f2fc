// Tests of the node steps both FX2 depth nodes take: ROM read portions by firmware, one-byte ROM writes, the
// ROM object defaults from a descriptor, the system-state command and its parameters, range and DVP frame
// mode.
#include "plugins/common/fx2/FX2NodeSteps.h"
#include "camera-model/MolbrinBoardModel.h"
#include "plugin-framework/Plugin.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/FourCC.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/requests/setI2CRegisterRequest.h"
#include "plugin-framework/requests/setParameterRequest.h"
#include "plugin-framework/requests/setSystemStateRequest.h"
#include "plugins/common/FX2BoardFixture.h"
#include "rom/calibration/SystemCalibration.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace Kestravion::Test {
namespace {

using CameraModel::MolbrinBoardModel;
using Transfer = CameraModel::FX2CameraBoardModel::Transfer;
using ConfigurationPtr = Utils::SmartPtr<DepthBaseConfiguration>;

// Runs each test on both sides of the firmware change that adds a status byte to reads. The
// parameter comes from WithParamInterface rather than TestWithParam, because FX2BoardTest already
// derives from testing::Test and a second such base would make the fixture ambiguous.
class FX2ROMAccess : public FX2BoardTest<MolbrinBoardModel>, public testing::WithParamInterface<uint16_t>
{
protected:
    // GetParam is usable here because GoogleTest sets the parameter before it builds the fixture.
    // The board must get its version now, as the base constructor reads it through the channel.
    FX2ROMAccess()
        : FX2BoardTest(GetParam(), 0x0100)
    {}
};

TEST_P(FX2ROMAccess, ReadsGoInPortionsOfTheLongestReadAtConsecutiveAddresses)
{
    {
        const auto hold = holdBoard();
        // Each byte holds its own offset. With 130 bytes no value repeats, so a portion read from
        // the wrong address or stored at the wrong place shows up.
        for (uint32_t i = 0; i < 130; ++i)
            camera->board().eeprom()[0x3000 + i] = static_cast<uint8_t>(i);
    }
    std::vector<uint8_t> read(130);
    Plugin::readFX2ROM(fx2, 0x3000, read.data(), 130);
    for (uint32_t i = 0; i < 130; ++i)
        ASSERT_EQ(read[i], i);
    // The 130 bytes split by the longest read of the version: 63 + 63 + 4 from version 10, 64 + 64
    // + 2 before it.
    const std::vector<uint16_t> portions =
            GetParam() >= 10 ? std::vector<uint16_t>{63, 63, 4} : std::vector<uint16_t>{64, 64, 2};
    const std::vector<Transfer> sent = transfers();
    ASSERT_EQ(sent.size(), portions.size());
    uint16_t address = 0x3000;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].value, 0x151);
        EXPECT_EQ(sent[i].index, address);
        // From version 10 an answer carries one status byte besides the data, so the portions of
        // 63, 63 and 4 appear on the board as 64, 64 and 5 bytes.
        const std::size_t status = GetParam() >= 10 ? 1 : 0;
        EXPECT_EQ(sent[i].data.size(), portions[i] + status);
        // Advances by the data bytes alone. Counting the status byte as well would expect the
        // second portion at 0x3040 instead of 0x303F.
        address = static_cast<uint16_t>(address + portions[i]);
    }
}

TEST_P(FX2ROMAccess, WritesSendOneBytePerRequestWithAPauseAfterEach)
{
    const uint8_t bytes[] = {7, 8, 9};
    // The steady clock is used because a change of the system time must not affect the measured
    // span.
    const auto start = std::chrono::steady_clock::now();
    Plugin::writeFX2ROM(fx2, 0x3010, bytes, 3);
    // Three bytes in at least 15 ms make 5 ms for each on average. Only a lower bound is checked,
    // so a slow machine does not fail the test.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(15));
    // A length of zero must send nothing: the count below stays at the three transfers of the
    // first call.
    Plugin::writeFX2ROM(fx2, 0x3010, bytes, 0);
    const std::vector<Transfer> sent = transfers();
    ASSERT_EQ(sent.size(), 3u);
    for (uint16_t i = 0; i < 3; ++i) {
        EXPECT_EQ(sent[i].index, 0x3010 + i);
        EXPECT_EQ(sent[i].data, std::vector<uint8_t>{bytes[i]});
    }
}

// 9 and 10 are the last version without and the first with the status byte. The generator puts the
// plain number at the end of each test's name.
INSTANTIATE_TEST_SUITE_P(Firmware, FX2ROMAccess, testing::Values(9, 10),
                         [](const testing::TestParamInfo<uint16_t>& info) {
                             return std::to_string(info.param);
                         });

// A plug-in object standing for the node: the commands it makes hold the model back end's library.
class LocalPlugin : public Core::Plugin
{
public:
    LocalPlugin()
        : Plugin(IMPL_TYPE_VIDEO_DEVICE, modelVideoBackendGUID)
    {}
};

// Builds a long-range depth configuration in which only the frame format, frame rate and
// dealiasing vary between tests.
ConfigurationPtr configuration(FrameFormat format, int framerate, bool dealiasing)
{
    // Held as the derived type until the return, since the SmartPtr handed out is to the base
    // class.
    auto* depth =
            new DepthConfiguration(format, framerate, DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE,
                                   false, Core::createFourCC(Core::FOURCC_I8IQ), 0x0103, 0);
    depth->setDealiasing(dealiasing);
    return ConfigurationPtr(depth);
}

TEST(FX2NodeSteps, TheSystemStateCommandCarriesTheConfigurationsStreamParameters)
{
    const auto plugin = Utils::makeCounted<LocalPlugin>();
    ConfigurationPtr streamed = configuration(FRAME_FORMAT_QVGA, 30, false);
    // The downcast is valid because configuration() creates nothing but DepthConfiguration
    // objects.
    auto& depth = static_cast<DepthConfiguration&>(*streamed);
    Plugin::appendSystemState(*plugin, depth);
    ASSERT_EQ(depth.getCommands().size(), 1u);
    // The owner must be the plug-in's shared library, which ties the library's lifetime to the
    // command made for it.
    EXPECT_EQ(depth.getCommands().back().owner(), plugin->getSharedLibrary());
    const auto* state = dynamic_cast<const IO::setSystemStateRequest*>(depth.getCommands().back().get());
    ASSERT_NE(state, nullptr);
    // Five entries: the three integers checked through intOf, the frame rate as a float and the
    // dealiasing flag.
    EXPECT_EQ(state->parameters.size(), 5u);
    const auto intOf = [state](ParameterType id) {
        // at() and the cast to a reference both throw, so a missing parameter or one of the wrong
        // type fails the test instead of reading through a null pointer.
        return dynamic_cast<const IO::setIntParameterRequest&>(*state->parameters.at(id)).value;
    };
    EXPECT_EQ(intOf(PARAMETER_TYPE_NATIVE_FRAME_FORMAT), FRAME_FORMAT_QVGA);
    EXPECT_EQ(intOf(PARAMETER_TYPE_RAW_OUTPUT_MODE), 1);
    EXPECT_EQ(intOf(PARAMETER_TYPE_CAMERA_MODE), DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE);
    EXPECT_EQ(dynamic_cast<const IO::setFloatParameterRequest&>(
                      *state->parameters.at(PARAMETER_TYPE_FRAME_RATE))
                      .value,
              30.0F);
    EXPECT_EQ(Plugin::getIntParameterValue(*state, PARAMETER_TYPE_RAW_OUTPUT_MODE), 1);
    EXPECT_FALSE(Plugin::getBoolParameterValue(*state, PARAMETER_TYPE_DEALIASING_ON));

    // Appends again to the same configuration: an earlier system-state command is neither replaced
    // nor reused, so a caller that wants one must call once.
    Plugin::appendSystemState(*plugin, depth);
    EXPECT_EQ(depth.getCommands().size(), 2u) << "each call appends one";
}

TEST(FX2NodeSteps, ParametersAreReadOnlyFromMapsOfParameterCommands)
{
    IO::setSystemStateRequest state;
    state.parameters[PARAMETER_TYPE_DEALIASING_ON] =
            Utils::makeCounted<IO::setBoolParameterRequest>(PARAMETER_TYPE_DEALIASING_ON, true);
    EXPECT_TRUE(Plugin::getBoolParameterValue(state, PARAMETER_TYPE_DEALIASING_ON));
    // The map holds only the dealiasing flag, so asking for another id raises the plain message
    // rather than returning a default.
    EXPECT_EQ(failureOf<Plugin::ArgumentPluginException>(
                      [&] { Plugin::getIntParameterValue(state, PARAMETER_TYPE_RAW_OUTPUT_MODE); }),
              "cannot retrieve parameter value");
    // The I2C command sits under a different id, and the flag asked for next is still present. The
    // read must fail all the same: one I2C command makes the whole map unreadable as parameters.
    state.parameters[PARAMETER_TYPE_RANGE] = Utils::makeCounted<IO::setI2CRegisterRequest>(0x21, 1, 2, 1, 2);
    EXPECT_EQ(failureOf<Plugin::ArgumentPluginException>(
                      [&] { Plugin::getBoolParameterValue(state, PARAMETER_TYPE_DEALIASING_ON); }),
              "cannot retrieve parameter value - the configuration contains i2c operations");
}

TEST(FX2NodeSteps, RangeIsHalfTheSpeedOfLightOverTheFrequency)
{
    // Zero is a case of its own; the plain division would give infinity.
    EXPECT_EQ(Plugin::rangeOf(0.0F), 0.0F);
    // hertzOf takes megahertz. 299792458 / (2 x 48000000) is about 3.122838 metres, and 20 MHz
    // gives about 7.494811 in the same way.
    EXPECT_NEAR(Plugin::rangeOf(Plugin::hertzOf(48.0F)), 3.122838F, 1e-6F);
    EXPECT_NEAR(Plugin::rangeOf(Plugin::hertzOf(20.0F)), 7.494811F, 1e-6F);
}

TEST(FX2NodeSteps, TheLargestFrameFormatKeepsTheFirstOfEqualAreas)
{
    // 640x240 and 320x480 have one area.
    EXPECT_EQ(Plugin::largestFrameFormat({configuration(FRAME_FORMAT_QVGA, 30, false),
                                          configuration(static_cast<FrameFormat>(13), 30, false),
                                          configuration(static_cast<FrameFormat>(15), 30, false)}),
              13);
    // An empty list yields 0 instead of failing.
    EXPECT_EQ(Plugin::largestFrameFormat({}), 0);
}

TEST(FX2NodeSteps, ROMDefaultsComeFromTheDescriptor)
{
    Core::DepthNodeDescriptor descriptor(Core::DepthNodeDescriptor::Fields{});
    CameraIntrinsics depthEntry;
    depthEntry.frameFormat = FRAME_FORMAT_QVGA;
    depthEntry.parameters.width = 320;
    depthEntry.parameters.height = 240;
    depthEntry.parameters.fx = 280.0F;
    // Two depth entries against one colour entry, so the sizes checked below also show that the
    // two lists are not mixed up.
    descriptor.depthIntrinsics.emplace({depthEntry, depthEntry});
    descriptor.colorIntrinsics.emplace({depthEntry});
    Core::DescriptorStore store;
    store.setNodeDescriptor(&descriptor);

    // Section types without a default give a null pointer, not an exception; a caller has to test
    // for it.
    for (const int type : {0, 5})
        EXPECT_EQ(Plugin::createFX2DefaultROMObject(store, static_cast<ROM::ContainerSectionType>(type), 0,
                                                    Plugin::DefaultSystemCalibration::Complete),
                  nullptr);
    // The same store serves both modes, so the missing colour intrinsics here come from DepthOnly
    // and not from the descriptor.
    const auto depthOnly =
            Plugin::createFX2DefaultROMObject(store, ROM::ContainerSectionType::SystemCalibration, 0,
                                              Plugin::DefaultSystemCalibration::DepthOnly);
    const auto* calibration = dynamic_cast<const ROM::SystemCalibration*>(depthOnly.get());
    ASSERT_NE(calibration, nullptr);
    EXPECT_EQ(calibration->getDepthIntrinsics().size(), 2u);
    EXPECT_TRUE(calibration->getColorIntrinsics().empty());
    const auto complete =
            Plugin::createFX2DefaultROMObject(store, ROM::ContainerSectionType::SystemCalibration, 0,
                                              Plugin::DefaultSystemCalibration::Complete);
    EXPECT_EQ(dynamic_cast<const ROM::SystemCalibration&>(*complete).getColorIntrinsics().size(), 1u);
    EXPECT_EQ(dynamic_cast<const ROM::SystemCalibration&>(*complete).getExtrinsics().getR11(), 1.0F)
            << "the identity without the descriptor's extrinsics";

    ExtrinsicParametersInternal extrinsics;
    extrinsics.T1 = 25.0F;
    descriptor.extrinsics = extrinsics;
    // Passed to the store again after the change, so the check below holds whether or not the
    // store keeps a copy.
    store.setNodeDescriptor(&descriptor);
    const auto described =
            Plugin::createFX2DefaultROMObject(store, ROM::ContainerSectionType::SystemCalibration, 0,
                                              Plugin::DefaultSystemCalibration::Complete);
    // The translation must arrive with the value it has in the descriptor, with no conversion of
    // units on the way.
    EXPECT_EQ(dynamic_cast<const ROM::SystemCalibration&>(*described).getExtrinsics().getT1(), 25.0F);
}

} // namespace
} // namespace Kestravion::Test
