// Tests of the Molbrin depth node on the Molbrin board model: the start's replay with the pin-3 pulse and the
// upload in words, the register window, I2C byte orders, the system calibration write and reopen, the
// frequency selector, failing commands and the versions it reports.
#include "camera-model/FpgaImages.h"
#include "camera-model/MolbrinBoardModel.h"
#include "device-io/chips/support/ModelBackend.h"
#include "emulation/TaggedRomImage.h"
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/DepthProcessorData.h"
#include "plugin-framework/configurations/FourCC.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "plugin-framework/requests/FwUploadRequest.h"
#include "plugin-framework/requests/UVCCommandRequest.h"
#include "plugin-framework/requests/getGPIORequest.h"
#include "plugin-framework/requests/getI2CRegisterRequest.h"
#include "plugin-framework/requests/setGPIORequest.h"
#include "plugin-framework/requests/setI2CRegisterRequest.h"
#include "plugin-framework/requests/setSystemCalibrationRequest.h"
#include "plugin-framework/requests/setSystemStateRequest.h"
#include "plugin-framework/requests/sleepRequest.h"
#include "plugins/common/FX2BoardFixture.h"
#include "plugins/nodes/molbrin-depth/MolbrinImpl.h"
#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using CameraModel::MolbrinBoardModel;
using ConfigurationPtr = Utils::SmartPtr<DepthBaseConfiguration>;
using Command = Utils::SmartPtr<IO::xuRequest>;
using Write = CameraModel::RegisterFile::Write;
using Transfer = CameraModel::FX2CameraBoardModel::Transfer;

constexpr const char* molbrinImage = "molb_0_11_3_0_0_2_build8_5CGXFC7C7F23.fpp";

Command uvcCommand(IO::UVCPrefix prefix, unsigned int address, unsigned int value)
{
    return Utils::makeCounted<IO::UVCCommandRequest>(prefix, address, value);
}

// Both frequencies are set whatever the dealiasing flag says. Half the speed of light divided by
// the frequency gives a range of about 3.12 m for 48 MHz and about 9.37 m for 16 MHz, the two
// values the range test expects.
ConfigurationPtr molbrinConfiguration(uint16_t uid, bool dealiasing, std::vector<Command> commands)
{
    auto* depth =
            new DepthConfiguration(FRAME_FORMAT_QVGA, 30, DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE,
                                   false, Core::createFourCC(Core::FOURCC_I8IQ), uid, 0);
    depth->setDealiasing(dealiasing);
    depth->setModulationFrequencies(48.0F, 16.0F);
    depth->setCommands(commands);
    return ConfigurationPtr(depth);
}

