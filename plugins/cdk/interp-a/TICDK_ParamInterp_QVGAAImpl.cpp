// The QVGA-A interpreter's description: the boards it drives and the order of a system state.
#include "plugins/cdk/interp-a/TICDK_ParamInterp_QVGAAImpl.h"

#include "plugins/cdk/interp-a/QVGAAParameters.h"
#include "plugins/cdk/interp-a/QVGAARegisterTable.h"

#include <array>

namespace Kestravion {
namespace {

// Gathers what the shared interpreter core needs to drive this sensor into one constant
// description: accepted hardware, register table, parameter factory, field numbers and state
// order. The constructor hands the description to the base class, and writeSystemState passes its
// data on to applySystemState unchanged.
constexpr std::array<uint16_t, 1> s_sensorHwVersions{1};
constexpr std::array<BoardKind, 1> s_illuminationBoards{{{4, 1}}};

// The modulation frequency must stay ahead of the dealiasing frequency, which is worked out from
// the PLL fields the former writes.
constexpr auto s_stateOrder = afterModesAndVoltages(std::array<StateStep, 6>{{
        {PARAMETER_TYPE_REGION_OF_INTEREST, StateRule::WRITE},
        {PARAMETER_TYPE_MODULATION_FREQUENCY, StateRule::WRITE},
        {PARAMETER_TYPE_DEALIASING_FREQUENCY, StateRule::DEALIASING},
        {PARAMETER_TYPE_DEALIASING_ON, StateRule::WRITE},
        {PARAMETER_TYPE_FRAME_RATE, StateRule::WRITE},
        {PARAMETER_TYPE_INTEGRATION_TIME, StateRule::WRITE},
}});

// Left and right illumination boards are held to the same list, so a newly accepted board goes in
// there once.
const SensorDescription s_qvgaA{
        .hardware = {.firmwareAbove = 24,
                     .controllerBoard = {2, 1},
                     .sensorModuleType = 3,
                     .sensorHwVersions = s_sensorHwVersions},
        .registers = s_qvgaARegisters,
        .makeParameters = makeQVGAAParameters,
        .fields = s_qvgaAFields,
        .systemState = {.steps = s_stateOrder,
                        .leftBoards = s_illuminationBoards,
                        .rightBoards = s_illuminationBoards,
                        .check = nullptr},
};

} // namespace

TICDK_ParamInterp_QVGAAImpl::TICDK_ParamInterp_QVGAAImpl()
    : TICDKParameterInterpreter(s_qvgaA)
{}

ErrorCode TICDK_ParamInterp_QVGAAImpl::writeSystemState(const unsigned char* data, unsigned int size)
{
    return applySystemState(data, size);
}

} // namespace Kestravion
