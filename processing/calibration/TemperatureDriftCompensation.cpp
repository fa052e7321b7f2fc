// The temperature drift models and the laser temperature interpolator.
#include "processing/calibration/TemperatureDriftCompensation.h"

#include "processing/calibration/PhaseUnits.h"

#include "foundation/messages/ZQLogger.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace Kestravion::Calc {

namespace {

// Rounds half away from zero in double precision, as a 32-bit integer; a value outside that range, or not a
// number, gives the processor's "indefinite" 0x80000000, so the narrowing that follows is always defined.
int32_t roundToInt32(float value)
{
    const double rounded = std::round(static_cast<double>(value));
    // Written as a negation so that not a number, for which every such comparison is false, takes
    // this branch too. Exactly -2147483648 also lands here and gets its own value back.
    if (!(std::fabs(rounded) < 2147483648.0))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(rounded);
}

// One line of the report after the correction: a float, or a sensor id in hexadecimal.
struct DriftReportLine
{
    const char* format;
    float value;
    uint32_t sensorId;
    // Chooses which of value and sensorId is reported; the other one is only a filler.
    bool isSensorId;
};

// What a drift model hands back. A model that lacks an input returns it with applied still false,
// and then radians and lines are not used. The % in header takes the frame count.
struct DriftCorrection
{
    bool applied = false;
    float radians = 0.0F;
    const char* header = "setTemperatureDriftCompensation: compensationDone after % frames";
    std::vector<DriftReportLine> lines;
};

// The readings of the calibration for the current camera mode, the model's sensor id i and parameter i, each
// only when the compensation holds them.
struct DriftModelInputs
{
    const TemperatureCompensation& compensation;
    SensorValueArray calibration;

    // The count and the list may disagree in a record built by hand: neither may be passed.
    bool hasSensors(unsigned int count) const
    {
        return compensation.getSensorIDCount() >= count && compensation.getSensorIds().size() >= count;
    }
    bool hasParameters(unsigned int count) const { return compensation.getParameterCount() >= count; }
    uint32_t sensor(unsigned int i) const { return static_cast<uint32_t>(compensation.getSensorID(i)); }
};

DriftCorrection oneFactor(const DriftModelInputs& inputs, const SensorValueArray& readings)
{
    DriftCorrection correction;
    if (inputs.calibration.size() == 0 || readings.size() == 0 || !inputs.hasSensors(1) ||
        !inputs.hasParameters(1))
        return correction;
    const uint32_t sensor = inputs.sensor(0);
    const float calibrated = inputs.calibration.get(sensor).value;
    const float measured = readings.get(sensor).value;
    // A temperature of exactly 0 counts as no reading, so either one being 0 ends the model
    // without a correction.
    if (calibrated == 0.0F || measured == 0.0F)
        return correction;
    const float c = inputs.compensation.getParameter(0);
    correction.applied = true;
    // Positive when the sensor is colder than at calibration. Calibrated at 40 and measured at 45,
    // with C = 0.01, the result is -0.05 radians.
    correction.radians = (calibrated - measured) * c;
    correction.lines = {{"C = %", c, 0, false},
                        {"calibTemperature = %", calibrated, 0, false},
                        {"temperature = %", measured, 0, false},
                        {"sensor ID = 0x%{:x}", 0.0F, sensor, true}};
    return correction;
}

DriftCorrection twoFactors(const DriftModelInputs& inputs, const SensorValueArray& readings)
{
    DriftCorrection correction;
    correction.header = "setTemperatureDriftCompensation: compensation done after % frames";
    if (inputs.calibration.size() == 0 || readings.size() == 0 || !inputs.hasSensors(2) ||
        !inputs.hasParameters(2))
        return correction;
    const uint32_t laserSensor = inputs.sensor(0);
    const uint32_t mainSensor = inputs.sensor(1);
    const float laserCalibrated = inputs.calibration.get(laserSensor).value;
    const float mainCalibrated = inputs.calibration.get(mainSensor).value;
    const float laserMeasured = readings.get(laserSensor).value;
    const float mainMeasured = readings.get(mainSensor).value;
    // All four temperatures are needed: with one at 0 there is no correction from the other sensor
    // alone.
    if (laserCalibrated == 0.0F || mainCalibrated == 0.0F || laserMeasured == 0.0F || mainMeasured == 0.0F)
        return correction;
    // Parameters and sensors are listed in opposite orders: sensor 0 is the laser and sensor 1 the
    // main one, but parameter 0 belongs to the main sensor and parameter 1 to the laser.
    const float cMain = inputs.compensation.getParameter(0);
    const float cLaser = inputs.compensation.getParameter(1);
    correction.applied = true;
    correction.radians = (mainCalibrated - mainMeasured) * cMain + (laserCalibrated - laserMeasured) * cLaser;
    correction.lines = {{"Cmain = %", cMain, 0, false},
                        {"mainCalibTemperature = %", mainCalibrated, 0, false},
                        {"mainTemperature = %", mainMeasured, 0, false},
                        {"main sensor ID = 0x%{:x}", 0.0F, mainSensor, true},
                        {"Claser = %", cLaser, 0, false},
                        {"laserCalibTemperature = %", laserCalibrated, 0, false},
                        {"laserTemperature = %", laserMeasured, 0, false},
                        {"laser sensor ID = 0x%{:x}", 0.0F, laserSensor, true}};
    return correction;
}

DriftCorrection smoothingFactors(const DriftModelInputs& inputs, const SensorValueArray& readings,
                                 LaserTemperatureState& laser)
{
    DriftCorrection correction;
    const std::size_t ids = inputs.compensation.getSensorIds().size();
    // Compares the number of sensors only, not their ids; the laser sensor's presence is checked
    // separately below. The warning is written on each call that finds a mismatch, unlike the
    // report of a correction.
    if (ids != inputs.calibration.size() || ids != readings.size()) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING,
                        "no temperature compensation done: temperature sensor count does "
                        "not match with calibration/metadata");
        return correction;
    }
    if (!inputs.calibration.contains(s_laserTemperatureSensor) ||
        !readings.contains(s_laserTemperatureSensor))
        return correction;
    const float calibrated = inputs.calibration.get(s_laserTemperatureSensor).value;
    const float raw = readings.get(s_laserTemperatureSensor).value;
    // Runs before the parameter check, so the interpolator's state follows the readings even when
    // too few parameters then prevent a correction.
    const float corrected = interpolateLaserTemperature(laser, readings);
    if (!inputs.hasParameters(3))
        return correction;
    // The coefficient is the third parameter, hence the demand for three; the first two are not
    // read here.
    const float k = inputs.compensation.getParameter(2);
    correction.applied = true;
    correction.radians = (calibrated - corrected) * k;
    correction.lines = {{"temperature compensation coefficient = %", k, 0, false},
                        {"calibTemperature = %", calibrated, 0, false},
                        {"laser sensor temperature = %", raw, 0, false},
                        {"corrected temperature = %", corrected, 0, false}};
    return correction;
}

