// Helpers of the calibration tests: sensor readings, temperature compensation models, and a private
// calibration folder at the installation root for tests that run in the sandbox.
#pragma once

#include "processing/calibration/DepthCalibrationFile.h"

#include "foundation/system/FileUtils.h"
#include "rom/sensors/TemperatureCompensation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <sys/mount.h>
#include <utility>
#include <vector>

namespace Kestravion::Test {

constexpr auto s_compensationMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE;

using Readings = std::vector<std::pair<uint32_t, float>>;

inline SensorValueArray sensorReadings(const Readings& values)
{
    SensorValueArray array;
    for (const auto& [id, value] : values)
        array.addSensor(SENSOR_TYPE_DEFAULT, id, "sensor", value);
    return array;
}

// A compensation whose current mode uses the model, with the given calibration temperatures.
inline TemperatureCompensation temperatureCompensation(ROM::TemperatureAlgorithmID algorithm,
                                                       std::vector<float> parameters, std::vector<int> ids,
                                                       const Readings& calibration)
{
    TemperatureCompensation::TemperatureCompensationData data;
    data.algorithm = algorithm;
    data.parameterCount = static_cast<uint32_t>(parameters.size());
    data.parameters = std::move(parameters);
    data.sensorIdCount = static_cast<uint32_t>(ids.size());
    data.sensorIds = std::move(ids);
    TemperatureCompensation result;
    result.setTemperatureCompensationData({{s_compensationMode, data}}, false);
    result.setCurrentMode(s_compensationMode);
    TemperatureCalibration temperatures;
    temperatures.setSensorValues(s_compensationMode, sensorReadings(calibration));
    result.setTemperatureCalibration(temperatures);
    return result;
}

// An empty tmpfs over the installation's calibration folder for its lifetime; only the sandbox's private
// mount namespace allows it. Check mounted() before use.
class PrivateCalibrationFolder
{
public:
    PrivateCalibrationFolder()
    {
        std::string root;
        Utils::getNativeKVRootDirectory(root);
        m_folder = root + Calc::s_calibrationFolder;
        m_mounted = ::mount("kestravion-calibration", m_folder.c_str(), "tmpfs", 0, "mode=0755,size=4m") == 0;
    }
    ~PrivateCalibrationFolder()
    {
        if (m_mounted)
            ::umount(m_folder.c_str());
    }
    PrivateCalibrationFolder(const PrivateCalibrationFolder&) = delete;
    PrivateCalibrationFolder& operator=(const PrivateCalibrationFolder&) = delete;

    bool mounted() const { return m_mounted; }
    std::string path(const std::string& name) const { return m_folder + name; }
    const std::string& folder() const { return m_folder; }

private:
    std::string m_folder;
    bool m_mounted = false;
};

} // namespace Kestravion::Test