// The board's descriptor: each configuration pulses pin 3, uploads the image and writes register 16; the
// stop list writes register 17.
class MolbrinNode : public FX2NodeTest<MolbrinBoardModel, Plugin::MolbrinImpl>
{
protected:
    // Tests call this themselves instead of relying on SetUp, because the firmware number, a
    // refused version request and a formatted EEPROM must be settled before initialize talks to
    // the board. Tests that look at transfers call clearBoard afterwards, so that only their own
    // traffic is left.
    void start(uint16_t firmware = 10, bool versionReadable = true, bool formatted = false)
    {
        camera = std::make_shared<MolbrinBoardModel>(firmware, 0x0B03);
        camera->board().refuseVersionRequest(!versionReadable);
        if (formatted) {
            // The board's region: 0x3000 to 0x4000 in chunks of 100 bytes, its header at the end.
            const Emulation::TaggedRomRegion region{0x3000, 0x1000, 100, false};
            // A single record is enough for the layout to be read. Without this image initialize
            // logs "Could not read rom layout", which the first test expects.
            const std::vector<uint8_t> bytes = Emulation::TaggedRomImage::write(
                    region, {{1, 1, 1, Emulation::TaggedRomPayload().typeNumber(0x04, 1).bytes()}});
            std::copy(bytes.begin(), bytes.end(), camera->board().eeprom().begin() + region.base);
        }
        attach(camera);
        Core::DepthNodeDescriptor::Fields fields;
        fields.node.vendorId = 0x6D1A;
        fields.node.productId = 0x0002;
        fields.node.avDeviceImplGUID = modelVideoBackendGUID;
        descriptor = std::make_unique<Core::DepthNodeDescriptor>(fields);
        // Pin 3 goes to 0 and then to 1 before the upload, and the register write comes last. The
        // start test reads this order back by index, so a command put ahead of the upload would
        // shift sent[0] to sent[2].
        const std::vector<Command> own{uvcCommand(IO::UVC_PREFIX_GPIO, 3, 0),
                                       uvcCommand(IO::UVC_PREFIX_GPIO, 3, 1),
                                       Utils::makeCounted<IO::FwUploadRequest>(molbrinImage),
                                       uvcCommand(IO::UVC_PREFIX_CONTROLLER_REGISTER, 16, 0x0102)};
        // Command is a counted pointer, so both configurations share the same four request
        // objects. They differ only in uid and dealiasing; 0x0101, without dealiasing, is the
        // default.
        defaultConfiguration = molbrinConfiguration(0x0101, false, own);
        descriptor->configurations.emplace({defaultConfiguration, molbrinConfiguration(0x0102, true, own)});
        descriptor->defaultConfigurations.emplace().push_back(
                {Core::PROFILE_STREAMING, defaultConfiguration});
        // No start list in these tests writes register 17, so a write to it shows that the stop
        // list ran.
        descriptor->stopCommonSettings.emplace({uvcCommand(IO::UVC_PREFIX_CONTROLLER_REGISTER, 17, 0)});
        CameraIntrinsics intrinsics;
        intrinsics.frameFormat = FRAME_FORMAT_QVGA;
        intrinsics.parameters.width = 320;
        intrinsics.parameters.height = 240;
        descriptor->depthIntrinsics.emplace({intrinsics});
        store.setNodeDescriptor(descriptor.get());
        store.setProfile(Core::PROFILE_STREAMING);
        store.selectNodeSpecificSettings(defaultConfiguration);
        node = Utils::makeCounted<Plugin::MolbrinImpl>();
        // The node receives the addresses of event, store and data, so a test can change data
        // after this call and the node acts on the new value, as the test of
        // disableAutoConfiguration does.
        node->initialize(&event, &store, &data);
    }

    // As a member the log exists before start runs, so it also holds the warnings that initialize
    // gives.
    WarningLog log{WarningLog::ExceptionLines::Skipped};
    std::unique_ptr<Core::DepthNodeDescriptor> descriptor;
    ConfigurationPtr defaultConfiguration;
    Core::DescriptorStore store;
    DepthProcessorData data;
    Core::NodeEvent event{nullptr};
};

TEST_F(MolbrinNode, AStartPulsesPinThreeAndUploadsTheImageInWords)
{
    start();
    EXPECT_TRUE(log.contains("WARNING:", "Could not read rom layout"));
    // Drops the traffic of initialize, so that sent[0] below is the first transfer of the start
    // itself.
    clearBoard();
    node->startStreaming(node->getDefaultConfiguration());
    const std::vector<Transfer> sent = transfers();
    // An assertion that ends the test, because the indexing below would otherwise run past a short
    // list.
    ASSERT_GE(sent.size(), 5u);
    // A GPIO write travels as request 0xA1 with the pin in value and the level in index: 3 and 0
    // here, then 3 and 1.
    EXPECT_EQ(sent[0].request, 0xA1);
    EXPECT_EQ(sent[0].value, 3);
    EXPECT_EQ(sent[0].index, 0);
    EXPECT_EQ(sent[1].index, 1);
    EXPECT_EQ(sent[2].request, 0xBB);
    const CameraModel::FpgaImage& image = *CameraModel::findFpgaImage(molbrinImage);
    // Only an odd size tells the two counts apart: 7 bytes, for example, would be announced as 7 /
    // 2 = 3 words while all 7 bytes still have to arrive.
    ASSERT_EQ(image.size % 2, 1u) << "the odd image";
    // The hold lasts to the end of the test and covers the direct reads of the board model's
    // state.
    const auto hold = holdBoard();
    EXPECT_EQ(camera->board().announcedSize(), image.size / 2);
    EXPECT_EQ(camera->board().imageBytes(), image.size) << "every byte goes, the odd one too";
    // The byte count alone would not notice swapped or repeated chunks; the hash compares the
    // content and its order.
    EXPECT_EQ(camera->board().imageHash(),
              CameraModel::FX2CameraBoardModel::hash(CameraModel::fpgaImageBytes(image)));
    EXPECT_EQ(camera->board().uploadStarts(), 1);
}

