// The depth processor's drift compensation: its phase offsets and interpolator state, moved under its lock.
#include "processing/calibration/TemperatureDriftCompensation.h"
#include "processing/simd/Processor.h"

namespace Kestravion::Calc {

namespace {

LaserTemperatureState laserTemperatureState(const Processor& processor) KESTRAVION_REQUIRES(processor._lock)
{
    return {processor._driftLastWhole, processor._driftPrevWhole, processor._driftLastFraction,
            processor._driftFractionStep};
}

void storeLaserTemperatureState(Processor& processor, const LaserTemperatureState& state)
        KESTRAVION_REQUIRES(processor._lock)
{
    processor._driftLastWhole = state.lastWhole;
    processor._driftPrevWhole = state.previousWhole;
    processor._driftLastFraction = state.lastFraction;
    processor._driftFractionStep = state.fractionStep;
}

} // namespace

float Processor::interpolateLaserTemperature(const SensorValueArray& readings)
{
    Utils::Threading::RecursiveAutoLock guard(_lock);
    LaserTemperatureState state = laserTemperatureState(*this);
    const float temperature = Calc::interpolateLaserTemperature(state, readings);
    storeLaserTemperatureState(*this, state);
    return temperature;
}

void setTemperatureDriftCompensation(Processor* processor, const SensorValueArray& readings)
{
    if (!processor)
        return;
    Utils::Threading::RecursiveAutoLock guard(processor->_lock);
    DriftCompensationState drift{processor->_calibrationPhaseOffset, processor->_phaseOffset,
                                 processor->_driftFrameCount};
    LaserTemperatureState laser = laserTemperatureState(*processor);
    compensateTemperatureDrift(processor->_processorData.temperatureCompensation, readings, drift, laser);
    processor->_phaseOffset = drift.phaseOffset;
    processor->_driftFrameCount = drift.frameCount;
    storeLaserTemperatureState(*processor, laser);
}

} // namespace Kestravion::Calc
