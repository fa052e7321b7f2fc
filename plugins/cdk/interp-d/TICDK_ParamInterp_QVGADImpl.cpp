// The QVGA-D interpreter's description: the boards it drives, the order of a system state and the check of
// its modes.
#include "plugins/cdk/interp-d/TICDK_ParamInterp_QVGADImpl.h"

#include "plugins/cdk/interp-d/QVGADParameters.h"
#include "plugins/cdk/interp-d/QVGADRegisterTable.h"

#include <array>

namespace Kestravion {
namespace {

constexpr std::array<uint16_t, 2> s_sensorHwVersions{0x1100, 0x1000};
constexpr std::array<BoardKind, 3> s_leftBoards{{{4, 1}, {0x104, 0x2000}, {0x107, 0x2100}}};
constexpr std::array<BoardKind, 3> s_rightBoards{{{4, 1}, {0x104, 0x2000}, {0x108, 0x2100}}};

constexpr auto s_stateOrder = afterModesAndVoltages(std::array<StateStep, 6>{{
        {PARAMETER_TYPE_REGION_OF_INTEREST, StateRule::WRITE},
        {PARAMETER_TYPE_FRAME_RATE, StateRule::WRITE},
        {PARAMETER_TYPE_MODULATION_FREQUENCY, StateRule::WRITE},
        {PARAMETER_TYPE_DEALIASING_FREQUENCY, StateRule::DEALIASING},
        {PARAMETER_TYPE_DEALIASING_ON, StateRule::WRITE},
        {PARAMETER_TYPE_INTEGRATION_TIME, StateRule::WRITE},
}});

// Illumination mode 1 and mixing-signals modes 2 and 3 set the same field, so they go together, and so do
// modes 0 and 0.
ErrorCode checkModes(TICDKParameterInterpreter& interpreter, const ParameterValueMap& values)
{
    const auto mixing = values.find(PARAMETER_TYPE_MIXING_SIGNALS_MODE);
    const auto illumination = values.find(PARAMETER_TYPE_ILLUMINATION_MODE);
    if (mixing == values.end() || illumination == values.end())
        return ERROR_CODE_OK;
    const auto* mixingMode = typedValue<int>(mixing->second.get());
    const auto* illuminationMode = typedValue<int>(illumination->second.get());
    const int m = mixingMode ? mixingMode->getValue() : -1;
    const int i = illuminationMode ? illuminationMode->getValue() : -1;
    if (((m == 2 || m == 3) && i == 1) || (m == 0 && i == 0))
        return ERROR_CODE_OK;
    interpreter.setLastError("incompatible Mixing signals mode and Illumination mode");
    return ERROR_CODE_INVALID_ARGUMENT;
}

const SensorDescription s_qvgaD{
        .hardware = {.firmwareAbove = 0x101,
                     .controllerBoard = {0x102, 0x2000},
                     .sensorModuleType = 0x103,
                     .sensorHwVersions = s_sensorHwVersions},
        .registers = s_qvgaDRegisters,
        .makeParameters = makeQVGADParameters,
        .fields = s_qvgaDFields,
        .systemState = {.steps = s_stateOrder,
                        .leftBoards = s_leftBoards,
                        .rightBoards = s_rightBoards,
                        .check = checkModes},
};

} // namespace

TICDK_ParamInterp_QVGADImpl::TICDK_ParamInterp_QVGADImpl()
    : TICDKParameterInterpreter(s_qvgaD)
{}

ErrorCode TICDK_ParamInterp_QVGADImpl::writeSystemState(const unsigned char* data, unsigned int size)
{
    return applySystemState(data, size);
}

} // namespace Kestravion
