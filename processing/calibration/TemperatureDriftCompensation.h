// Temperature drift compensation: the phase correction that the difference between a frame's temperatures and
// the calibration's moves the phase offset by, and the sub-degree laser temperature interpolator.
#pragma once

#include "rom/sensors/SensorValueArray.h"
#include "rom/sensors/TemperatureCompensation.h"

#include <cstdint>

namespace Kestravion::Calc {

// Sensor ids that the smoothing model reads: the laser temperature in whole degrees, and a raw reading that
// keeps moving within a degree.
constexpr uint32_t s_laserTemperatureSensor = 12;
constexpr uint32_t s_rawLaserTemperatureSensor = 0x112;

// What the interpolator remembers between frames; all zero until its first use.
struct LaserTemperatureState
{
    uint8_t lastWhole = 0;
    uint8_t previousWhole = 0; // the whole degree of the last change
    uint16_t lastFraction = 0; // the raw reading at the last change, as its 16 bits
    uint16_t fractionStep = 0; // raw span between the last two changes
};

// The laser temperature in degrees: the whole degree of sensor 12, refined between whole-degree changes by
// how far the raw sensor 0x112 moved, in steps of the raw span of the last change (at most one degree). A
// step of 0 refines nothing.
float interpolateLaserTemperature(LaserTemperatureState& state, const SensorValueArray& readings);

// The phase offsets and the run counter that the compensation moves.
struct DriftCompensationState
{
    int16_t calibrationPhaseOffset = 0;
    int16_t phaseOffset = 0;
    // Frames without compensation since the last compensated one (or since configuration); -1 once a run of
    // compensated frames has been reported.
    int frameCount = 0;
};

// Sets state.phaseOffset for one frame's readings: the calibration offset less the correction of the
// compensation's model, or the calibration offset alone when the model is none, lacks a parameter or a
// sensor, reads a zero temperature or gives a correction that is not finite or does not fit 16 bits. The
// first compensated frame of a run logs the report at INFO. Never throws on missing data.
void compensateTemperatureDrift(const TemperatureCompensation& compensation, const SensorValueArray& readings,
                                DriftCompensationState& state, LaserTemperatureState& laser);

} // namespace Kestravion::Calc
