// The KV170v2 depth node through the V4L2 back end on the emulated "kv170v2" camera: its EEPROM read over
// the bridge, the power handshake and real M8IQ frames, the sensors read while streaming.
#include "plugins/descriptor-store/plugins/test-rows/kv1xx-depth.h"
#include "plugins/nodes/kv170v2-depth/EmulatedKV1xxStream.h"
#include "plugins/nodes/kv170v2-depth/KV170v2DepthImpl.h"
#include "tools/emulation/support/EmulatedCamera.h"

#include <chrono>
#include <cstddef>
#include <linux/videodev2.h>
#include <string>
#include <thread>
#include <vector>

namespace Kestravion::Test {
namespace {

namespace Rows = TestRows::KV1xxDepth;

using KV170v2EmulatedStream = EmulatedKV1xxStream<Plugin::KV170v2DepthImpl>;

// OVVGA, the frame format of the rows' DVP mode, which holds the QVGA image at its start.
constexpr std::size_t dvpWidth = 636;
constexpr std::size_t dvpHeight = 480;

TEST_F(KV170v2EmulatedStream, StreamsFramesAndReadsItsSensors)
{
    start({Rows::vendor, Rows::kv170v2Product, Rows::kv170v2DigitalRevision, 0});
    EXPECT_EQ(node->getSerialNumber(), "KV17V2001");
    EXPECT_EQ(node->getPrvNumber(), 2100);

    Core::DepthNodeInterface::PeriodicOperationList operations;
    node->configurePeriodicOperations(operations);
    node->startStreaming(startConfiguration());
    EXPECT_TRUE(node->isFpgaPowered());
    for (int frame = 0; frame < 5; ++frame)
        expectFrame(dvpWidth, dvpHeight);
    // The camera's temperatures move every second: two reads that far apart differ.
    const SensorValueArray first = node->readTemperatures();
    EXPECT_EQ(first.size(), 4U);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    expectFrame(dvpWidth, dvpHeight);
    const SensorValueArray second = node->readTemperatures();
    EXPECT_NE(first.get(10).value, second.get(10).value);
    node->stopStreaming(0);
    EXPECT_FALSE(node->isFpgaPowered());
    // The emulated EEPROM holds the temperature compensation and the image registration.
    EXPECT_TRUE(node->getTemperatureCompensation(node->getDefaultConfiguration()).comesFromRom());
    EXPECT_EQ(log.warnings(), std::vector<std::string>{});
}

// A camera whose first frames never arrive (every DQBUF fails): the start fails, and its stop sequence leaves
// the camera stopped and unpowered rather than streaming with the FPGA on.
TEST_F(KV170v2EmulatedStream, MissingFirstFrameRunsTheStopSequence)
{
    const std::string dequeue = "fail-ioctl 0 " + std::to_string(VIDIOC_DQBUF) + " 5 ";
    ASSERT_EQ(rigCommand(dequeue + "1000"), "ok");
    start({Rows::vendor, Rows::kv170v2Product, Rows::kv170v2DigitalRevision, 0});
    const std::string failure = startFailure();
    EXPECT_EQ(rigCommand(dequeue + "0"), "ok");
    EXPECT_EQ(failure, "failed to get depth streaming data after starting device");
    EXPECT_FALSE(node->isFpgaPowered());
    EXPECT_FALSE(node->isStreamingStarted());
}

} // namespace
} // namespace Kestravion::Test