void reportDriftCorrection(const DriftCorrection& correction, int frameCount)
{
    Utils::ScopedLogger logger;
    if (!logger)
        return;
    const std::string indent(33, ' ');
    logger->info(correction.header, frameCount);
    logger->info(indent + "driftCompensation_rad = %", correction.radians);
    for (const DriftReportLine& line : correction.lines) {
        // The two kinds need separate calls because the hexadecimal format takes the integer id,
        // not the float.
        if (line.isSensorId)
            logger->info(indent + line.format, line.sensorId);
        else
            logger->info(indent + line.format, line.value);
    }
}

// The correction in phase units, truncated toward zero; false when it is not finite or outside 16 bits.
bool correctionInPhaseUnits(float radians, int16_t& units)
{
    // One turn is 32768 units: 0.1 radians is about 521.5 and ends as 521.
    const float value = radians * 32768.0F / s_twoPiFloat;
    // The limits lie where truncation still gives a 16-bit value: -32768.9 becomes -32768 and
    // 32767.9 becomes 32767. Not a number fails both comparisons and is refused.
    if (!(value > -32769.0F && value < 32768.0F))
        return false;
    units = static_cast<int16_t>(static_cast<int32_t>(value));
    return true;
}

} // namespace

// Refines the whole-degree laser temperature with the finer raw reading. At each change of the
// whole value the state keeps a base temperature (previousWhole) and the raw reading at that
// moment (lastFraction). Until the next change, the result is the base plus the raw movement since
// then, divided by fractionStep, the raw distance taken as one degree. Each call moves the state,
// so the readings must come in order and once each.
float interpolateLaserTemperature(LaserTemperatureState& state, const SensorValueArray& readings)
{
    const auto whole = static_cast<uint8_t>(roundToInt32(readings.get(s_laserTemperatureSensor).value));
    const auto fraction = static_cast<int16_t>(roundToInt32(readings.get(s_rawLaserTemperatureSensor).value));
    // A lastWhole of 0 means not yet started. The first call then goes on to the last branch with
    // no raw movement and returns the whole value itself, for example 40. A reading that rounds to
    // 0 leaves lastWhole at 0, so the next call starts afresh.
    if (state.lastWhole == 0) {
        state.lastWhole = whole;
        state.previousWhole = whole;
        state.lastFraction = static_cast<uint16_t>(fraction);
        // A starting step that holds until a change of the whole value measures one. From 40 at
        // raw 100, a raw reading of 116 gives 40 + 16 / 32 = 40.5.
        state.fractionStep = 32;
    }
    const int last = state.lastWhole;
    const int previous = state.previousWhole;
    const int signedWhole = static_cast<int8_t>(whole);
    // Taken before the branches below overwrite lastFraction: it is the raw movement since the
    // last change of the whole value, or since the start.
    const int fractionMoved = fraction - static_cast<int16_t>(state.lastFraction);
    float result = 0.0F;
    if (signedWhole > last) {
        result = static_cast<float>(signedWhole);
        // The step is measured only between two different boundaries. Rising from 40 at raw 100 to
        // 41 at raw 132 sets it to 32. After 41, 40 and 41 again, the same boundary is crossed
        // back, previous is already 41, and the old step stays.
        if (whole != previous)
            state.fractionStep = static_cast<uint16_t>(std::abs(fractionMoved));
        state.previousWhole = whole;
        state.lastFraction = static_cast<uint16_t>(fraction);
    } else if (signedWhole < last) {
        // On a fall the temperature has only just left the upper degree, so the base is the old
        // whole value: from 41 to 40 the result is 41, and later raw movement downwards lowers it
        // from there.
        result = static_cast<float>(last);
        // When previous equals last, this fall goes back over the boundary of the last rise, or is
        // the first change since the start, and the raw movement does not span a degree.
        if (previous != last)
            state.fractionStep = static_cast<uint16_t>(std::abs(fractionMoved));
        state.previousWhole = static_cast<uint8_t>(last);
        state.lastFraction = static_cast<uint16_t>(fraction);
    } else {
        // Two whole-degree changes at the same raw reading leave no step to divide by: no refinement then.
        float q = state.fractionStep == 0
                          ? 0.0F
                          : static_cast<float>(fractionMoved) / static_cast<float>(state.fractionStep);
        // Holds the result within one degree of the base, however far the raw reading moves before
        // the whole value changes.
        if (std::fabs(q) > 1.0F)
            q = q < 0.0F ? -1.0F : 1.0F;
        result = static_cast<float>(previous) + q;
    }
    // Stored last, since the branches above compare with the old value. It follows each reading,
    // while previousWhole moves only with a change.
    state.lastWhole = whole;
    return result;
}

