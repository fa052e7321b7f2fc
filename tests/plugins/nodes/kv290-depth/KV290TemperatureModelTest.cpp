// Tests of the KV290 temperature drift model: the sensor a descriptor lists, the algorithms the ROM
// calibration may hold, and answers that never change between calls.
#include "plugins/nodes/kv290-depth/KV290TemperatureModel.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/FourCC.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "rom/calibration/Configuration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using ConfigurationPtr = Utils::SmartPtr<DepthBaseConfiguration>;
using SensorNames = Core::DepthNodeDescriptor::SensorNameMap;
constexpr auto mode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE;

ConfigurationPtr calibrated(ROM::TemperatureAlgorithmID algorithm, std::vector<float> temperatures)
{
    auto* depth = new DepthConfiguration(FRAME_FORMAT_QVGA, 30, mode, false,
                                         Core::createFourCC(Core::FOURCC_I8IQ), 0x0103, 0);
    ROM::Configuration calibration;
    calibration.m_temperatureCompensation1 =
            ROM::TemperatureCompensationData(algorithm, {0.5F, -0.25F, 2.0F});
    calibration.m_temperatureCompensation1Source = ROM::OBJECT_SOURCE_DEVICE;
    calibration.m_temperatureCalibration1 = ROM::TemperatureCalibrationData(std::move(temperatures));
    calibration.m_temperatureCalibration1Source = ROM::OBJECT_SOURCE_DEVICE;
    depth->setCalibration(calibration);
    return ConfigurationPtr(depth);
}

class KV290TemperatureModel : public testing::Test
{
protected:
    void describe(SensorNames sensors)
    {
        Core::DepthNodeDescriptor::Fields fields;
        fields.sensorNames = std::move(sensors);
        m_descriptor = std::make_unique<Core::DepthNodeDescriptor>(fields);
        store.setNodeDescriptor(m_descriptor.get());
    }

    Core::DescriptorStore store;

private:
    std::unique_ptr<Core::DepthNodeDescriptor> m_descriptor;
};

TEST_F(KV290TemperatureModel, OneFactorNamesTheLaserSensorTheDescriptorLists)
{
    struct Case
    {
        SensorNames sensors;
        uint32_t id;
        std::string name;
    };
    const Case cases[] = {
            {{{10, "Temperature Sensor Laser"}, {0, "Temperature Sensor QVGAD"}},
             10,
             "Temperature Sensor Laser"},
            {{{274, "Temperature Sensor 112"}, {0, "Temperature Sensor QVGAD"}},
             274,
             "Temperature Sensor 112"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        describe(c.sensors);
        const ConfigurationPtr configuration = calibrated(ROM::TEMP_ONE_FACTOR, {41.5F});
        for (int call = 0; call < 2; ++call) {
            const SensorValueArray reference =
                    Plugin::temperatureCalibrationOf(store, configuration).getSensorValues(mode);
            ASSERT_EQ(reference.size(), 1u);
            EXPECT_EQ(reference.get(c.id).value, 41.5F);
            EXPECT_EQ(reference.get(c.id).name, c.name);

            const TemperatureCompensation compensation =
                    Plugin::temperatureCompensationOf(store, configuration);
            EXPECT_TRUE(compensation.comesFromRom());
            EXPECT_EQ(compensation.getAlgorithm(), ROM::TEMP_ONE_FACTOR) << "the mode is current already";
            EXPECT_EQ(compensation.getParameterCount(), 1u);
            EXPECT_EQ(compensation.getParameter(0), 0.5F);
            EXPECT_EQ(compensation.getSensorIds(), std::vector<int>{static_cast<int>(c.id)});
        }
    }
}

TEST_F(KV290TemperatureModel, OtherAlgorithmsCarryTheirIdAloneAndUnknownOnesNone)
{
    describe({{10, "Temperature Sensor Laser"}});
    struct Case
    {
        ROM::TemperatureAlgorithmID stored;
        ROM::TemperatureAlgorithmID reported;
    };
    for (const Case& c :
         {Case{ROM::TEMP_N_FACTORS, ROM::TEMP_N_FACTORS}, Case{ROM::TEMP_NONE, ROM::TEMP_NONE},
          Case{static_cast<ROM::TemperatureAlgorithmID>(7), ROM::TEMP_NONE}}) {
        SCOPED_TRACE(static_cast<int>(c.stored));
        const ConfigurationPtr configuration = calibrated(c.stored, {41.5F});
        EXPECT_EQ(Plugin::temperatureCalibrationOf(store, configuration).getSensorValues(mode).size(), 0u);
        const TemperatureCompensation compensation = Plugin::temperatureCompensationOf(store, configuration);
        EXPECT_EQ(compensation.getAlgorithm(), c.reported);
        EXPECT_EQ(compensation.getSensorIDCount(), 0u);
    }
}

TEST_F(KV290TemperatureModel, WithoutALaserSensorOrTemperaturesNothingIsInvented)
{
    describe({{0, "Temperature Sensor QVGAD"}});
    const TemperatureCompensation compensation =
            Plugin::temperatureCompensationOf(store, calibrated(ROM::TEMP_ONE_FACTOR, {}));
    EXPECT_TRUE(compensation.getSensorIds().empty());
    EXPECT_EQ(Plugin::temperatureCalibrationOf(store, calibrated(ROM::TEMP_ONE_FACTOR, {}))
                      .getSensorValues(mode)
                      .size(),
              0u);
}

} // namespace
} // namespace Kestravion::Test
