// Tests of the arithmetic the KV1xx depth nodes share: phase offsets of the configurations, range and DVP
// frame mode from the command lists, temperatures, accelerometer periods and readings.
#include "plugins/common/kv1xx/KV1xxDepthFormulas.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/FourCC.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/requests/UVCCommandRequest.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace Kestravion::Test {
namespace {

using Plugin::KV1xxDepthFormulas;
using Writes = std::vector<std::pair<unsigned int, unsigned int>>;

// Builds configurations that differ in frame rate and offset alone; all are QVGA in close mode.
// The offset is signed, and the returned pointer owns the new object.
Utils::SmartPtr<DepthBaseConfiguration> configuration(int framerate, int16_t offset)
{
    return Utils::SmartPtr<DepthBaseConfiguration>(new DepthConfiguration(
            FRAME_FORMAT_QVGA, framerate, DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, false,
            Core::createFourCC(Core::FOURCC_PIQ), 0xFFFF, offset));
}

// A store whose descriptor's pre-common list writes the controller registers given, and which lists
// configurations at 30 fps (offset 5) and 60 fps (offset -3).
class Formulas : public testing::Test
{
protected:
    // Starts from a new descriptor, so a call replaces the writes of the one before and a test can
    // go through its cases with a single store.
    void select(const Writes& writes)
    {
        Core::DepthNodeDescriptor descriptor({.node = {.vendorId = 0x7E57, .productId = 0x0170}});
        // emplace() creates the list even when there are no writes, so the empty cases test a list
        // that is present but has no entries.
        auto& list = descriptor.preCommonSettings.emplace();
        for (const auto& [address, value] : writes)
            list.emplace_back(new IO::UVCCommandRequest(IO::UVC_PREFIX_CONTROLLER_REGISTER, address, value));
        descriptor.configurations.emplace({configuration(30, 5), configuration(60, -3)});
        store.setNodeDescriptor(&descriptor);
    }

