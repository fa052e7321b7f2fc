// The CDK node's initialisation on the board model: board identification, the controller checks, the choice
// of the interpreter library, the serial number, the controller-firmware load and the board programming.
#include "CdkNodeFixture.h"

#include "plugin-framework/configurations/FourCC.h"
#include "plugin-framework/configurations/ParameterRangeInternal.h"

namespace Kestravion::Test {
namespace {

using Request = CdkBoardModel::Request;

class CdkNodeLifecycle : public CdkNodeTest
{
protected:
    // The reads the identification sent to one device's registers: plain requests, as the USB firmware's
    // version is read after the boards.
    std::vector<Request> readsOf(uint16_t target) const
    {
        std::vector<Request> reads;
        for (const Request& request : model->requestsOf(0xA4, true)) {
            if (request.value == target)
                reads.push_back(request);
        }
        return reads;
    }

    std::size_t countInfo(const std::string& text) const
    {
        const std::vector<LogEntry> entries = log.entries();
        return static_cast<std::size_t>(
                std::count_if(entries.begin(), entries.end(), [&](const LogEntry& entry) {
                    return entry.level == "INFO:" && entry.text == text;
                }));
    }

    std::vector<int> mixingModes()
    {
        const auto range = node->getParameterRange(PARAMETER_TYPE_MIXING_SIGNALS_MODE);
        const auto* set = dynamic_cast<const ParameterDiscreteSetInternal<int>*>(range.get());
        return set ? set->getSupportedValues() : std::vector<int>{};
    }
};

TEST_F(CdkNodeLifecycle, BoardIdsAreElevenRegistersAndABadOneOnlyMarksItsBoardAbsent)
{
    makeBoard({.sensorIdFormat = 1,
               .intrinsics = {{640, 480, {500.0F, 501.0F, 320.0F, 240.0F}}, {320, 240, {250.0F}}}});
    // A controller board id whose CRC bytes are swapped, an erased board at 0x55.
    std::swap(model->memory(0x52)[9], model->memory(0x52)[10]);
    std::fill(model->memory(0x55).begin(), model->memory(0x55).end(), 0xFF);
    initializeNode();
    for (const uint16_t target : {0x56, 0x53, 0x152, 0x54, 0x55}) {
        const std::vector<Request> reads = readsOf(target);
        ASSERT_EQ(reads.size(), 11U) << target;
        for (uint16_t i = 0; i < 11; ++i)
            EXPECT_EQ(reads[i].index, i);
    }
    const HardwareVersionInternal boards = node->getHardwareVersion();
    EXPECT_TRUE(boards.board56.present);
    EXPECT_TRUE(boards.sensorBoard.present);
    EXPECT_EQ(boards.sensorBoard.idFormat, 1);
    EXPECT_EQ(boards.sensorBoard.moduleType, 0x103U);
    EXPECT_FALSE(boards.controllerBoard.present);
    EXPECT_TRUE(boards.board54.present);
    EXPECT_FALSE(boards.board55.present);
    EXPECT_TRUE(log.contains("ERROR:", "Failed to read board version 0x52"));
    EXPECT_TRUE(log.contains("ERROR:", "Failed to read board version 0x55"));
    // Behind a format-1 id the intrinsics table starts at register 9, with no CRC.
    const ImageRegistrationCalibration registration = node->getImageRegistrationCalibration();
    EXPECT_EQ(registration.depthIntrinsicsSource, ROM::OBJECT_SOURCE_DEVICE);
    ASSERT_EQ(registration.depthIntrinsics.size(), 2U);
    EXPECT_EQ(registration.depthIntrinsics[0].frameFormat, FRAME_FORMAT_VGA);
    EXPECT_EQ(registration.depthIntrinsics[0].parameters.fy, 501.0F);
    // Without a controller board the fixed default configuration stands.
    const ConfigurationPtr fixed = node->getDefaultConfiguration();
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->getFramerate(), 30);
    EXPECT_TRUE(node->getConfigurations().empty());
}

TEST_F(CdkNodeLifecycle, ErasedSensorMemoryLeavesTheOthersAndTheBuiltInIntrinsics)
{
    makeBoard({.sensorBoard = false, .intrinsicsTable = false});
    initializeNode();
    EXPECT_TRUE(log.contains("ERROR:", "Failed to read board version 0x53"));
    const HardwareVersionInternal boards = node->getHardwareVersion();
    EXPECT_FALSE(boards.sensorBoard.present);
    EXPECT_TRUE(boards.controllerBoard.present && boards.board54.present && boards.board55.present);
    const ImageRegistrationCalibration registration = node->getImageRegistrationCalibration();
    EXPECT_EQ(registration.depthIntrinsicsSource, ROM::OBJECT_SOURCE_IMPLEMENTATION);
    ASSERT_EQ(registration.depthIntrinsics.size(), 1U);
    EXPECT_EQ(registration.depthIntrinsics[0].parameters.fx, 224.5F);
    // Neither interpreter drives a stack without its sensor board.
    EXPECT_EQ(node->getAccessMode(PARAMETER_TYPE_FRAME_RATE), ACCESS_MODE_READ_ONLY);
    EXPECT_EQ(node->getUnitType(PARAMETER_TYPE_FRAME_RATE), UNIT_TYPE_NONE);
    EXPECT_FALSE(node->getParameterRange(PARAMETER_TYPE_RANGE));
    EXPECT_EQ(node->getPhaseScaling(), 1.0F);
    EXPECT_EQ(node->getRange(), 1.0F);
}

TEST_F(CdkNodeLifecycle, ControllerChecksAndTheInterpreterThatAcceptsTheBoard)
{
    makeBoard();
    initializeNode();
    // Ready at the first poll: one read of pin 7.
    EXPECT_EQ(model->requestsOf(0xA1, true).size(), 1U);
    HardwareVersionInternal boards = node->getHardwareVersion();
    EXPECT_TRUE(boards.usbFirmwareVersionRead);
    EXPECT_EQ(boards.usbFirmwareVersion, 6U);
    EXPECT_TRUE(boards.tofFirmwareLoaded);
    EXPECT_EQ(boards.tofFirmwareVersion, 0x102U);
    EXPECT_EQ(mixingModes(), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(node->getSerialNumber(), "AB1");
    EXPECT_EQ(node->getAccessMode(PARAMETER_TYPE_FRAME_RATE), ACCESS_MODE_READ_WRITE);
    EXPECT_FALSE(node->getParameterRange(PARAMETER_TYPE_DEALIASING_ON));
    EXPECT_EQ(failureText<Plugin::ArgumentPluginException>(
                      [&] { node->getParameterRange(PARAMETER_TYPE_RANGE); }),
              "Parameter 12 is not defined");
    // The controller found with firmware gives the sensor's own default configuration, of the board's frames.
    ASSERT_TRUE(node->getDefaultConfiguration());
    EXPECT_EQ(node->getDefaultConfiguration()->getFourCC().code, Core::FOURCC_I8IQ);
    // The QVGA-D's PLL makes no frequency out of reset: no range until a configuration programs one.
    EXPECT_EQ(node->getRange(), 1.0F);
    ConfigurationPtr modulation(new DepthConfiguration());
    modulation->getCommands().push_back(
            Utils::makeCounted<IO::setFloatParameterRequest>(PARAMETER_TYPE_MODULATION_FREQUENCY, 20.0F));
    node->writeConfiguration(modulation);
    EXPECT_NEAR(node->getRange(), 7.4948F, 1e-4F);
    TearDown();

    makeBoard({.sensor = CdkSensorModel::Sensor::QVGA_A});
    initializeNode();
    EXPECT_EQ(mixingModes(), (std::vector<int>{2, 3, 0, 1}));
    TearDown();

    // The TFC answers the no-firmware marker: no firmware, so no interpreter accepts the stack.
    makeBoard({.tfcFirmware = false});
    initializeNode();
    boards = node->getHardwareVersion();
    EXPECT_FALSE(boards.tofFirmwareLoaded);
    EXPECT_EQ(boards.tofFirmwareVersion, 0U);
    EXPECT_EQ(node->getAccessMode(PARAMETER_TYPE_FRAME_RATE), ACCESS_MODE_READ_ONLY);
    EXPECT_FALSE(node->getDefaultConfiguration());
}

// A board out of reset has no frequency, so no range: 1.0 then, logged, so that the node opens. Once a
// configuration has programmed the sensor a read that fails raises, as a wrong range would be worse.
TEST_F(CdkNodeLifecycle, AFailedRangeReadIsOneUntilAConfigurationAndRaisesAfterIt)
{
    struct Case
    {
        const char* name;
        bool configured;
        bool readsFail;
        // The range answered; below 0: "Failed to get range" raised.
        float range;
    };
    constexpr Case cases[] = {
            {"out of reset", false, false, 1.0F},
            {"reads failing before a configuration", false, true, 1.0F},
            {"configured", true, false, 7.4948F},
            {"reads failing after a configuration", true, true, -1.0F},
    };
    const std::string logged = "Failed to get range - the range is 1.0 until a configuration sets it";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        if (c.configured) {
            ConfigurationPtr modulation(new DepthConfiguration());
            modulation->getCommands().push_back(Utils::makeCounted<IO::setFloatParameterRequest>(
                    PARAMETER_TYPE_MODULATION_FREQUENCY, 20.0F));
            node->writeConfiguration(modulation);
        }
        if (c.readsFail)
            model->stall({.in = true, .count = 1000});
        const std::size_t loggedBefore = countInfo(logged);
        if (c.range < 0.0F) {
            EXPECT_EQ(failureText<Plugin::IOPluginException>([&] { node->getRange(); }),
                      "Failed to get range");
            EXPECT_EQ(countInfo(logged), loggedBefore);
        } else {
            EXPECT_NEAR(node->getRange(), c.range, 1e-4F);
            EXPECT_EQ(countInfo(logged), loggedBefore + (c.range == 1.0F ? 1U : 0U));
        }
        TearDown();
    }
}

TEST_F(CdkNodeLifecycle, TfcNeverReadyFailsInitialisationAfterOneSecondOfPolls)
{
    makeBoard();
    model->setReadyAfterPolls(std::nullopt);
    node = Utils::makeCounted<Plugin::TICDKNodeImpl>();
    Core::DepthNodeDescriptor descriptor({.node = {.vendorId = s_boardIds.vendorId,
                                                   .productId = s_boardIds.productId,
                                                   .avDeviceImplGUID = cdkModelVideoBackendGUID}});
    store.setNodeDescriptor(&descriptor);
    EXPECT_EQ(failureText<Plugin::InitializationPluginException>(
                      [&] { node->initialize(&event, &store, &data); }),
              "TFC not ready after one second");
    const std::size_t polls = model->requestsOf(0xA1, true).size();
    EXPECT_LE(polls, 100U);
    EXPECT_GE(polls, 50U);
}

TEST_F(CdkNodeLifecycle, FirmwareImagesAreAnnouncedInWordsAndSentWhole)
{
    start();
    const struct
    {
        std::size_t size;
        uint16_t value;
        uint16_t index;
    } cases[] = {{65536, 0, 0x8000}, {131072, 1, 0}};
    uint64_t sent = 0;
    for (const auto& c : cases) {
        model->clearRequests();
        node->loadControllerFirmware(std::vector<uint8_t>(c.size, 0x5A), false);
        const auto announcements = model->requestsOf(0xBB, false);
        ASSERT_EQ(announcements.size(), 1U);
        EXPECT_EQ(announcements[0].value, c.value);
        EXPECT_EQ(announcements[0].index, c.index);
        EXPECT_TRUE(announcements[0].data.empty());
        sent += c.size;
        EXPECT_EQ(model->imageBytes(), sent);
    }
    // With reinitialisation the boards are identified again.
    model->clearRequests();
    node->loadControllerFirmware(std::vector<uint8_t>(2, 0), true);
    EXPECT_EQ(model->requestsOf(0xA1, true).size(), 1U);
    EXPECT_EQ(node->getSerialNumber(), "AB1");
}

TEST_F(CdkNodeLifecycle, BoardIdsAreWrittenInFormatTwoInsideTheBracketAndReadAgain)
{
    start({.controllerIdFormat = 1});
    Plugin::BoardIdentifications ids;
    ids[0] = {.moduleType = 0x0909, .hwVersion = 2, .idValue = 0x56, .idFlag = 0};
    ids[1] = {.moduleType = 0x103, .hwVersion = 0x1000, .idValue = 0x1234};
    ids[2] = {.moduleType = 0x102, .hwVersion = 0x2000, .idValue = 0x5678};
    ids[3] = {.moduleType = 4, .hwVersion = 1, .idValue = 0x54, .idFlag = 0};
    ids[4] = {.moduleType = 4, .hwVersion = 1, .idValue = 0x55, .idFlag = 0};
    node->writeBoardIds(ids);
    EXPECT_EQ(memoryBytes(0x52, 0, 11), CdkMemoryImage::boardId(2, {0x102, 0x2000, 0x5678}));
    EXPECT_EQ(memoryBytes(0x53, 0, 11), CdkMemoryImage::boardId(2, {0x103, 0x1000, 0x1234}));
    // The controller board had a format-1 id: its data area behind the new id starts empty.
    EXPECT_EQ(model->memory(0x52)[11], 0);
    EXPECT_EQ(model->pin(6), 1);
    const HardwareVersionInternal boards = node->getHardwareVersion();
    EXPECT_EQ(boards.controllerBoard.idFormat, 2);
    EXPECT_EQ(boards.controllerBoard.idValue, 0x5678U);
    EXPECT_EQ(boards.sensorBoard.hwVersion, 0x1000);
    EXPECT_EQ(model->refusedMemoryWrites(), 0U);
}

} // namespace
} // namespace Kestravion::Test
