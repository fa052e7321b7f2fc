// The depth processor's drift compensation: its phase offsets and interpolator state, moved under its lock.
#include "processing/calibration/TemperatureDriftCompensation.h"
#include "processing/simd/Processor.h"

namespace Kestravion::Calc {

float Processor::interpolateLaserTemperature(const SensorValueArray& readings)
{
    Utils::Threading::RecursiveAutoLock guard(_lock);
    return Calc::interpolateLaserTemperature(_laserTemperature, readings);
}

void Processor::compensateDrift(const SensorValueArray& readings)
{
    Utils::Threading::RecursiveAutoLock guard(_lock);
    compensateTemperatureDrift(_processorData.temperatureCompensation, readings, _drift, _laserTemperature);
}

void setTemperatureDriftCompensation(Processor* processor, const SensorValueArray& readings)
{
    if (processor)
        processor->compensateDrift(readings);
}

} // namespace Kestravion::Calc
