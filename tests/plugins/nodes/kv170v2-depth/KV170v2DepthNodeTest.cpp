// Tests of the KV170v2 depth node over the OV0570 bridge model behind the model back end: configurations
// with the camera's phase delay, strobes of illumination and video sync, the configuration retries, the CTRL
// power handshake, stop flags, a start without frames, temperatures and the accelerometer.
#include "plugin-framework/PluginException.h"
#include "plugins/nodes/kv170v2-depth/KV170v2DepthImpl.h"
#include "plugins/nodes/kv170v2-depth/KV1xxNodeFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

// These tests drive the node through its public calls and judge it by what reaches the camera
// model: the values written to the sensor's registers, the number of CTRL reads, and the warnings
// logged. Each test begins with the fixture's start(), whose arguments set the flags or
// capabilities under test, and then sets registers, or queues their reads, before the call that
// consumes them. Where a test needs a running stream, it first disables auto configuration,
// because a start with it enabled ends in an exception when the model delivers no frames. Write
// and read counts accumulate over a test, so later checks use the last write or a difference.
class KV170v2Node : public KV1xxNodeTest<Plugin::KV170v2DepthImpl>
{};

TEST_F(KV170v2Node, ConfigurationsCarryTheRomDelayPlusTheirOffset)
{
    start();
    EXPECT_EQ(node->getSerialNumber(), "NODE1");
    EXPECT_EQ(node->getPrvNumber(), 1107);
    const ConfigurationPtr configuration = node->getDefaultConfiguration();
    EXPECT_EQ(configuration->getCalibration().m_phaseOffset1.value, 105);
    EXPECT_EQ(configuration->getCalibration().m_phaseOffset2.value, 0);

    // Both configurations share one camera's delay, so the 93 between 105 and 198 comes from their
    // own offsets. The size is asserted first because the elements are indexed below.
    const std::vector<ConfigurationPtr> configurations = node->getConfigurations();
    ASSERT_EQ(configurations.size(), 2U);
    EXPECT_EQ(configurations[0]->getFramerate(), 30);
    EXPECT_EQ(configurations[0]->getCalibration().m_phaseOffset1.value, 105);
    EXPECT_EQ(configurations[1]->getCalibration().m_phaseOffset1.value, 198);
    EXPECT_NEAR(node->getRange(), 2.498F, 0.0005F);
    EXPECT_EQ(node->getDVPFrameMode(), 12);
}

TEST_F(KV170v2Node, IlluminationStrobesFollowLevelModeAndStreamState)
{
    start();
    // Before a start only the level is kept.
    node->setIlluminationLevel(DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, 49);
    EXPECT_TRUE(model->registerWrites(tofIndex).empty());
    EXPECT_EQ(node->getModeFrameCount(longRange), 0);

    store.selectNodeSpecificSettings(longRange);
    node->configureFPGA(longRange);
    EXPECT_EQ(tofWrites(27).back() & 0x0300, 0U) << "strobes 17 and 5 reset";
    EXPECT_EQ(tofWrites(26).back() & 0x0080, 0x0080U) << "saturation strobe 34 set";

    // The stream must be running for the next level change to reach the sensor; this flag lets the
    // start succeed without frames.
    data.disableAutoConfiguration = true;
    node->startStreaming(longRange);
    ASSERT_TRUE(node->isStreamingStarted());
    node->setIlluminationLevel(DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, 50);
    // Mask 0x0300 covers bits 8 and 9. Both were clear after configuring with the stored level 49,
    // and level 50 on the running stream sets both.
    EXPECT_EQ(tofWrites(27).back() & 0x0300, 0x0300U);
    EXPECT_EQ(node->getModeFrameCount(longRange), 3);
    node->setIlluminationLevel(DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, 80);
    // The close mode keeps bit 8 but drops bit 9, so the masked value falls from 0x0300 to 0x0100
    // and the mode's frame count from 3 to 1.
    EXPECT_EQ(tofWrites(27).back() & 0x0300, 0x0100U);
    EXPECT_EQ(node->getModeFrameCount(closeMode), 1);
}

