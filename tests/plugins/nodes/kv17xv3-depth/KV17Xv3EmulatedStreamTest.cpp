// The KV17Xv3 depth node through the V4L2 back end on the emulated "kv17xv3" camera, with its test rows: the
// tagged ROM read over the bridge, M8IQ frames, the fast switch while streaming, the system information
// written back through the node's ROM access, and the temperatures the node reads from the camera.
#include "camera-model/KV17Xv3CameraModel.h"
#include "emulation/CameraDescription.h"
#include "emulation/ControlArea.h"
#include "plugins/descriptor-store/plugins/test-rows/kv17xv3-depth.h"
#include "plugins/nodes/kv170v2-depth/EmulatedKV1xxStream.h"
#include "plugins/nodes/kv17xv3-depth/KV17Xv3DepthImpl.h"

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

namespace Rows = TestRows::KV17Xv3Depth;
using KV17Xv3EmulatedStream = EmulatedKV1xxStream<Plugin::KV17Xv3DepthImpl>;

TEST_F(KV17Xv3EmulatedStream, ReadsTheTaggedRomAndSwitchesWhileStreaming)
{
    // The getters below run before any stream is started, so they must answer from what was read
    // when the camera was opened.
    start({Rows::vendor, Rows::product, Rows::fullRevision, 0});
    EXPECT_EQ(node->getSerialNumber(), "KV17X3001");
    EXPECT_EQ(node->getPrvNumber(), 3000);
    EXPECT_EQ(node->getSystemInfo().systemInfoData.getProductionId(), "P17X-3000-A");
    EXPECT_FLOAT_EQ(node->getAccelerometerCalibration().getZ(), 0.03F);
    EXPECT_FLOAT_EQ(node->getImageRegistrationCalibration().extrinsics.T1, 0.025F);
    EXPECT_EQ(node->getDiagnosticData().getHardOverheatingCount(), 4);

    const std::vector<Core::DepthNodeInterface::ConfigurationPtr> configurations = node->getConfigurations();
    ASSERT_EQ(configurations.size(), 4U);
    EXPECT_EQ(configurations[0]->getCalibration().m_phaseOffset1.value, 120);
    EXPECT_EQ(configurations[1]->getCalibration().m_phaseOffset1.value, 140);
    // The list is compared whole and in order, so a warning for any uid but 12 and 13 fails here.
    // The two configurations checked above have their own stored offsets, 120 and 140, and must
    // not warn.
    EXPECT_EQ(log.warnings(),
              (std::vector<std::string>{
                      "Couldn't find matching calibration for 12 - using default calibration value "
                      "instead",
                      "Couldn't find matching calibration for 13 - using default calibration value "
                      "instead"}));
    // Vectors compare in order, so the order of the sensor ids counts too. This compensation names
    // 274 and 66 beside sensors 10 to 13.
    EXPECT_EQ(node->getTemperatureCompensation(configurations[0]).getSensorIds(),
              (std::vector<int>{10, 11, 12, 13, 274, 66}));
    EXPECT_EQ(node->getTemperatureCompensation(configurations[1]).getSensorIds(), (std::vector<int>{12, 11}));

    // The settings of this configuration are selected before the range is asked for. The tolerance
    // admits 2.4975 to 2.4985.
    store.selectNodeSpecificSettings(configurations[0]);
    EXPECT_NEAR(node->getRange(), 2.498F, 0.0005F);
    node->startStreaming(configurations[0]);
    for (int frame = 0; frame < 3; ++frame)
        expectFrame();
    // The switch is made with the stream running and no stop or start around it, so the next frame
    // shows that streaming went on under the second configuration.
    EXPECT_TRUE(node->tryFastConfigurationSwitch(configurations[0], configurations[1]));
    expectFrame();
    // A refused switch has to return false without harming the stream; the last expectFrame, after
    // these two refusals and the exception, checks that.
    EXPECT_FALSE(node->tryFastConfigurationSwitch(configurations[0], configurations[2]));
    EXPECT_FALSE(node->tryFastConfigurationSwitch(configurations[1], configurations[3]));
    // Nothing is asserted about the colours. An exception that escapes the call would fail the
    // test.
    node->setImuLedsColor({0x0000FF, 0x00FF00, 0xFF0000});
    EXPECT_THROW(node->setEnableAutoExposure(true), Plugin::InvalidOperationPluginException);
    expectFrame();
    node->stopStreaming(0);
    EXPECT_FALSE(node->isStreamingStarted());
}

