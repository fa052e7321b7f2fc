// The sensor readings measured when a camera was calibrated, one set per camera mode.
#pragma once

#include "rom/sensors/SensorValueArray.h"

#include "include/Kestravion/EnumerationValues.h"

#include <map>

namespace Kestravion {

// A value type: copies are deep. Not synchronised. The camera mode is the depth node's (DepthNode::CameraMode
// of the public interface, the same type).
class TemperatureCalibration
{
public:
    using CameraMode = DepthNodeEnumerationValues::CameraMode;

    TemperatureCalibration() = default;
    TemperatureCalibration(const TemperatureCalibration& other) = default;
    TemperatureCalibration& operator=(const TemperatureCalibration& other) = default;
    ~TemperatureCalibration() = default;

    // A copy of the readings stored for mode; an empty array when none are.
    SensorValueArray getSensorValues(CameraMode mode) const;
    // Stores the readings for mode, replacing earlier ones.
    void setSensorValues(CameraMode mode, SensorValueArray values);

private:
    std::map<CameraMode, SensorValueArray> m_values;
};

} // namespace Kestravion
