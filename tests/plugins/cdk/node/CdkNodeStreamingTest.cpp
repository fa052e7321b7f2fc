// The CDK node's starts and stops on the board model: the controller reset before every start, the command
// list skipped while started, the calibration and the stream enables, the PLL check, and the failures.
#include "CdkNodeFixture.h"

#include "plugin-framework/requests/setI2CRegisterRequest.h"

namespace Kestravion::Test {
namespace {

class CdkNodeStreaming : public CdkNodeTest
{
protected:
    // A configuration whose commands are the system state and a TFC write of register 50.
    ConfigurationPtr markedConfiguration(float framerate = 30.0F)
    {
        ConfigurationPtr configuration = stateConfiguration("marked", basicState(framerate));
        configuration->getCommands().push_back(
                Utils::makeCounted<IO::setI2CRegisterRequest>(0x5C, 50, ++m_mark, 1, 3));
        return configuration;
    }

    uint32_t mark() const { return m_mark; }

    std::size_t resets() const
    {
        std::size_t count = 0;
        for (const CdkBoardModel::Request& request : model->requestsOf(0xA1, false))
            count += request.value == 1 && request.index == 0 ? 1 : 0;
        return count;
    }

private:
    uint32_t m_mark = 0;
};

TEST_F(CdkNodeStreaming, ASecondStartResetsButSkipsTheCommandsUntilTheStop)
{
    start();
    node->startStreaming(markedConfiguration());
    EXPECT_EQ(model->sensor().sensorRegister(50), mark());
    EXPECT_EQ(resets(), 1U);
    CdkStreamNotes notes = CdkModelBackend::notes();
    EXPECT_EQ(notes.enables, 1);
    ASSERT_TRUE(notes.outputFormat);
    EXPECT_EQ(notes.outputFormat->value, 1);
    EXPECT_EQ(notes.outputFormat->flag, 0);
    ASSERT_TRUE(notes.regionOfInterest);
    EXPECT_EQ(*notes.regionOfInterest, (RegionOfInterestInternal{0, 0, 320, 240}));

    const uint32_t first = mark();
    node->startStreaming(markedConfiguration());
    node->writeConfiguration(markedConfiguration());
    EXPECT_EQ(model->sensor().sensorRegister(50), first);
    EXPECT_EQ(resets(), 2U);
    EXPECT_EQ(CdkModelBackend::notes().enables, 2);

    node->stopStreaming(0);
    EXPECT_EQ(resets(), 3U);
    EXPECT_EQ(CdkModelBackend::notes().disables, 1);
    node->writeConfiguration(markedConfiguration());
    EXPECT_EQ(model->sensor().sensorRegister(50), mark());

    // An empty command list still resets, writes the calibration and enables the stream.
    node->startStreaming(ConfigurationPtr(new DepthConfiguration()));
    EXPECT_EQ(CdkModelBackend::notes().enables, 3);
}

TEST_F(CdkNodeStreaming, PllLockBitsFollowBitEightOfTheFirmwareVersion)
{
    const struct
    {
        CdkSensorModel::Sensor sensor;
        uint32_t locks;
        bool starts;
    } cases[] = {{CdkSensorModel::Sensor::QVGA_D, 0x18, true},
                 {CdkSensorModel::Sensor::QVGA_A, 0x18, false},
                 {CdkSensorModel::Sensor::QVGA_A, 0x38, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locks);
        start({.sensor = c.sensor, .pllLocks = c.locks});
        const std::string failure = failureText<Plugin::StreamingPluginException>(
                [&] { node->startStreaming(ConfigurationPtr(new DepthConfiguration())); });
        EXPECT_EQ(failure, c.starts ? "(no failure)" : "pll locks are not set");
        // A failed start disables the stream and halts the controller.
        EXPECT_EQ(CdkModelBackend::notes().disables, c.starts ? 0 : 1);
        TearDown();
    }
}

TEST_F(CdkNodeStreaming, WithoutInterpreterTheCommandsRunAndTheCalibrationFails)
{
    start({.sensorBoard = false, .intrinsicsTable = false});
    ConfigurationPtr configuration(new DepthConfiguration());
    configuration->getCommands().push_back(Utils::makeCounted<IO::setI2CRegisterRequest>(0x5C, 50, 7, 1, 3));
    configuration->getCommands().push_back(
            Utils::makeCounted<IO::setFloatParameterRequest>(PARAMETER_TYPE_FRAME_RATE, 25.0F));
    EXPECT_EQ(failureText<Plugin::StreamingPluginException>([&] { node->startStreaming(configuration); }),
              "No parameter interpreter is loaded");
    EXPECT_EQ(model->sensor().sensorRegister(50), 7U);
    // The failed start left the node stopped: commands run again.
    model->sensor().setSensorRegister(50, 0);
    node->writeConfiguration(configuration);
    EXPECT_EQ(model->sensor().sensorRegister(50), 7U);
    // A system state needs the interpreter.
    EXPECT_EQ(failureText<Plugin::NotSupportedPluginException>(
                      [&] { node->writeConfiguration(stateConfiguration("state", basicState())); }),
              "No parameter interpreter is loaded");
}

TEST_F(CdkNodeStreaming, WithoutTfcFirmwareStartsRefuseAndOnlyTheDeviceStopResets)
{
    start({.tfcFirmware = false});
    EXPECT_EQ(failureText<Plugin::StreamingPluginException>(
                      [&] { node->startStreaming(ConfigurationPtr(new DepthConfiguration())); }),
              "No FW loaded in the TOF Controller");
    EXPECT_TRUE(model->requests().empty());
    EXPECT_EQ(failureText<Plugin::ConfigurationPluginException>(
                      [&] { node->writeConfiguration(ConfigurationPtr(new DepthConfiguration())); }),
              "No FW loaded in the TOF Controller");
    EXPECT_EQ(failureText<Plugin::StreamingPluginException>(
                      [&] { node->startDevice(ConfigurationPtr(new DepthConfiguration())); }),
              "No FW loaded in the TOF Controller");
    EXPECT_EQ(resets(), 1U);
    node->stopStreaming(0);
    EXPECT_EQ(resets(), 1U);
    EXPECT_EQ(CdkModelBackend::notes().disables, 1);
    node->stopDevice();
    EXPECT_EQ(resets(), 2U);
}

TEST_F(CdkNodeStreaming, FrameRateAndFormatComeFromTheState)
{
    start();
    ConfigurationPtr configuration = stateConfiguration("rate", basicState(29.97F));
    node->updateConfigurationFromState(configuration);
    EXPECT_EQ(configuration->getFramerate(), 29);
    EXPECT_EQ(configuration->getFrameFormat(), FRAME_FORMAT_QVGA);
    EXPECT_EQ(dynamic_cast<DepthConfiguration&>(*configuration).getCameraMode(),
              static_cast<DepthConfiguration::CameraMode>(-1));

    // A state holding an I2C request, or none at all, cannot be read.
    IO::SystemStateMap mixed = basicState();
    mixed[PARAMETER_TYPE_MIXING_VOLTAGE] = Utils::makeCounted<IO::setI2CRegisterRequest>(0x5C, 1, 1, 1, 1);
    for (ConfigurationPtr bad :
         {stateConfiguration("mixed", mixed), ConfigurationPtr(new DepthConfiguration())}) {
        bad->setFramerate(12);
        EXPECT_EQ(failureText<Plugin::InvalidOperationPluginException>(
                          [&] { node->updateConfigurationFromState(bad); }),
                  "Failed to update configuration");
        EXPECT_EQ(bad->getFramerate(), 12);
    }
}

} // namespace
} // namespace Kestravion::Test