// Runs the model that the algorithm names and sets phaseOffset from its result. The offset is
// rebuilt from calibrationPhaseOffset on each call, so corrections do not add up. frameCount is -1
// after an applied correction and otherwise counts the calls without one.
void compensateTemperatureDrift(const TemperatureCompensation& compensation, const SensorValueArray& readings,
                                DriftCompensationState& state, LaserTemperatureState& laser)
{
    const DriftModelInputs inputs{compensation, compensation.getTemperatureCalibration().getSensorValues(
                                                        compensation.getCurrentMode())};
    DriftCorrection correction;
    switch (compensation.getAlgorithm()) {
    case ROM::TEMP_ONE_FACTOR:
        correction = oneFactor(inputs, readings);
        break;
    case ROM::TEMP_TWO_FACTORS:
        correction = twoFactors(inputs, readings);
        break;
    case ROM::TEMP_SMOOTHING_FACTORS:
        correction = smoothingFactors(inputs, readings, laser);
        break;
    case ROM::TEMP_NONE:
        // The counter leaves 0 on this same call and is not set back to 0 here, so the line is
        // written once for a state.
        if (state.frameCount == 0)
            Utils::writeLog(Utils::ZQ_LOG_INFO, "setTemperatureDriftCompensation: no compensation done");
        break;
    default:
        break;
    }

    int16_t units = 0;
    // A correction too large for 16 bits is handled like a missing one: the offset falls back to
    // the calibration's and the call is counted.
    if (correction.applied && correctionInPhaseUnits(correction.radians, units)) {
        // Only the first correction after calls without one is reported; while corrections go on,
        // frameCount stays -1 and the log stays quiet.
        if (state.frameCount >= 0)
            reportDriftCorrection(correction, state.frameCount);
        state.frameCount = -1;
        // An offset of 100 with 521 units gives -421. A difference outside 16 bits moves by 65536
        // units, which is two whole turns.
        state.phaseOffset = static_cast<int16_t>(state.calibrationPhaseOffset - units);
        return;
    }
    // Goes from -1 straight to 1: this call is the first without a correction, and 0 would bring
    // back the message for no compensation.
    if (state.frameCount == -1)
        state.frameCount = 1;
    else if (state.frameCount < std::numeric_limits<int>::max())
        ++state.frameCount;
    state.phaseOffset = state.calibrationPhaseOffset;
}

} // namespace Kestravion::Calc