TEST_F(KV170v2Node, VideoSyncWritesOnlyOnChange)
{
    start();
    node->setEnableVideoSync(closeMode, true);
    // Comparing the whole vector proves a single write, not only the right final value.
    EXPECT_EQ(tofWrites(26), std::vector<uint32_t>{0x2000});
    EXPECT_EQ(tofWrites(75), std::vector<uint32_t>{0});
    EXPECT_TRUE(node->getEnableVideoSync());

    model->clearFrames();
    const std::size_t writes = model->registerWrites(tofIndex).size();
    node->setEnableVideoSync(closeMode, true);
    // Even rewriting the same value would raise this count, so equality means the repeated call
    // wrote nothing.
    EXPECT_EQ(model->registerWrites(tofIndex).size(), writes);

    // Sync is already on, yet the mode differs, so this counts as a change: register 75 goes from
    // 0 to 1.
    node->setEnableVideoSync(longRange, true);
    EXPECT_EQ(tofWrites(75).back(), 0x0001U);
    node->setEnableVideoSync(longRange, false);
    EXPECT_EQ(tofWrites(26).back() & 0x2000, 0U);
    EXPECT_FALSE(node->getEnableVideoSync());
}

TEST_F(KV170v2Node, ConfigurationGivesUpAfterTenFailures)
{
    start();
    ModelBackend::detach();
    EXPECT_THROW(node->configureFPGA(closeMode), Plugin::IOPluginException);
    // Ten attempts give nine warnings that announce a retry; the tenth failure is logged without
    // that suffix and is thrown to the caller.
    EXPECT_EQ(
            countWarnings(
                    "configuring FPGA failed: couldn't perform I/O: no camera model attached - retrying..."),
            9U);
    // The nine retry messages contain this text too, so a count of 1 relies on whole messages
    // being compared.
    EXPECT_EQ(countWarnings("configuring FPGA failed: couldn't perform I/O: no camera model attached"), 1U);
    EXPECT_FALSE(node->isFpgaPowered());
}

TEST_F(KV170v2Node, DisabledAutoConfigurationWritesNothing)
{
    start();
    data.disableAutoConfiguration = true;
    node->configureFPGA(closeMode);
    EXPECT_TRUE(model->registerWrites(tofIndex).empty());
    // Starting from -1 shows that getVersions really stores 0 in both outputs.
    int controller = -1;
    int backend = -1;
    node->getVersions(controller, backend);
    EXPECT_EQ(controller, 0);
    EXPECT_EQ(backend, 0);
}

struct CtrlCase
{
    const char* name;
    // Values that successive reads of the CTRL register return, in order.
    std::vector<uint32_t> reads;
    // True only waits for power; false reads the state first and, on 0, writes the power-up
    // command before waiting.
    bool waitOnly;
    const char* failure; // nullptr: powered up
};

TEST_F(KV170v2Node, PowerUpFollowsTheCtrlRegister)
{
    // CTRL 1 means keep polling and 2 means powered, so {1, 1, 2} succeeds on the third read. A 0
    // is a failure while waiting but the normal starting point for a command, and 3 gives a
    // different message in each phase.
    const CtrlCase cases[] = {
            {"change then powered", {1, 1, 2}, true, nullptr},
            {"powered down while waiting", {0}, true, "Camera has been powered down"},
            {"critical", {3}, true, "Critical error during camera power up"},
            {"invalid", {7}, true, "Invalid CTRL value: 7"},
            {"commanded from powered down", {0, 2}, false, nullptr},
            {"critical before the command", {3}, false, "Critical error during power up"},
    };
    start();
    for (const CtrlCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A successful case leaves the node powered. Stopping with flag 2 clears that without
        // reading CTRL, so the next case starts unpowered.
        node->stopStreaming(2);
        model->queueRegisterReads(ctrlIndex, 0, c.reads);
        try {
            node->powerUpCamera(c.waitOnly);
            EXPECT_EQ(c.failure, nullptr);
            EXPECT_TRUE(node->isFpgaPowered());
        } catch (const Plugin::StreamingPluginException& failure) {
            ASSERT_NE(c.failure, nullptr) << failure.what();
            EXPECT_STREQ(failure.what(), c.failure);
            EXPECT_FALSE(node->isFpgaPowered());
        }
    }
    // The command was written once, after the powered-down read.
    const auto writes = model->registerWrites(ctrlIndex);
    // The count spans all the cases: those that only wait, and the one that reads 3 first, must
    // not write the command.
    EXPECT_EQ(std::count(writes.begin(), writes.end(), CameraModel::RegisterFile::Write{0, 1}), 1);
}