TEST_F(KV17Xv3EmulatedStream, SystemInfoWrittenThroughTheNodeIsReadBack)
{
    start({Rows::vendor, Rows::product, Rows::fullRevision, 0});
    ROM::SystemInfo info = node->getSystemInfo();
    info.systemInfoData = ROM::SystemInfoData(GUID{}, 3001, "P17X-3001-B");
    // Marking the data as the user's is what makes the write replace the empty GUID above with the
    // node's own, as the Data1 check below expects. Data marked as the device's would keep its
    // GUID.
    info.systemInfoDataSource = ROM::OBJECT_SOURCE_USER;
    // The ROM is reached through the open device, as while streaming.
    node->startStreaming(node->getDefaultConfiguration());
    node->setSystemInfo(info);
    node->stopStreaming(0);
    // The reload makes the getters answer from the ROM again; without it they could return what
    // setSystemInfo left in memory.
    node->reloadROMLayout(true);
    const ROM::SystemInfo stored = node->getSystemInfo();
    EXPECT_EQ(stored.systemInfoData.getProductionId(), "P17X-3001-B");
    EXPECT_EQ(stored.systemInfoData.getGUID().Data1, Plugin::kv17Xv3DepthGUID.Data1);
    EXPECT_EQ(node->getPrvNumber(), 3001);
    // The serial number must survive the write, even though the PRV number goes from 3000 to 3001.
    EXPECT_EQ(node->getSerialNumber(), "KV17X3001");
}

TEST_F(KV17Xv3EmulatedStream, CameraWithoutDriversOrSectionsStreamsAndNeverSwitchesInPlace)
{
    start({Rows::vendor, Rows::product, Rows::plainRevision, 0});
    const std::vector<Core::DepthNodeInterface::ConfigurationPtr> configurations = node->getConfigurations();
    ASSERT_EQ(configurations.size(), 4U);
    node->startStreaming(configurations[0]);
    expectFrame();
    // With the full revision this same pair of configurations switches in place, so the refusal
    // here comes from the camera's revision and not from the pair.
    EXPECT_FALSE(node->tryFastConfigurationSwitch(configurations[0], configurations[1]));
    node->setImuLedsColor({0x000001, 0x010000});
    node->stopStreaming(0);
}

// Each sensor is one signed byte of a TOF controller register: 10 and 11 the low and the high byte of
// register 4, 12 and 13 those of register 5. The node's readings are held to the bytes the camera holds
// there.
TEST_F(KV17Xv3EmulatedStream, ReadsEachTemperatureSensorFromItsOwnRegisterByte)
{
    const auto control = Emulation::ControlArea::fromEnvironment();
    ASSERT_TRUE(control) << "not under the camera rig";
    const CameraModel::KV17Xv3CameraDescription* held = control->camera().video.front().kv17xv3;
    // The lambda below dereferences this pointer on each call, so the test has to stop here if it
    // is null.
    ASSERT_NE(held, nullptr);
    // The camera's registers 4 and 5.
    const auto registerValue = [&](int address) { return held->temperatures[address - 4]; };
    struct Sensor
    {
        uint32_t id;
        int address;
        int shift;
    };
    const Sensor sensors[] = {{10, 4, 0}, {11, 4, 8}, {12, 5, 0}, {13, 5, 8}};

    start({Rows::vendor, Rows::product, Rows::fullRevision, 0});
    Core::DepthNodeInterface::PeriodicOperationList operations;
    // The list is only handed to the node and is not run here; the temperatures are read by the
    // direct call below, while the stream is running.
    node->configurePeriodicOperations(operations);
    node->startStreaming(startConfiguration());
    const SensorValueArray readings = node->readTemperatures();
    node->stopStreaming(0);
    // With the contains check in the loop, the equal count proves that no sensor beyond the four
    // in the table is reported.
    EXPECT_EQ(readings.size(), std::size(sensors));
    for (const Sensor& sensor : sensors) {
        SCOPED_TRACE(sensor.id);
        ASSERT_TRUE(readings.contains(sensor.id));
        // The inner cast keeps the low eight bits after the shift and the outer one makes them
        // signed. A register of 0xF619 gives 0x19 = 25 with shift 0, and 0xF6 = -10 with shift 8.
        const auto byte =
                static_cast<int8_t>(static_cast<uint8_t>(registerValue(sensor.address) >> sensor.shift));
        // Exact comparison is sound because a float represents every int8_t value exactly.
        EXPECT_EQ(readings.get(sensor.id).value, static_cast<float>(byte));
    }
}

} // namespace
} // namespace Kestravion::Test
