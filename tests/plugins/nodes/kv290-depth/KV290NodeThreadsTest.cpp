// The KV290 node's periodic reads on a "Streamer" thread while commands and the periodic set-up run on
// another, as the depth node server calls them: the sensor values, the accelerometer state and the sensor
// channel stay consistent.
#include "KV290NodeFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace Kestravion::Test {
namespace {

using KV290NodeThreads = KV290NodeTest;

TEST_F(KV290NodeThreads, PeriodicReadsMeetCommandsAndTheirSetUp)
{
    start({.capabilities = 0x2});
    {
        const auto hold = holdBoard();
        camera->sensor().set(87, 0x019);
        camera->controller().set(19, 0x0190);
        camera->controller().set(46, 300);
    }
    std::atomic<bool> running{true};
    std::atomic<int> wrong{0};
    std::thread streamer([&] {
        Core::TemperaturePeriodicOperation die(0, 3000000, true, true);
        Core::TemperaturePeriodicOperation laser(10, 3000000, true, true);
        Core::AccelerometerPeriodicOperation x(46, 16666, true);
        while (running) {
            node->readTemperature(&die);
            const SensorValueArray values = node->readTemperature(&laser);
            if (values.contains(0) && values.get(0).value != 25.0F && values.get(0).value != 0.0F)
                ++wrong;
            node->readAccelerometer(&x);
        }
    });
    for (unsigned int round = 0; round < 100; ++round) {
        node->process(uvcCommand(IO::UVC_PREFIX_SENSOR_FIELD, 286, round & 0xF));
        Core::DepthNodeInterface::PeriodicOperationList operations;
        node->configurePeriodicOperations(operations);
    }
    running = false;
    streamer.join();

    EXPECT_EQ(wrong, 0);
    const auto hold = holdBoard();
    EXPECT_EQ(camera->repeatedToggles(), 0);
    EXPECT_EQ(camera->sensor().value(154) & 0xF, 99u & 0xF);
}

} // namespace
} // namespace Kestravion::Test
