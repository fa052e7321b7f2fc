// The legacy KV290 node's periodic reads on a "Streamer" thread while another thread sets configurations,
// asks the range and switches low latency, as the depth node server and public API calls do.
#include "KV290LegacyNodeFixture.h"
#include "rom/sensors/PeriodicOperation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace Kestravion::Test {
namespace {

using KV290LegacyNodeThreads = KV290LegacyNodeTest;

TEST_F(KV290LegacyNodeThreads, PeriodicReadsMeetConfigurationRangeAndLowLatency)
{
    start({.capabilities = 0x2});
    {
        const auto hold = holdBoard();
        camera->sensor().set(87, 0x019);
        camera->controller().set(19, 0x0028);
        camera->controller().set(46, 300);
    }
    Core::DepthNodeInterface::PeriodicOperationList operations;
    node->configurePeriodicOperations(operations);
    std::atomic<bool> running{true};
    std::atomic<int> wrong{0};
    std::thread streamer([&] {
        Core::TemperaturePeriodicOperation die(0, 3000000, true, true);
        Core::TemperaturePeriodicOperation laser(10, 3000000, true, true);
        Core::AccelerometerPeriodicOperation x(46, 16666, true);
        while (running) {
            node->readTemperature(&die);
            const SensorValueArray values = node->readTemperature(&laser);
            if (values.get(0).value != 25.0F || values.get(10).value != 40.0F)
                ++wrong;
            node->readAccelerometer(&x);
        }
    });
    const ConfigurationPtr first = legacyConfiguration(0x101, 30, {});
    const ConfigurationPtr second = legacyConfiguration(0x102, 30, {});
    static_cast<DepthConfiguration*>(second.get())->setModulationFrequencies(60.0F, 0.0F);
    for (unsigned int round = 0; round < 200; ++round) {
        node->setConfiguration(round % 2 ? first : second);
        const float range = node->getRange();
        if (range != node->getRange() && range != 149896224.0F / 48000000.0F &&
            range != 149896224.0F / 60000000.0F)
            ++wrong;
        node->setEnableLowLatency(round % 2 == 0);
        node->process(i2cWrite(0x42, 2000 + 160, round & 3, 1));
    }
    running = false;
    streamer.join();

    EXPECT_EQ(wrong, 0);
    const auto hold = holdBoard();
    EXPECT_EQ(camera->repeatedToggles(), 0);
    EXPECT_EQ((camera->sensor().value(94) >> 9) & 3, 199u & 3);
}

} // namespace
} // namespace Kestravion::Test