TEST_F(KV170v2Node, PowerUpStuckInAChangeTimesOutInRealTime)
{
    start();
    // Unlike queued reads, a set register keeps its value, so every poll sees 1 until the time
    // runs out.
    model->setRegister(ctrlIndex, 0, 1);
    // The inner catch checks the message and rethrows, so that EXPECT_THROW can still check the
    // type.
    EXPECT_THROW(
            {
                try {
                    node->powerUpCamera(true);
                } catch (const Plugin::StreamingPluginException& failure) {
                    EXPECT_STREQ(failure.what(), "Camera power up timedout");
                    throw;
                }
            },
            Plugin::StreamingPluginException);
    // Only a lower bound is checked, as the number of polls depends on real time.
    EXPECT_GE(model->registerReads(ctrlIndex, 0), 15);
}

TEST_F(KV170v2Node, WithoutTheHandshakeFlagCtrlIsNeverTouched)
{
    start({.flags = 0x0});
    data.disableAutoConfiguration = true;
    node->startStreaming(closeMode);
    EXPECT_TRUE(node->isFpgaPowered());
    node->stopStreaming(0);
    // The count covers both start and stop; with the handshake flag set, stopStreaming(0) would
    // read CTRL once.
    EXPECT_EQ(model->registerReads(ctrlIndex, 0), 0);
}

TEST_F(KV170v2Node, StopFlagsChooseCheckAndStopList)
{
    const struct
    {
        uint32_t flags;
        uint32_t ctrl;
        int ctrlReads;
        // Flag 2 skips both the CTRL check and the stop list. With flags 0 or 1 CTRL is read once,
        // and the stop list is written only if it reads 2, as a write to register 2 shows.
        bool stopList;
    } cases[] = {{2, 2, 0, false}, {0, 0, 1, false}, {0, 2, 1, true}, {1, 2, 1, true}};
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " CTRL " << c.ctrl);
        model->setRegister(ctrlIndex, 0, c.ctrl);
        const int readsBefore = model->registerReads(ctrlIndex, 0);
        const std::size_t stopWrites = tofWrites(2).size();
        node->stopStreaming(c.flags);
        EXPECT_EQ(model->registerReads(ctrlIndex, 0) - readsBefore, c.ctrlReads);
        EXPECT_EQ(tofWrites(2).size() - stopWrites, c.stopList ? 1U : 0U);
        EXPECT_FALSE(node->isFpgaPowered());
        EXPECT_FALSE(node->isStreamingStarted());
    }
}

TEST_F(KV170v2Node, StartWithoutFramesEndsStopped)
{
    start();
    store.selectNodeSpecificSettings(closeMode);
    EXPECT_THROW(
            {
                try {
                    node->startStreaming(closeMode);
                } catch (const Plugin::StreamingPluginException& failure) {
                    EXPECT_STREQ(failure.what(), "failed to get depth streaming data after starting device");
                    throw;
                }
            },
            Plugin::StreamingPluginException);
    // The test never calls stopStreaming, so the failed start itself must have undone the
    // power-up.
    EXPECT_FALSE(node->isFpgaPowered());
    EXPECT_FALSE(node->isStreamingStarted());
}

