// The KV160 depth node through the V4L2 back end on the emulated "kv160" camera (revision 2006): its EEPROM
// read over the bridge, and real I8IQ frames of its DVP size with its one temperature sensor read meanwhile.
#include "plugins/descriptor-store/plugins/test-rows/kv1xx-depth.h"
#include "plugins/nodes/kv160-depth/KV160DepthImpl.h"
#include "plugins/nodes/kv170v2-depth/EmulatedKV1xxStream.h"
#include "rom/sensors/PeriodicOperation.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace Kestravion::Test {
namespace {

namespace Rows = TestRows::KV1xxDepth;

using KV160EmulatedStream = EmulatedKV1xxStream<Plugin::KV160DepthImpl>;

// OVVGA, the frame format of the rows' DVP mode.
constexpr std::size_t dvpWidth = 636;
constexpr std::size_t dvpHeight = 480;

TEST_F(KV160EmulatedStream, LoadsItsLayoutOverTheBridge)
{
    start({Rows::vendor, Rows::kv160Product, Rows::kv160DigitalRevision, 0});
    EXPECT_EQ(node->getSerialNumber(), "KV160001");
    EXPECT_EQ(node->getPhaseDelay(node->getDefaultConfiguration()), 100);
    // Image registration included: the EEPROM leaves nothing to warn about.
    EXPECT_EQ(log.warnings(), std::vector<std::string>{});
}

TEST_F(KV160EmulatedStream, StreamsFramesAndReadsItsSensor)
{
    start({Rows::vendor, Rows::kv160Product, Rows::kv160DigitalRevision, 0});
    Core::DepthNodeInterface::PeriodicOperationList operations;
    node->configurePeriodicOperations(operations);
    // The KV160 watches one sensor; read it through its operation, as the "Streamer" thread does.
    Core::TemperaturePeriodicOperation* temperature = nullptr;
    for (const auto& operation : operations)
        if (auto* candidate = dynamic_cast<Core::TemperaturePeriodicOperation*>(operation.get()))
            temperature = candidate;
    ASSERT_NE(temperature, nullptr);

    node->startStreaming(node->getDefaultConfiguration());
    for (int frame = 0; frame < 5; ++frame)
        expectFrame(dvpWidth, dvpHeight);
    const float first = node->readTemperature(temperature).get(12).value;
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    expectFrame(dvpWidth, dvpHeight);
    EXPECT_NE(node->readTemperature(temperature).get(12).value, first);
    node->stopStreaming(0);

    // The node keeps no stream state: a stopped camera starts again with the whole sequence.
    node->startStreaming(node->getDefaultConfiguration());
    expectFrame(dvpWidth, dvpHeight);
    node->stopStreaming(0);
    EXPECT_EQ(log.warnings(), std::vector<std::string>{});
}

} // namespace
} // namespace Kestravion::Test