    Core::DescriptorStore store;
};

TEST_F(Formulas, PhaseOffsetIsTheRomDelayPlusTheDescriptorOffset)
{
    select({});
    const Utils::SmartPtr<DepthBaseConfiguration> thirty = configuration(30, 0);
    // The second offset is filled in beforehand to show that applyPhaseOffset sets the first one
    // and leaves the second and its source alone.
    ROM::Configuration calibration;
    calibration.m_phaseOffset2.value = 77;
    calibration.m_phaseOffset2Source = ROM::OBJECT_SOURCE_DEVICE;
    thirty->setCalibration(calibration);

    KV1xxDepthFormulas::applyPhaseOffset(thirty, 100, store);
    // The configuration passed in has offset 0. The 5 comes from the store's entry with the same
    // frame rate: 100 + 5 = 105, and for 60 fps 100 - 3 = 97.
    EXPECT_EQ(thirty->getCalibration().m_phaseOffset1.value, 105);
    EXPECT_EQ(thirty->getCalibration().m_phaseOffset2.value, 77);
    EXPECT_EQ(thirty->getCalibration().m_phaseOffset2Source, ROM::OBJECT_SOURCE_DEVICE);

    const Utils::SmartPtr<DepthBaseConfiguration> sixty = configuration(60, 0);
    KV1xxDepthFormulas::applyPhaseOffset(sixty, 100, store);
    EXPECT_EQ(sixty->getCalibration().m_phaseOffset1.value, 97);
    // 25 fps matches no configuration in the store, so there is no offset to add and the call
    // throws instead of assuming 0.
    EXPECT_THROW(KV1xxDepthFormulas::applyPhaseOffset(configuration(25, 0), 100, store),
                 Plugin::ConfigurationPluginException);
}

TEST_F(Formulas, RangeAndDvpModeFromTheCommandLists)
{
    // The range can come from register 1005 or register 0, and is 0 when neither is written or the
    // value is 0. The DVP mode follows register 28, where 4 gives 12, 1 gives 7 and 9 gives 0;
    // without a write to it the mode is 6.
    const struct
    {
        Writes writes;
        float range;
        int dvpMode;
    } cases[] = {
            {{{1005, 0x0A0A}}, 2.498F, 6},
            {{{0, 0x0A0A}, {28, 4}}, 2.498F, 12},
            {{{28, 9}}, 0.0F, 0},
            {{{1005, 0}, {28, 1}}, 0.0F, 7},
            {{}, 0.0F, 6},
    };
    for (const auto& c : cases) {
        select(c.writes);
        // The expected range is rounded to three decimals, so the tolerance is half of the last
        // one.
        EXPECT_NEAR(KV1xxDepthFormulas::getRange(store), c.range, 0.0005F) << c.writes.size();
        EXPECT_EQ(KV1xxDepthFormulas::getDVPFrameMode(store), c.dvpMode) << c.writes.size();
    }
}

TEST_F(Formulas, AccelerometerDivisorAndPeriod)
{
    // Register 68 holds the divisor, which is 60 if the lists do not write it. The period is
    // divisor x 1000000 / 60 with the fraction dropped: 120 gives 2000000, and 1 gives 16666 from
    // 16666.67.
    const struct
    {
        Writes writes;
        float divisor;
        int64_t period;
    } cases[] = {{{}, 60.0F, 1000000},
                 {{{68, 120}}, 120.0F, 2000000},
                 {{{68, 30}}, 30.0F, 500000},
                 {{{68, 1}}, 1.0F, 16666}};
    for (const auto& c : cases) {
        select(c.writes);
        const float divisor = KV1xxDepthFormulas::accelerometerDivisor(store);
        EXPECT_EQ(divisor, c.divisor);
        EXPECT_EQ(KV1xxDepthFormulas::accelerometerPeriod(divisor), c.period);
    }
}

TEST(KV1xxFormulas, TemperatureSensorsAreSignedBytesOfTwoRegisters)
{
    // Two sensors share a register: 10 and 11 are in 53, and 13 is in 54. Ids outside 10 to 13
    // give an empty optional, not an exception.
    EXPECT_EQ(KV1xxDepthFormulas::temperatureRegister(10), std::optional<uint32_t>(53));
    EXPECT_EQ(KV1xxDepthFormulas::temperatureRegister(11), std::optional<uint32_t>(53));
    EXPECT_EQ(KV1xxDepthFormulas::temperatureRegister(13), std::optional<uint32_t>(54));
    EXPECT_EQ(KV1xxDepthFormulas::temperatureRegister(9), std::nullopt);
    EXPECT_EQ(KV1xxDepthFormulas::temperatureRegister(14), std::nullopt);
    // Even ids take the low byte and odd ids the high byte, as two's complement: 0x1E is 30 and
    // 0xE6 is 230 - 256 = -26. The bytes 0x80 and 0x7F below are the two ends of the range, -128
    // and 127.
    EXPECT_EQ(KV1xxDepthFormulas::temperatureOf(10, 0xE61E), 30.0F);
    EXPECT_EQ(KV1xxDepthFormulas::temperatureOf(11, 0xE61E), -26.0F);
    EXPECT_EQ(KV1xxDepthFormulas::temperatureOf(12, 0x7F80), -128.0F);
    EXPECT_EQ(KV1xxDepthFormulas::temperatureOf(13, 0x7F80), 127.0F);
}

TEST(KV1xxFormulas, DigitalAccelerometer)
{
    // 1229 and 2867 lie 819 below and above 2048, and that distance reads as 1. The axes differ in
    // sign: X is positive below the middle, Y above it, and Z is negative above it.
    const ROM::AccelerometerData reading = KV1xxDepthFormulas::digitalAcceleration(1229, 2867, 2867);
    EXPECT_FLOAT_EQ(reading.getX(), 1.0F);
    EXPECT_FLOAT_EQ(reading.getY(), 1.0F);
    EXPECT_FLOAT_EQ(reading.getZ(), -1.0F);
}

TEST(KV1xxFormulas, PerAxisAccelerometersFillTheirAxisOnly)
{
    const ROM::AccelerometerData calibration(0.5F, 0.25F, 0.125F);
    // 9.0 marks an axis that has not been stored yet, so a write to the wrong axis is noticed.
    ROM::AccelerometerData pending(9.0F, 9.0F, 9.0F);
    // Register 57 is X here: 1276 / 60 x 0.047 = 0.9995, with no calibration offset to subtract.
    ASSERT_TRUE(KV1xxDepthFormulas::storeCalibratedAxis(57, 1276, 60.0F, {0, 0, 0}, pending));
    EXPECT_NEAR(pending.getX(), 0.9995F, 0.0001F);
    EXPECT_EQ(pending.getY(), 9.0F);
    // Register 56 is Y, with a negative factor: 600 / 60 x -0.047 - 0.25 = -0.72. Z from register
    // 58 has the same sign: -10 x -0.047 - 0.125 = 0.345.
    ASSERT_TRUE(KV1xxDepthFormulas::storeCalibratedAxis(56, 600, 60.0F, calibration, pending));
    EXPECT_FLOAT_EQ(pending.getY(), 10.0F * -0.047F - 0.25F);
    ASSERT_TRUE(KV1xxDepthFormulas::storeCalibratedAxis(58, -600, 60.0F, calibration, pending));
    EXPECT_FLOAT_EQ(pending.getZ(), -10.0F * -0.047F - 0.125F);

    ROM::AccelerometerData kv160(0, 0, 0);
    // These readings assign the registers differently: 56 is X and 57 is Y, with Y negated. 1024
    // after the division reads as 1, so 2048 with divisor 2 also gives 1. No calibration is passed
    // in.
    ASSERT_TRUE(KV1xxDepthFormulas::storeKV160Axis(56, 1024, 1.0F, kv160));
    ASSERT_TRUE(KV1xxDepthFormulas::storeKV160Axis(57, 1024, 1.0F, kv160));
    ASSERT_TRUE(KV1xxDepthFormulas::storeKV160Axis(58, 2048, 2.0F, kv160));
    EXPECT_EQ(kv160.getX(), 1.0F);
    EXPECT_EQ(kv160.getY(), -1.0F);
    EXPECT_EQ(kv160.getZ(), 1.0F);

    // Another register, or lists that write 0 to register 68, store nothing (no division by zero).
    const ROM::AccelerometerData before = pending;
    EXPECT_FALSE(KV1xxDepthFormulas::storeCalibratedAxis(59, 100, 60.0F, calibration, pending));
    EXPECT_FALSE(KV1xxDepthFormulas::storeCalibratedAxis(57, 100, 0.0F, calibration, pending));
    EXPECT_FALSE(KV1xxDepthFormulas::storeKV160Axis(56, 100, 0.0F, pending));
    // Compares all three axes, so a refused call that had already changed one of them would fail
    // here.
    EXPECT_EQ(pending, before);
}

} // namespace
} // namespace Kestravion::Test