TEST_F(MolbrinNode, VersionInfoReportsTheRealFlags)
{
    start(10, false);
    Plugin::MolbrinImpl::VersionInfo info = node->getVersionInfo();
    // Nothing has been started yet, so the controller version is still unknown although the board
    // could answer. The firmware flag is false for another reason: the board refused the request,
    // and the number stays 0.
    EXPECT_FALSE(info.controllerVersionValid);
    EXPECT_FALSE(info.fx2FirmwareVersionValid);
    EXPECT_EQ(info.fx2FirmwareVersion, 0);
    // The start is what makes the controller version valid. It then equals the 0x0B03 given to the
    // board model, even though the firmware version was refused.
    node->startStreaming(node->getDefaultConfiguration());
    info = node->getVersionInfo();
    EXPECT_TRUE(info.controllerVersionValid);
    EXPECT_EQ(info.controllerVersion, 0x0B03);
}

TEST_F(MolbrinNode, TheRegisterWindowAndTheBoardDeviceTakeTheirByteOrders)
{
    start();
    clearBoard();
    node->process(uvcCommand(IO::UVC_PREFIX_LASER_DRIVER_REGISTER, 0x85, 0x1234));
    // The window is reached through two controller registers. The low byte of 0x1234 goes to 201
    // first; then 200 takes 0, 0x15 and 0, where 0x15 is address 5 with bit 0x10 raised. Bit 0x80
    // of the address 0x85 is dropped, so the value lands in window register 5.
    EXPECT_EQ(controllerWrites(), (std::vector<Write>{{201, 0x34}, {200, 0}, {200, 0x15}, {200, 0}}));
    node->process(Utils::makeCounted<IO::setI2CRegisterRequest>(0x27, 9, 0xABCDEF, 1, 3));
    {
        const auto hold = holdBoard();
        // The controller answers as I2C device 0x21, so register 30 set here is what the loop
        // reads first. The block ends the hold before the node talks to the board again.
        camera->controller().set(30, 0x1234);
        camera->device27().set(31, 0xABCD);
    }
    // Both big-endian devices land least significant byte first.
    for (const uint16_t device : {0x21, 0x27}) {
        // Two bytes are requested, matching the length of the buffer. Register 30 holds 0x1234 and
        // must arrive as 0x34, 0x12; register 31 of device 0x27 holds 0xABCD and must arrive as
        // 0xCD, 0xAB.
        uint8_t bytes[2] = {};
        node->process(
                Utils::makeCounted<IO::getI2CRegisterRequest>(device, device == 0x21 ? 30 : 31, bytes, 1, 2));
        EXPECT_EQ(bytes[0], device == 0x21 ? 0x34 : 0xCD);
        EXPECT_EQ(bytes[1], device == 0x21 ? 0x12 : 0xAB);
    }
    // Pin 4 is refused with an exception, while pin 2 can be set and read back through the pointer
    // in the request.
    EXPECT_THROW(node->process(Utils::makeCounted<IO::setGPIORequest>(4, 1)),
                 Plugin::ArgumentPluginException);
    node->process(Utils::makeCounted<IO::setGPIORequest>(2, 1));
    bool level = false;
    node->process(Utils::makeCounted<IO::getGPIORequest>(2, &level));
    EXPECT_TRUE(level);
    const auto hold = holdBoard();
    EXPECT_EQ(camera->window().value(5), 0x34u);
    EXPECT_EQ(camera->device27().value(9), 0xABCDEFu);
    // Reads of device 0x27 carry the same value field, so the direction flag is needed to find the
    // write.
    const auto written =
            std::find_if(camera->board().transfers().begin(), camera->board().transfers().end(),
                         [](const Transfer& transfer) { return transfer.value == 0x27 && !transfer.in; });
    ASSERT_NE(written, camera->board().transfers().end());
    // On the bus the three bytes of 0xABCDEF go most significant first, the reverse of the order
    // in which reads fill the caller's buffer.
    EXPECT_EQ(written->data, (std::vector<uint8_t>{0xAB, 0xCD, 0xEF}));
}

