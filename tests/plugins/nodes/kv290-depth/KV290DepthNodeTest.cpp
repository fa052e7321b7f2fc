// Tests of the KV290 depth node on the KV290 board model: initialisation (versions, serial number, ROM
// region), configurations and the on-the-fly choice, starts and stops with their command lists, the FPGA
// upload, low latency, auto-configuration switched off, command records, sensors and dispose.
#include "KV290NodeFixture.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/requests/getGPIORequest.h"
#include "plugin-framework/requests/getI2CRegisterRequest.h"
#include "plugin-framework/requests/setGPIORequest.h"
#include "plugin-framework/requests/setSystemStateRequest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using KV290Node = KV290NodeTest;

ConfigurationPtr withUID(const std::vector<ConfigurationPtr>& configurations, uint16_t uid)
{
    for (const ConfigurationPtr& configuration : configurations)
        if (configuration->getSectionUID() == uid)
            return configuration;
    return {};
}

TEST_F(KV290Node, InitializeReadsTheVersionsTheSerialNumberAndABlankROM)
{
    start();
    int controller = -1;
    int backend = -1;
    node->getVersions(controller, backend);
    EXPECT_EQ(controller, 0) << "read only after a configuration is applied";
    EXPECT_EQ(backend, 10);
    EXPECT_EQ(node->getSerialNumber(), "ABC1");
    EXPECT_EQ(countWarnings("ROM is not initialized"), 1u);
    EXPECT_EQ(node->getSystemInfo().lensType, ROM::LENS_TYPE_INVALID);
    EXPECT_EQ(node->getAccelerometerCalibration().getX(), 0.0F);
}

TEST_F(KV290Node, TheROMRegionEndsByTheHardwareIds)
{
    struct Case
    {
        uint32_t vendor;
        uint32_t product;
        uint32_t end;
    };
    for (const Case& c : {Case{0x04b4, 0x1003, 0x4000}, Case{0x04b4, 0x1004, 0x4000}, Case{0, 0x1003, 0x4000},
                          Case{0x6D1A, 0x0B90, 0xC000}}) {
        SCOPED_TRACE(c.product);
        start({.vendorId = c.vendor, .productId = c.product});
        uint32_t highest = 0;
        {
            const auto hold = holdBoard();
            for (const auto& transfer : camera->board().transfers())
                if (transfer.in && transfer.value == 0x151 && transfer.index >= 0x3000)
                    highest = std::max<uint32_t>(highest, transfer.index + transfer.data.size() - 2);
        }
        EXPECT_LT(highest, c.end);
        EXPECT_GE(highest, c.end - 0x100) << "the container header lies at the region's end";
        TearDown();
    }
}

TEST_F(KV290Node, SerialNumberRecordsTheNodeRefusesLeaveItEmpty)
{
    struct Case
    {
        uint16_t firmware;
        std::vector<uint8_t> record;
        std::string warning;
    };
    const Case cases[] = {
            {8, {0x0A, 0x03, 'A', 0, 'B', 0}, "Cannot read serial number - FX2 FW version is lower than 9"},
            {9, {0x0A, 0x04, 'A', 0, 'B', 0}, "Failed to get Serial Number: invalid record type"},
            {10, {0x01, 0x03}, "Failed to get Serial Number: invalid record length"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        start({.firmware = c.firmware, .serial = "", .serialRecord = c.record});
        EXPECT_EQ(node->getSerialNumber(), "");
        EXPECT_EQ(countWarnings(c.warning), 1u);
        TearDown();
    }
    start({.firmware = 9, .serial = "", .serialRecord = {0x0A, 0x03, 'A', 0, 'B', 0, 'C', 0, '1', 0}});
    EXPECT_EQ(node->getSerialNumber(), "ABC1") << "version 9 reads the record";
}

TEST_F(KV290Node, AnUnreadableFirmwareVersionIsTheLegacyProtocol)
{
    start();
    TearDown();
    attach(std::make_shared<KV290BoardModel>(9, 0x1302));
    camera->board().refuseVersionRequest(true);
    node = Utils::makeCounted<Plugin::KV290DepthImpl>();
    node->initialize(&event, &store, &data);
    int controller = -1;
    int backend = -1;
    node->getVersions(controller, backend);
    EXPECT_EQ(backend, 0);
    EXPECT_EQ(node->getSerialNumber(), "");
}

TEST_F(KV290Node, ConfigurationsGetOneSystemStateCommandAndAnInfoLineEach)
{
    start();
    const std::vector<ConfigurationPtr> first = node->getConfigurations();
    const std::vector<ConfigurationPtr> second = node->getConfigurations();
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(second.size(), 3u);
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_NE(first[i].get(), second[i].get()) << "every call builds the list anew";
        ASSERT_EQ(second[i]->getCommands().size(), 3u);
        EXPECT_EQ(second[i]->getCommands().back()->type, IO::XU_REQUEST_SET_SYSTEM_STATE);
    }
    EXPECT_TRUE(log.contains("INFO:", "[0x303] - " + first[1]->getName() + ", 4, 15, 1, false, 20, 16.5, " +
                                              std::to_string(first[1]->getFourCC().code) +
                                              ", false, 1, [0x303,0x101,]"));
    EXPECT_EQ(node->getDefaultConfiguration()->getSectionUID(), 0x0303) << "the first with a default UID";
}

