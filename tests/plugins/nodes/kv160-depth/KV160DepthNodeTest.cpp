// Tests of the KV160 depth node's own rules over the OV0570 bridge model behind the model back end: no
// CTRL without the handshake flag and a wait at every start with it, video sync written on every call, its
// accelerometers and its one temperature operation, and failures of the start.
#include "plugin-framework/PluginException.h"
#include "plugins/nodes/kv160-depth/KV160DepthImpl.h"
#include "plugins/nodes/kv170v2-depth/KV1xxNodeFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

class KV160Node : public KV1xxNodeTest<Plugin::KV160DepthImpl>
{};

// The two revisions' descriptors: flags 0x102 (no handshake), capability 0x2 with register 68 = 30 and
// capability 0x1 with register 68 = 1.
constexpr NodeSetUp perAxisRevision{.flags = 0x102, .capabilities = 0x2, .register68 = 30};
constexpr NodeSetUp digitalRevision{.flags = 0x102, .capabilities = 0x1, .register68 = 1};

TEST_F(KV160Node, StartsWithoutCtrlUnlessTheFlagAsksAndWaitsAtEveryStart)
{
    start(perAxisRevision);
    node->startStreaming(closeMode);
    node->stopStreaming(0);
    EXPECT_EQ(model->registerReads(ctrlIndex, 0), 0);
    int controller = 0;
    int backend = 0;
    node->getVersions(controller, backend);
    EXPECT_EQ(backend, 0x01020304);

    TearDown();
    start({.flags = 0x108, .capabilities = 0x2});
    node->startStreaming(closeMode);
    node->stopStreaming(0);
    node->startStreaming(closeMode);
    EXPECT_EQ(model->registerReads(ctrlIndex, 0), 2);
}

TEST_F(KV160Node, StartFailuresStopAndReportAStreamingFailure)
{
    const struct
    {
        std::vector<uint32_t> ctrl;
        const char* failure;
    } cases[] = {{{0}, "Camera has been powered down"},
                 {{3}, "Critical error during camera power up"},
                 {{7}, "Invalid CTRL value: 7"}};
    start({.flags = 0x108});
    for (const auto& c : cases) {
        model->queueRegisterReads(ctrlIndex, 0, c.ctrl);
        try {
            node->startStreaming(closeMode);
            ADD_FAILURE() << c.failure;
        } catch (const Plugin::StreamingPluginException& failure) {
            EXPECT_STREQ(failure.what(), c.failure);
        }
    }
    // A failing command list runs the stop list before the failure is reported.
    ModelBackend::detach();
    EXPECT_THROW(node->startStreaming(closeMode), Plugin::StreamingPluginException);
}

TEST_F(KV160Node, PowerWaitStuckInAChangeTimesOutInRealTime)
{
    start({.flags = 0x108});
    model->setRegister(ctrlIndex, 0, 1);
    try {
        node->startStreaming(closeMode);
        ADD_FAILURE() << "started";
    } catch (const Plugin::StreamingPluginException& failure) {
        EXPECT_STREQ(failure.what(), "Camera power up timedout");
    }
    EXPECT_GE(model->registerReads(ctrlIndex, 0), 15);
}

TEST_F(KV160Node, VideoSyncWritesBothStrobesOnEveryCall)
{
    start(perAxisRevision);
    node->setEnableVideoSync(closeMode, true);
    node->setEnableVideoSync(closeMode, true);
    node->setEnableVideoSync(longRange, true);
    EXPECT_EQ(tofWrites(26), (std::vector<uint32_t>{0x2000, 0x2000, 0x2000}));
    EXPECT_EQ(tofWrites(75), (std::vector<uint32_t>{0, 0, 0x0001}));
    EXPECT_TRUE(node->getEnableVideoSync());
    EXPECT_TRUE(log.contains("INFO:", "Enabling video sync"));
    EXPECT_EQ(node->getModeFrameCount(closeMode), 3);
}

TEST_F(KV160Node, OneTemperatureOperationForSensorTwelve)
{
    start(perAxisRevision);
    Core::DepthNodeInterface::PeriodicOperationList operations;
    node->configurePeriodicOperations(operations);
    ASSERT_EQ(operations.size(), 4U);
    auto* temperature = dynamic_cast<Core::TemperaturePeriodicOperation*>(operations.front().get());
    ASSERT_NE(temperature, nullptr);
    EXPECT_EQ(temperature->getRegAddress(), 12U);

    // A read for another sensor still reads and stores it.
    model->setRegister(tofIndex, 53, 0xE61E);
    Core::TemperaturePeriodicOperation sensorB(11, 30000000, true, true);
    EXPECT_EQ(node->readTemperature(&sensorB).get(11).value, -26.0F);
}

TEST_F(KV160Node, DigitalAccelerometerOneAxisPerReadAtOneOver1024)
{
    start(digitalRevision);
    model->setRegister(tofIndex, 56, 1024);
    model->setRegister(tofIndex, 57, 1024);
    model->setRegister(tofIndex, 58, 512);
    Core::AccelerometerPeriodicOperation x(56, 16666, true);
    Core::AccelerometerPeriodicOperation y(57, 16666, true);
    Core::AccelerometerPeriodicOperation z(58, 16666, true);
    EXPECT_EQ(node->readAccelerometer(&x).getX(), 0.0F);
    EXPECT_EQ(node->readAccelerometer(&y).getY(), 0.0F);
    const ROM::AccelerometerData reading = node->readAccelerometer(&z);
    EXPECT_EQ(reading.getX(), 1.0F);
    EXPECT_EQ(reading.getY(), -1.0F);
    EXPECT_EQ(reading.getZ(), 0.5F);
}

TEST_F(KV160Node, RegisterSixtyEightWrittenAsZeroNeverDivides)
{
    start({.flags = 0x102, .capabilities = 0x1, .register68 = 0});
    model->setRegister(tofIndex, 56, 1024);
    Core::AccelerometerPeriodicOperation x(56, 0, true);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(node->readAccelerometer(&x).getX(), 0.0F);
}

} // namespace
} // namespace Kestravion::Test