TEST_F(MolbrinNode, PrefixesWithoutMeaningSendNothingAndOtherRecordsAreRefused)
{
    start();
    clearBoard();
    // These prefixes are accepted without an exception and without any transfer, unlike the record
    // types below, which process refuses outright.
    for (const int prefix : {0, 2, 3, 7, 11, 13})
        node->process(uvcCommand(static_cast<IO::UVCPrefix>(prefix), 1, 1));
    EXPECT_TRUE(transfers().empty());
    EXPECT_THROW(node->process(Utils::makeCounted<IO::sleepRequest>(1)), Plugin::NotSupportedPluginException);
    EXPECT_THROW(node->process(Utils::makeCounted<IO::setSystemStateRequest>()),
                 Plugin::NotSupportedPluginException);
}

TEST_F(MolbrinNode, TheSystemCalibrationIsWrittenAndTheDeviceOpenedAgain)
{
    start(10, true, true);
    EXPECT_FALSE(log.contains("WARNING:", "Could not read rom layout"));
    IntrinsicParametersInternal unsupported;
    unsupported.width = 123;
    unsupported.height = 45;
    // A copy, not a reference, so it keeps the content from before both calibration writes.
    const auto eepromBefore = camera->board().eeprom();
    try {
        node->process(Utils::makeCounted<IO::setSystemCalibrationRequest>(
                std::vector{unsupported}, std::vector<IntrinsicParametersInternal>{},
                ExtrinsicParametersInternal{}, 1, 0, 0));
        // Reached only if process accepts the resolution. The try block is used instead of
        // EXPECT_THROW because the message is checked too.
        ADD_FAILURE() << "written";
    } catch (const Plugin::ArgumentPluginException& failure) {
        EXPECT_EQ(failure.message(), "resolution 123x45 is unsupported");
    }
    {
        const auto hold = holdBoard();
        // The size is checked before the ROM is touched, so a refused calibration leaves every
        // byte as it was.
        EXPECT_EQ(camera->board().eeprom(), eepromBefore) << "nothing written";
    }

    IntrinsicParametersInternal qvga;
    qvga.width = 320;
    qvga.height = 240;
    qvga.fx = 281.5F;
    node->process(Utils::makeCounted<IO::setSystemCalibrationRequest>(
            std::vector{qvga}, std::vector<IntrinsicParametersInternal>{}, ExtrinsicParametersInternal{}, 1,
            0, 0));
    {
        const auto hold = holdBoard();
        EXPECT_NE(camera->board().eeprom(), eepromBefore) << "written to the ROM";
    }
    // A second node reads what the first wrote.
    node->dispose();
    node = Utils::makeCounted<Plugin::MolbrinImpl>();
    node->initialize(&event, &store, &data);
    const ImageRegistrationCalibration calibration = node->getImageRegistrationCalibration();
    ASSERT_EQ(calibration.depthIntrinsics.size(), 1u);
    // The fixture's descriptor sets no fx, so 281.5 can only come from the ROM. The number is
    // exact in a float, which allows a comparison without tolerance.
    EXPECT_EQ(calibration.depthIntrinsics[0].parameters.fx, 281.5F);
    EXPECT_TRUE(calibration.colorIntrinsics.empty());
    EXPECT_EQ(calibration.extrinsics.R11, 1.0F);
    EXPECT_EQ(calibration.extrinsics.T1, 0.0F);
}

