// The sensor readings measured at calibration, per camera mode.
#include "rom/sensors/TemperatureCalibration.h"

namespace Kestravion {

SensorValueArray TemperatureCalibration::getSensorValues(CameraMode mode) const
{
    const auto position = m_values.find(mode);
    return position != m_values.end() ? position->second : SensorValueArray();
}

void TemperatureCalibration::setSensorValues(CameraMode mode, SensorValueArray values)
{
    m_values[mode] = std::move(values);
}

} // namespace Kestravion