TEST_F(KV290Node, OnlyConfigurationsOfTheROMsLensSensorAndIlluminationAreKept)
{
    // Ten configurations; those of UIDs 0x0102, 0x0104, 0x0106 and 0x0109 carry the ROM's three types.
    const uint16_t matching[] = {0x0102, 0x0104, 0x0106, 0x0109};
    std::vector<ConfigurationPtr> configurations;
    for (uint16_t uid = 0x0101; uid <= 0x010A; ++uid) {
        ConfigurationPtr configuration = kv290Configuration(uid, 30, {uid}, {});
        const bool match = std::find(std::begin(matching), std::end(matching), uid) != std::end(matching);
        configuration->setLensType(ROM::LENS_TYPE_NEWMAX_KV_8365A);
        configuration->setSensorType(match ? ROM::SENSOR_TYPE_OPT8241 : ROM::SENSOR_TYPE_X7310);
        configuration->setIlluminationType(uid == 0x0105 ? ROM::ILLUMINATION_TYPE_PELI_75X51
                                                         : ROM::ILLUMINATION_TYPE_RUNA_59X45);
        configurations.push_back(configuration);
    }
    start({.romSections = {systemInfoSection(1, 1, 3)}, .configurations = configurations});
    EXPECT_EQ(countWarnings("ROM is not initialized"), 0u);
    EXPECT_EQ(node->getSystemInfo().lensType, ROM::LENS_TYPE_NEWMAX_KV_8365A);
    EXPECT_EQ(node->getSystemInfo().sensorType, ROM::SENSOR_TYPE_OPT8241);
    EXPECT_EQ(node->getSystemInfo().illuminationType, ROM::ILLUMINATION_TYPE_RUNA_59X45);
    const std::vector<ConfigurationPtr> kept = node->getConfigurations();
    ASSERT_EQ(kept.size(), 4u);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i]->getSectionUID(), matching[i]) << "in descriptor order";
        EXPECT_EQ(kept[i]->getCommands().size(), 1u);
    }
    std::size_t infoLines = 0;
    for (const LogEntry& entry : log.entries())
        infoLines += entry.level == "INFO:" && entry.text.starts_with("[0x10") ? 1 : 0;
    EXPECT_EQ(infoLines, 4u);
    EXPECT_FALSE(node->getDefaultConfiguration()) << "no default section UID among them";
}

TEST_F(KV290Node, OnTheFlyConfigurationsAccumulateByTheRatioAndRefuseWhatTheyCannotFind)
{
    start();
    const std::vector<ConfigurationPtr> listed = node->getConfigurations();
    const ConfigurationPtr streaming = withUID(listed, 0x0303);
    // Index 1 names 0x0101 at 60 fps; streaming runs at 15 fps.
    const ConfigurationPtr found = node->getOnTheFlyConfiguration(1, streaming);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->getSectionUID(), 0x0101);
    EXPECT_EQ(found->getFramerate(), 15);
    EXPECT_EQ(dynamic_cast<const DepthConfiguration&>(*found).getFrameAccumulationCount(), 4);
    EXPECT_NE(found.get(), withUID(listed, 0x0101).get()) << "a clone";

    const ConfigurationPtr at45 = withUID(listed, 0x0103);
    const ConfigurationPtr slow = node->getOnTheFlyConfiguration(0, at45);
    ASSERT_TRUE(slow);
    EXPECT_EQ(dynamic_cast<const DepthConfiguration&>(*slow).getFrameAccumulationCount(), 1);

    EXPECT_FALSE(node->getOnTheFlyConfiguration(2, streaming)) << "beyond the UID list";
    const ConfigurationPtr unknown = kv290Configuration(0x0909, 15, {0x0909}, {});
    EXPECT_FALSE(node->getOnTheFlyConfiguration(0, unknown));
    const ConfigurationPtr stopped = kv290Configuration(0x0303, 0, {0x0101}, {});
    EXPECT_FALSE(node->getOnTheFlyConfiguration(0, stopped)) << "no division by a frame rate of 0";
}

