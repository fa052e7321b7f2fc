// The KV17Xv3 depth node through the V4L2 back end on the emulated "kv17xv3" camera, with its test rows: the
// tagged ROM read over the bridge, M8IQ frames, the fast switch while streaming and the system information
// written back through the node's ROM access.
#include "plugins/descriptor-store/plugins/test-rows/kv17xv3-depth.h"
#include "plugins/nodes/kv170v2-depth/EmulatedKV1xxStream.h"
#include "plugins/nodes/kv17xv3-depth/KV17Xv3DepthImpl.h"

#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

namespace Rows = TestRows::KV17Xv3Depth;
using KV17Xv3EmulatedStream = EmulatedKV1xxStream<Plugin::KV17Xv3DepthImpl>;

TEST_F(KV17Xv3EmulatedStream, ReadsTheTaggedRomAndSwitchesWhileStreaming)
{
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
    EXPECT_EQ(log.warnings(),
              (std::vector<std::string>{
                      "Couldn't find matching calibration for 12 - using default calibration value "
                      "instead",
                      "Couldn't find matching calibration for 13 - using default calibration value "
                      "instead"}));
    EXPECT_EQ(node->getTemperatureCompensation(configurations[0]).getSensorIds(),
              (std::vector<int>{10, 11, 12, 13, 274, 66}));
    EXPECT_EQ(node->getTemperatureCompensation(configurations[1]).getSensorIds(), (std::vector<int>{12, 11}));

    store.selectNodeSpecificSettings(configurations[0]);
    EXPECT_NEAR(node->getRange(), 2.498F, 0.0005F);
    node->startStreaming(configurations[0]);
    for (int frame = 0; frame < 3; ++frame)
        expectFrame();
    EXPECT_TRUE(node->tryFastConfigurationSwitch(configurations[0], configurations[1]));
    expectFrame();
    EXPECT_FALSE(node->tryFastConfigurationSwitch(configurations[0], configurations[2]));
    EXPECT_FALSE(node->tryFastConfigurationSwitch(configurations[1], configurations[3]));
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
    info.systemInfoDataSource = ROM::OBJECT_SOURCE_USER;
    // The ROM is reached through the open device, as while streaming.
    node->startStreaming(node->getDefaultConfiguration());
    node->setSystemInfo(info);
    node->stopStreaming(0);
    node->reloadROMLayout(true);
    const ROM::SystemInfo stored = node->getSystemInfo();
    EXPECT_EQ(stored.systemInfoData.getProductionId(), "P17X-3001-B");
    EXPECT_EQ(stored.systemInfoData.getGUID().Data1, Plugin::kv17Xv3DepthGUID.Data1);
    EXPECT_EQ(node->getPrvNumber(), 3001);
    EXPECT_EQ(node->getSerialNumber(), "KV17X3001");
}

TEST_F(KV17Xv3EmulatedStream, CameraWithoutDriversOrSectionsStreamsAndNeverSwitchesInPlace)
{
    start({Rows::vendor, Rows::product, Rows::plainRevision, 0});
    const std::vector<Core::DepthNodeInterface::ConfigurationPtr> configurations = node->getConfigurations();
    ASSERT_EQ(configurations.size(), 4U);
    node->startStreaming(configurations[0]);
    expectFrame();
    EXPECT_FALSE(node->tryFastConfigurationSwitch(configurations[0], configurations[1]));
    node->setImuLedsColor({0x000001, 0x010000});
    node->stopStreaming(0);
}

} // namespace
} // namespace Kestravion::Test
