// The KV290's temperature calibration and compensation from the ROM calibration of a configuration.
#include "plugins/nodes/kv290-depth/KV290TemperatureModel.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "rom/calibration/Configuration.h"

#include <optional>
#include <string>
#include <unordered_map>

namespace Kestravion::Plugin {
namespace {

struct DriftSensor
{
    uint32_t id;
    const char* name;
};

constexpr DriftSensor laserDegrees{10, "Temperature Sensor Laser"};
constexpr DriftSensor laserSixteenths{274, "Temperature Sensor 112"};

std::optional<DriftSensor> driftSensor(const Core::DescriptorStore& store)
{
    const SensorValueArray listed = store.getSensorValueArray();
    if (listed.contains(laserDegrees.id))
        return laserDegrees;
    if (listed.contains(laserSixteenths.id))
        return laserSixteenths;
    return std::nullopt;
}

const DepthConfiguration& depthOf(const Utils::SmartPtr<DepthBaseConfiguration>& configuration)
{
    const auto* depth = dynamic_cast<const DepthConfiguration*>(configuration.get());
    if (!depth)
        throw ArgumentPluginException("the temperature model needs a depth configuration");
    return *depth;
}

} // namespace

TemperatureCalibration temperatureCalibrationOf(const Core::DescriptorStore& store,
                                                const Utils::SmartPtr<DepthBaseConfiguration>& configuration)
{
    const DepthConfiguration& depth = depthOf(configuration);
    const ROM::Configuration calibration = depth.getCalibration();
    TemperatureCalibration result;
    if (calibration.m_temperatureCompensation1.algorithm != ROM::TEMP_ONE_FACTOR)
        return result;
    const std::optional<DriftSensor> sensor = driftSensor(store);
    std::unordered_map<uint32_t, std::string> names;
    if (sensor)
        names.emplace(sensor->id, sensor->name);
    SensorValueArray values(names);
    const std::vector<float>& temperatures = calibration.m_temperatureCalibration1.values;
    if (sensor && !temperatures.empty())
        values.set(sensor->id, temperatures.front());
    result.setSensorValues(depth.getCameraMode(), values);
    return result;
}

TemperatureCompensation
temperatureCompensationOf(const Core::DescriptorStore& store,
                          const Utils::SmartPtr<DepthBaseConfiguration>& configuration)
{
    const DepthConfiguration& depth = depthOf(configuration);
    const ROM::Configuration calibration = depth.getCalibration();
    TemperatureCompensation::TemperatureCompensationData record;
    const ROM::TemperatureAlgorithmID algorithm = calibration.m_temperatureCompensation1.algorithm;
    switch (algorithm) {
    case ROM::TEMP_ONE_FACTOR: {
        record.algorithm = algorithm;
        record.parameterCount = 1;
        record.parameters = calibration.m_temperatureCompensation1.parameters;
        record.calibrationTemperatures = calibration.m_temperatureCalibration1.values;
        record.sensorIdCount = 1;
        if (const std::optional<DriftSensor> sensor = driftSensor(store))
            record.sensorIds = {static_cast<int>(sensor->id)};
        break;
    }
    case ROM::TEMP_TWO_FACTORS:
    case ROM::TEMP_N_FACTORS:
    case ROM::TEMP_SMOOTHING_FACTORS:
        record.algorithm = algorithm;
        break;
    default:
        record.algorithm = ROM::TEMP_NONE;
        break;
    }
    TemperatureCompensation::DataMap data;
    data.emplace(depth.getCameraMode(), record);
    TemperatureCompensation compensation;
    compensation.setTemperatureCompensationData(data, true);
    compensation.setCurrentMode(depth.getCameraMode());
    return compensation;
}

} // namespace Kestravion::Plugin