TEST_F(KV290Node, AStartReplaysTheListsUploadsOnceAndReadsTheControllerVersion)
{
    start();
    const ConfigurationPtr configuration = withUID(node->getConfigurations(), 0x0303);
    clearBoard();
    node->startStreaming(configuration);
    EXPECT_EQ(writtenRegisters(), (std::vector<uint32_t>{48, 24, 25, 26}));
    const CameraModel::FpgaImage& image = *CameraModel::findFpgaImage(kv290Image);
    {
        const auto hold = holdBoard();
        EXPECT_EQ(camera->board().uploadStarts(), 1);
        EXPECT_EQ(camera->board().announcedSize(), image.size) << "announced in bytes";
        EXPECT_EQ(camera->board().imageHash(),
                  CameraModel::FX2CameraBoardModel::hash(CameraModel::fpgaImageBytes(image)));
    }
    int controller = 0;
    int backend = 0;
    node->getVersions(controller, backend);
    EXPECT_EQ(controller, 0x1302);
    // The system-state command hands the back end raw output mode 1 without dealiasing.
    EXPECT_EQ(ModelBackend::outputFormats(), (std::vector<IO::setOutputFormatRequest::OutputFormat>{{1, 0}}));
    EXPECT_THROW(node->setEnableLowLatency(false), Plugin::InvalidOperationPluginException);

    clearBoard();
    node->stopStreaming(0);
    EXPECT_EQ(writtenRegisters(), std::vector<uint32_t>{27});
    EXPECT_NO_THROW(node->setEnableLowLatency(false));
}

TEST_F(KV290Node, WithoutLowLatencyStrobeEightIsSetAndFastRatesAreRefusedUnsent)
{
    start();
    const std::vector<ConfigurationPtr> listed = node->getConfigurations();
    node->setEnableLowLatency(false);
    clearBoard();
    try {
        node->startStreaming(withUID(listed, 0x0101));
        ADD_FAILURE() << "60 fps started";
    } catch (const Plugin::StreamingPluginException& failure) {
        EXPECT_EQ(failure.message(), "Cannot disable low latency with framerate 60");
    }
    EXPECT_TRUE(controllerWrites().empty());

    ConfigurationPtr at30 = kv290Configuration(0x0505, 30, {0x0505}, {});
    ConfigurationPtr at31 = kv290Configuration(0x0505, 31, {0x0505}, {});
    EXPECT_THROW(node->startStreaming(at31), Plugin::StreamingPluginException);
    node->startStreaming(at30);
    EXPECT_EQ(writtenRegisters(), (std::vector<uint32_t>{48, 24, 7, 26}));
    EXPECT_EQ(controllerWrites()[2].value, 0x200u);
}

TEST_F(KV290Node, AFailingCommandStopsTheDeviceAndReportsItsMessage)
{
    start();
    const ConfigurationPtr failing = kv290Configuration(
            0x0505, 15, {0x0505}, {controllerWrite(25, 1), uvcCommand(IO::UVC_PREFIX_DAC, 1, 1)});
    clearBoard();
    try {
        node->startStreaming(failing);
        ADD_FAILURE() << "started";
    } catch (const Plugin::StreamingPluginException& failure) {
        EXPECT_EQ(failure.message(), "operation not supported");
    }
    EXPECT_EQ(writtenRegisters(), (std::vector<uint32_t>{48, 24, 25, 27})) << "the stop list ran";
    EXPECT_NO_THROW(node->setEnableLowLatency(true)) << "not streaming";
}

TEST_F(KV290Node, AStopListFailureStillClearsTheStreamingFlagAndTheSensorCache)
{
    start();
    descriptor->stopCommonSettings.emplace({uvcCommand(IO::UVC_PREFIX_BRIDGE_REGISTER, 1, 1)});
    store.setNodeDescriptor(descriptor.get());
    node->startStreaming(
            kv290Configuration(0x0505, 15, {0x0505}, {uvcCommand(IO::UVC_PREFIX_SENSOR_FIELD, 287, 5)}));
    EXPECT_NO_THROW(node->stopStreaming(0));
    EXPECT_NO_THROW(node->setEnableLowLatency(false)) << "the flag is cleared";
    {
        const auto hold = holdBoard();
        camera->sensor().set(154, 0x0F00);
    }
    node->process(uvcCommand(IO::UVC_PREFIX_SENSOR_FIELD, 286, 3));
    const auto hold = holdBoard();
    EXPECT_EQ(camera->sensor().value(154), 0x0F03u) << "the register is read again, not taken from the cache";
}