TEST_F(MolbrinNode, TheFrequencySelectorChoosesTheRangesFrequency)
{
    start();
    // The configuration selected in the store does not count here: the range stays 0 until
    // setConfiguration is called on the node.
    EXPECT_EQ(node->getRange(), 0.0F);
    node->setConfiguration(molbrinConfiguration(0x0101, false, {}));
    // 149896224 / 48000000 = 3.122838, the range of the first frequency.
    EXPECT_NEAR(node->getRange(), 3.122838F, 1e-6F);
    node->setFrequencySelector(2);
    EXPECT_NEAR(node->getRange(), 3.122838F, 1e-6F) << "without dealiasing the selector is not read";

    node->setConfiguration(molbrinConfiguration(0x0102, true, {}));
    // With dealiasing the second frequency applies, 149896224 / 16000000 = 9.368514. Neighbouring
    // floats are about 1e-6 apart at this size, hence the wider tolerance.
    EXPECT_NEAR(node->getRange(), 149896224.0F / 16000000.0F, 1e-5F);
    node->setFrequencySelector(1);
    EXPECT_NEAR(node->getRange(), 3.122838F, 1e-6F) << "recomputed at once";
    // Selector 3 is tried while the range is that of 48 MHz, so a fallback to the 16 MHz value
    // that 0 and 2 go with would show.
    node->setFrequencySelector(3);
    EXPECT_NEAR(node->getRange(), 3.122838F, 1e-6F) << "kept";
    node->setFrequencySelector(0);
    EXPECT_NEAR(node->getRange(), 149896224.0F / 16000000.0F, 1e-5F);
}

TEST_F(MolbrinNode, AFailingCommandStopsTheReplayRunsTheStopListAndLeavesTheLockFree)
{
    start();
    // The sleep request stands between two register writes because process does not support it: 18
    // must be written and 19 must not.
    descriptor->configurations.emplace({molbrinConfiguration(
            0x0101, false,
            {uvcCommand(IO::UVC_PREFIX_CONTROLLER_REGISTER, 18, 1), Utils::makeCounted<IO::sleepRequest>(1),
             uvcCommand(IO::UVC_PREFIX_CONTROLLER_REGISTER, 19, 1)})});
    // The list was replaced, so the store gets the descriptor and the selection again before the
    // start.
    store.setNodeDescriptor(descriptor.get());
    store.selectNodeSpecificSettings((*descriptor->configurations)[0]);
    clearBoard();
    try {
        node->startStreaming((*descriptor->configurations)[0]);
        ADD_FAILURE() << "started";
    } catch (const Plugin::StreamingPluginException& failure) {
        // The refusal reaches the caller as a streaming exception that carries the message of the
        // failed command.
        EXPECT_EQ(failure.message(), "operation not supported");
    }
    // Register 18 comes from the command before the failure and 17 from the stop list; 19 is
    // missing because the replay ended at the sleep request.
    EXPECT_EQ(controllerWrites(), (std::vector<Write>{{18, 1}, {17, 0}}));
    EXPECT_NO_THROW(node->stopStreaming(2)) << "the node lock is free; flags 2 still run the stop list";
    EXPECT_EQ(controllerWrites().back(), (Write{17, 0}));
}

TEST_F(MolbrinNode, WithAutoConfigurationDisabledNoListRunsAndAStopWithoutAStartStillRunsTheStopList)
{
    start();
    clearBoard();
    node->stopStreaming(0);
    EXPECT_EQ(controllerWrites(), (std::vector<Write>{{17, 0}})) << "the node keeps no streaming flag";
    // Set after initialize; the node looks at it when a start or stop is made, not only once at
    // the beginning.
    data.disableAutoConfiguration = true;
    clearBoard();
    node->startStreaming(node->getDefaultConfiguration());
    node->stopStreaming(0);
    EXPECT_TRUE(transfers().empty());
    // The controller version stays unread as well, whereas a start with automatic configuration
    // makes it valid.
    EXPECT_FALSE(node->getVersionInfo().controllerVersionValid);
}

TEST_F(MolbrinNode, ConfigurationsCarryOneSystemStateEach)
{
    start();
    // Two rounds show that listing does not add up: the four commands of the descriptor plus one
    // system state make 5 each time, not 6 on the second call.
    for (int call = 0; call < 2; ++call) {
        const std::vector<ConfigurationPtr> listed = node->getConfigurations();
        ASSERT_EQ(listed.size(), 2u);
        for (const ConfigurationPtr& configuration : listed) {
            ASSERT_EQ(configuration->getCommands().size(), 5u);
            EXPECT_EQ(configuration->getCommands().back()->type, IO::XU_REQUEST_SET_SYSTEM_STATE);
        }
    }
    EXPECT_EQ(node->getDefaultConfiguration()->getSectionUID(), 0x0101);
    EXPECT_EQ(node->getDVPFrameMode(), 4);
    EXPECT_EQ(node->getModeFrameCount(defaultConfiguration), 3);
}

} // namespace
} // namespace Kestravion::Test
