// The KV170 depth node through the real V4L2 back end on the emulated "kv170v1" camera with the product
// descriptors: its calibration read over the VC0258 bridge's DMA channel, its temperature sensors and
// accelerometer over the bridge's I2C bus, and real frames of its DVP size.
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugins/nodes/kv170-depth/KV170DepthImpl.h"
#include "plugins/nodes/kv170v2-depth/EmulatedKV1xxStream.h"
#include "rom/sensors/PeriodicOperation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using KV170EmulatedStream = EmulatedKV1xxStream<Plugin::KV170DepthImpl>;

constexpr HardwareIDs kv170v1Depth{0x6D1A, 0x0A25, 131, 0};
// DVP mode 6 (register 28 written 0): HVGA.
constexpr std::size_t dvpWidth = 480;
constexpr std::size_t dvpHeight = 320;

TEST_F(KV170EmulatedStream, LoadsItsCalibrationOverTheBridge)
{
    start(kv170v1Depth);
    EXPECT_EQ(node->getSerialNumber(), "KV170V10001");
    EXPECT_EQ(node->getDVPFrameMode(), 6);
    const Core::DepthNodeInterface::ConfigurationPtr configuration = node->getDefaultConfiguration();
    const auto* depth = dynamic_cast<const DepthConfiguration*>(configuration.get());
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(node->getPhaseDelay(configuration),
              depth->getCameraMode() == DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE ? 100 : 200);
    const ImageRegistrationCalibration registration = node->getImageRegistrationCalibration();
    EXPECT_FLOAT_EQ(registration.extrinsics.T1, 0.025F);
    EXPECT_EQ(log.warnings(), std::vector<std::string>{});
}

TEST_F(KV170EmulatedStream, StreamsFramesAndReadsItsSensors)
{
    start(kv170v1Depth);
    Core::DepthNodeInterface::PeriodicOperationList operations;
    node->configurePeriodicOperations(operations);
    std::vector<Core::TemperaturePeriodicOperation*> temperatures;
    Core::AccelerometerPeriodicOperation* accelerometer = nullptr;
    for (const auto& operation : operations) {
        if (auto* temperature = dynamic_cast<Core::TemperaturePeriodicOperation*>(operation.get()))
            temperatures.push_back(temperature);
        else
            accelerometer = dynamic_cast<Core::AccelerometerPeriodicOperation*>(operation.get());
    }
    ASSERT_EQ(temperatures.size(), 4U);
    ASSERT_NE(accelerometer, nullptr);

    node->startStreaming(startConfiguration());
    for (int frame = 0; frame < 5; ++frame)
        expectFrame(dvpWidth, dvpHeight);

    data._noFan = true;
    SensorValueArray values;
    for (Core::TemperaturePeriodicOperation* temperature : temperatures)
        values = node->readTemperature(temperature);
    EXPECT_EQ(values.get(0x48).value, 30.0F);
    EXPECT_EQ(values.get(0x4F).value, 33.0F);
    // All cool: the fan the start assumed running is switched off.
    EXPECT_FALSE(node->fanOn());
    EXPECT_FLOAT_EQ(node->readAccelerometer(accelerometer).getZ(), 1.0F);
    expectFrame(dvpWidth, dvpHeight);
    node->stopStreaming(0);

    int controller = 0;
    int backend = 0;
    node->getVersions(controller, backend);
    EXPECT_EQ(controller, 0x0131);
    EXPECT_EQ(backend, 0x01020304);
    EXPECT_EQ(log.warnings(), std::vector<std::string>{});
}

} // namespace
} // namespace Kestravion::Test