TEST_F(KV290Node, WithAutoConfigurationDisabledOnlyStreamingIsSwitched)
{
    start();
    data.disableAutoConfiguration = true;
    clearBoard();
    node->startStreaming(withUID(node->getConfigurations(), 0x0303));
    node->stopStreaming(0);
    EXPECT_TRUE(controllerWrites().empty());
    EXPECT_EQ(
            countWarnings("Cannot read controller version when the disableAutoConfiguration property is set"),
            1u);
    int controller = -1;
    int backend = 0;
    node->getVersions(controller, backend);
    EXPECT_EQ(controller, 0);
    Core::TemperaturePeriodicOperation laser(10, 3000000, true, true);
    EXPECT_EQ(node->readTemperature(&laser).get(10).value, 0.0F);
}

TEST_F(KV290Node, CommandRecordsReachTheirDevices)
{
    start();
    for (const unsigned int pin : {0u, 4u, 12u}) {
        try {
            node->process(Utils::makeCounted<IO::setGPIORequest>(pin, 1));
            ADD_FAILURE() << pin;
        } catch (const Plugin::ArgumentPluginException& failure) {
            EXPECT_EQ(failure.message(), "unsupported GPIO pin " + std::to_string(pin));
        }
    }
    node->process(Utils::makeCounted<IO::setGPIORequest>(11, 1));
    bool level = false;
    node->process(Utils::makeCounted<IO::getGPIORequest>(11, &level));
    EXPECT_TRUE(level);
    {
        const auto hold = holdBoard();
        camera->controller().set(16, 0x1234);
    }
    uint8_t bytes[2] = {};
    node->process(Utils::makeCounted<IO::getI2CRegisterRequest>(0x21, 16, bytes, 1, 2));
    EXPECT_EQ(bytes[0], 0x34);
    EXPECT_EQ(bytes[1], 0x12);
    for (const auto type : {2, 26, 36, 41})
        EXPECT_THROW(node->process(Utils::makeCounted<IO::UVCCommandRequest>(static_cast<IO::UVCPrefix>(type),
                                                                             0, 0)),
                     Plugin::NotSupportedPluginException);
    node->startStreaming(kv290Configuration(0x0505, 15, {0x0505}, {}));
    node->process(uvcCommand(IO::UVC_PREFIX_RESET_FPGA, 0, 0));
    EXPECT_NO_THROW(node->setEnableLowLatency(false)) << "the reset ends streaming";
}

TEST_F(KV290Node, TemperaturesAndTheAccelerometerReachTheSensorValues)
{
    start({.capabilities = 0x2});
    Core::DepthNodeInterface::PeriodicOperationList operations;
    node->configurePeriodicOperations(operations);
    EXPECT_EQ(operations.size(), 5u) << "two sensors, three axes";
    {
        const auto hold = holdBoard();
        camera->controller().set(19, 0xFF38);
        camera->sensor().set(87, 0x1F6);
        camera->controller().set(45, 300);
        camera->controller().set(46, 600);
        camera->controller().set(47, 900);
    }
    Core::TemperaturePeriodicOperation laser(10, 3000000, true, true);
    Core::TemperaturePeriodicOperation die(0, 3000000, true, true);
    node->readTemperature(&laser);
    const SensorValueArray values = node->readTemperature(&die);
    EXPECT_EQ(values.get(10).value, 56.0F);
    EXPECT_EQ(values.get(0).value, -10.0F);

    // The pre-common list writes 30 to register 48: raw / 30 x -0.047.
    Core::AccelerometerPeriodicOperation y(45, 16666, true);
    Core::AccelerometerPeriodicOperation x(46, 16666, true);
    Core::AccelerometerPeriodicOperation z(47, 16666, true);
    EXPECT_EQ(node->readAccelerometer(&y).getY(), 0.0F);
    EXPECT_EQ(node->readAccelerometer(&x).getX(), 0.0F);
    const ROM::AccelerometerData reading = node->readAccelerometer(&z);
    EXPECT_FLOAT_EQ(reading.getY(), 300.0F / 30.0F * -0.047F);
    EXPECT_FLOAT_EQ(reading.getX(), 600.0F / 30.0F * -0.047F);
    EXPECT_FLOAT_EQ(reading.getZ(), 900.0F / 30.0F * -0.047F);
}

TEST_F(KV290Node, AfterDisposeTheDeviceIsOutOfReachAndTheReadingsStay)
{
    start();
    node->dispose();
    EXPECT_EQ(node->getSerialNumber(), "ABC1");
    int controller = -1;
    int backend = -1;
    node->getVersions(controller, backend);
    EXPECT_EQ(backend, 10);
    uint8_t byte = 0;
    EXPECT_THROW(node->readROM(0x3000, &byte, 1), Plugin::InvalidOperationPluginException);
    EXPECT_THROW(node->process(controllerWrite(24, 1)), Plugin::InvalidOperationPluginException);
    EXPECT_THROW(node->startStreaming(kv290Configuration(0x0505, 15, {0x0505}, {})),
                 Plugin::StreamingPluginException);
    node = {};
}

} // namespace
} // namespace Kestravion::Test
