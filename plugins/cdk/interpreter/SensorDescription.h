// What one sensor's interpreter library tells the shared core: the boards it drives, its register table and
// parameters, the fields the shared parameters and the calibration use, and the order of a system state.
#pragma once

#include "plugin-framework/configurations/ParameterTypes.h"
#include "plugins/cdk/interpreter/ParameterInternal.h"
#include "plugins/cdk/interpreter/ParameterValue.h"
#include "plugins/cdk/interpreter/SubRegister.h"

#include <array>
#include <cstdint>
#include <span>

namespace Kestravion {

// Field numbers in the sensor's register table.
struct SensorFields
{
    // Timing.
    uint32_t clock;            // reference clock in MHz
    uint32_t microFrames;      // micro-frames per frame
    uint32_t framePeriod;      // frame period in clock cycles
    uint32_t periodCleared;    // cleared after each frame-period write
    uint32_t rawSelector;      // 15 doubles the frame period
    uint32_t dealiasingEnable; // one bit
    uint32_t integrationDuty;
    // Region of interest.
    uint32_t firstRow;
    uint32_t lastRow;
    uint32_t firstColumnPair;
    uint32_t lastColumnPair;
    // Calibration.
    uint32_t phaseOffsetDisable;
    uint32_t phaseOffset1;
    uint32_t phaseOffset2;
    uint32_t temperatureDisable;
    uint32_t illuminationReference;
    uint32_t sensorReference;
    uint32_t coefficient0;
    uint32_t coefficient0Copy;
    uint32_t coefficient1;
    uint32_t coefficient1Copy;
    // Phase scaling.
    uint32_t scalingOff;
    uint32_t modulationTerm; // the modulation frequency as a multiple of the common divisor
    uint32_t dealiasingTerm; // the dealiasing frequency likewise
    uint32_t scalingShift;
};

// An identification memory's (moduleType, hwVersion).
struct BoardKind
{
    uint32_t moduleType;
    uint16_t hwVersion;
};

// The boards a library accepts: the CDK board ids (0x0451:0x9100, revision 0, interface 0), a loaded
// controller firmware above firmwareAbove, and these controller and sensor boards.
struct HardwareMatch
{
    uint32_t firmwareAbove;
    BoardKind controllerBoard;
    uint32_t sensorModuleType;
    std::span<const uint16_t> sensorHwVersions;
};

// How writeSystemState treats one parameter of its order.
enum class StateRule
{
    WRITE,
    // Written only when the illumination board at I2C 0x54 (left) or 0x55 (right) is fitted and of a kind
    // the sequence lists.
    LEFT_BOARD,
    RIGHT_BOARD,
    // A failure stops the state only while the state turns dealiasing on.
    DEALIASING,
};

struct StateStep
{
    ParameterType type;
    StateRule rule;
};

// How every sensor's state starts: the modes and the voltages, before the image and the timing.
inline constexpr std::array<StateStep, 7> s_modeAndVoltageSteps{{
        {PARAMETER_TYPE_MICRO_FRAME_NUMBER, StateRule::WRITE},
        {PARAMETER_TYPE_ILLUMINATION_MODE, StateRule::WRITE},
        {PARAMETER_TYPE_MIXING_SIGNALS_MODE, StateRule::WRITE},
        {PARAMETER_TYPE_RAW_OUTPUT_MODE, StateRule::WRITE},
        {PARAMETER_TYPE_MIXING_VOLTAGE, StateRule::WRITE},
        {PARAMETER_TYPE_LEFT_ILLUMINATION_VOLTAGE, StateRule::LEFT_BOARD},
        {PARAMETER_TYPE_RIGHT_ILLUMINATION_VOLTAGE, StateRule::RIGHT_BOARD},
}};

// The mode and voltage steps followed by a sensor's own.
template <std::size_t count>
consteval std::array<StateStep, s_modeAndVoltageSteps.size() + count>
afterModesAndVoltages(const std::array<StateStep, count>& steps)
{
    std::array<StateStep, s_modeAndVoltageSteps.size() + count> all{};
    std::size_t i = 0;
    for (const StateStep& step : s_modeAndVoltageSteps)
        all[i++] = step;
    for (const StateStep& step : steps)
        all[i++] = step;
    return all;
}

// The check a library makes of a whole state before writing anything: ERROR_CODE_OK, or a failure code with
// the interpreter's last error set.
class TICDKParameterInterpreter;
using StateCheck = ErrorCode (*)(TICDKParameterInterpreter& interpreter, const ParameterValueMap& values);

struct SystemStateSequence
{
    std::span<const StateStep> steps;
    std::span<const BoardKind> leftBoards;
    std::span<const BoardKind> rightBoards;
    StateCheck check; // may be null
};

struct SensorDescription
{
    HardwareMatch hardware;
    std::span<const SubRegisterRow> registers;
    ParameterMap (*makeParameters)();
    const SensorFields& fields;
    SystemStateSequence systemState;
};

} // namespace Kestravion
