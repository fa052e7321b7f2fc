// Tests of the KV170v2 depth node's sensor members under threads: the periodic reads of the "Streamer"
// thread against the readers and the reconfiguration on another thread, over the model back end.
#include "plugins/nodes/kv170v2-depth/KV170v2DepthImpl.h"
#include "plugins/nodes/kv170v2-depth/KV1xxNodeFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace Kestravion::Test {
namespace {

class KV170v2Node : public KV1xxNodeTest<Plugin::KV170v2DepthImpl>
{};

TEST_F(KV170v2Node, PeriodicReadsAndCallersShareTheSensorMembers)
{
    start({.capabilities = 0x2});
    data.disableAutoConfiguration = true;
    node->startStreaming(closeMode);
    model->setRegister(tofIndex, 53, 0x1E1E);
    model->setRegister(tofIndex, 57, 600);
    Core::DepthNodeInterface::PeriodicOperationList operations;
    node->configurePeriodicOperations(operations);

    std::atomic<bool> done{false};
    std::thread streamer([&] {
        Core::TemperaturePeriodicOperation sensor(10, 3000000, true, true);
        Core::AccelerometerPeriodicOperation axis(57, 2000000, true);
        for (int i = 0; i < 200; ++i) {
            node->readTemperature(&sensor);
            node->readAccelerometer(&axis);
        }
        done = true;
    });
    int rounds = 0;
    while (!done || rounds < 10) {
        const SensorValueArray values = node->readTemperatures();
        EXPECT_EQ(values.size(), 4U);
        Core::DepthNodeInterface::PeriodicOperationList again;
        node->configurePeriodicOperations(again);
        ++rounds;
    }
    streamer.join();
    EXPECT_EQ(node->readTemperatures().get(10).value, 30.0F);
}

} // namespace
} // namespace Kestravion::Test