TEST_F(KV170v2Node, TemperaturesEveryThreeSecondsAndTheirBytes)
{
    start();
    // Reading all temperatures is refused until configurePeriodicOperations has run.
    EXPECT_THROW(node->readTemperatures(), Plugin::InvalidOperationPluginException);
    Core::DepthNodeInterface::PeriodicOperationList operations;
    node->configurePeriodicOperations(operations);
    // Four temperature sensors plus three accelerometer axes.
    ASSERT_EQ(operations.size(), 7U);
    std::vector<unsigned int> sensors;
    std::vector<unsigned int> axes;
    for (const auto& operation : operations) {
        if (auto* temperature = dynamic_cast<Core::TemperaturePeriodicOperation*>(operation.get()))
            sensors.push_back(temperature->getRegAddress());
        else if (auto* axis = dynamic_cast<Core::AccelerometerPeriodicOperation*>(operation.get()))
            axes.push_back(axis->getRegAddress());
    }
    std::sort(sensors.begin(), sensors.end());
    EXPECT_EQ(sensors, (std::vector<unsigned int>{10, 11, 12, 13}));
    EXPECT_EQ(axes, (std::vector<unsigned int>{56, 57, 58}));

    // One register holds two signed bytes: the low byte 0x1E is 30 for sensor 10, and the high
    // byte 0xE6 is 230 - 256 = -26 for sensor 11.
    model->setRegister(tofIndex, 53, 0xE61E);
    Core::TemperaturePeriodicOperation sensorA(10, 3000000, true, true);
    Core::TemperaturePeriodicOperation sensorB(11, 3000000, true, true);
    node->readTemperature(&sensorA);
    // The second read's result also holds sensor 10, so the node keeps earlier values between
    // reads.
    const SensorValueArray values = node->readTemperature(&sensorB);
    EXPECT_EQ(values.get(10).value, 30.0F);
    EXPECT_EQ(values.get(11).value, -26.0F);
}

TEST_F(KV170v2Node, DigitalAccelerometerReadsAllAxesAtOnce)
{
    start({.capabilities = 0x1});
    // 1229 and 2867 lie 819 below and above 2048, which gives readings of magnitude 1. Registers
    // 57 and 58 hold the same value but yield opposite signs, so the sign depends on the axis.
    model->setRegister(tofIndex, 56, 1229);
    model->setRegister(tofIndex, 57, 2867);
    model->setRegister(tofIndex, 58, 2867);
    Core::AccelerometerPeriodicOperation operation(56, 2000000, true);
    const ROM::AccelerometerData reading = node->readAccelerometer(&operation);
    EXPECT_FLOAT_EQ(reading.getX(), 1.0F);
    EXPECT_FLOAT_EQ(reading.getY(), 1.0F);
    EXPECT_FLOAT_EQ(reading.getZ(), -1.0F);
}

TEST_F(KV170v2Node, PerAxisAccelerometerPublishesEveryThirdRead)
{
    start({.capabilities = 0x2});
    model->setRegister(tofIndex, 57, 1276);
    // X is read from register 57 and Y from 56, so the register order is not the axis order.
    Core::AccelerometerPeriodicOperation x(57, 2000000, true);
    Core::AccelerometerPeriodicOperation y(56, 2000000, true);
    Core::AccelerometerPeriodicOperation z(58, 2000000, true);
    // The X value is already read here but stays 0 in the result until the third axis completes
    // the set.
    EXPECT_EQ(node->readAccelerometer(&x).getX(), 0.0F);
    EXPECT_EQ(node->readAccelerometer(&y).getX(), 0.0F);
    // Divisor 120 from the lists: 1276 / 120 x 0.047.
    EXPECT_NEAR(node->readAccelerometer(&z).getX(), 1276.0F / 120.0F * 0.047F, 1e-5F);
}

} // namespace
} // namespace Kestravion::Test
