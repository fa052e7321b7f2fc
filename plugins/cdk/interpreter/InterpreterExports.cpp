// The 21 plain functions of an interpreter library, written once for both libraries: each forwards to the
// instance createInstance made, and no exception crosses into the host.
#include "foundation/messages/ZQLogger.h"
#include "plugin-framework/PluginExport.h"
#include "plugin-framework/interfaces/ParameterInterpreterFunctions.h"
#include "plugins/cdk/interpreter/TICDKParameterInterpreter.h"

#include <exception>
#include <type_traits>

using namespace Kestravion;
namespace Functions = Kestravion::IO::InterpreterFunctions;

// Each export is declared with the function type of its slot, the one the host resolves it as; a definition
// that differs from it does not compile.
#define KESTRAVION_INTERPRETER_FUNCTION(name, slot)                                                          \
    KESTRAVION_PLUGIN_EXPORT std::remove_pointer_t<Functions::Signature<Functions::slot>> name;

KESTRAVION_INTERPRETER_FUNCTION(createInstance, CREATE_INSTANCE)
KESTRAVION_INTERPRETER_FUNCTION(destroyInstance, DESTROY_INSTANCE)
KESTRAVION_INTERPRETER_FUNCTION(initialize, INITIALIZE)
KESTRAVION_INTERPRETER_FUNCTION(dispose, DISPOSE)
KESTRAVION_INTERPRETER_FUNCTION(getUnitType, GET_UNIT_TYPE)
KESTRAVION_INTERPRETER_FUNCTION(getAccessMode, GET_ACCESS_MODE)
KESTRAVION_INTERPRETER_FUNCTION(setRegionOfInterest, SET_REGION_OF_INTEREST)
KESTRAVION_INTERPRETER_FUNCTION(getRegionOfInterest, GET_REGION_OF_INTEREST)
KESTRAVION_INTERPRETER_FUNCTION(getLastError, GET_LAST_ERROR)
KESTRAVION_INTERPRETER_FUNCTION(readFloat, READ_FLOAT)
KESTRAVION_INTERPRETER_FUNCTION(writeFloat, WRITE_FLOAT)
KESTRAVION_INTERPRETER_FUNCTION(readInt, READ_INT)
KESTRAVION_INTERPRETER_FUNCTION(writeInt, WRITE_INT)
KESTRAVION_INTERPRETER_FUNCTION(readBool, READ_BOOL)
KESTRAVION_INTERPRETER_FUNCTION(writeBool, WRITE_BOOL)
KESTRAVION_INTERPRETER_FUNCTION(readSystemState, READ_SYSTEM_STATE)
KESTRAVION_INTERPRETER_FUNCTION(writeSystemState, WRITE_SYSTEM_STATE)
KESTRAVION_INTERPRETER_FUNCTION(getParameterRange, GET_PARAMETER_RANGE)
KESTRAVION_INTERPRETER_FUNCTION(writeCalibration, WRITE_CALIBRATION)
KESTRAVION_INTERPRETER_FUNCTION(readCalibration, READ_CALIBRATION)
KESTRAVION_INTERPRETER_FUNCTION(getPhaseScaling, GET_PHASE_SCALING)

namespace {

// Runs call on the instance. A null instance is an invalid argument; an exception (memory running out in
// the tables or the calibration record) is logged and reported as an I/O failure, since the C interface
// cannot carry it.
template <typename Call>
ErrorCode forward(void* instance, Call call)
{
    if (!instance)
        return ERROR_CODE_INVALID_ARGUMENT;
    try {
        return call(*static_cast<TICDKParameterInterpreter*>(instance));
    } catch (const std::exception& failure) {
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "parameter interpreter failed: %", failure.what());
        return ERROR_CODE_IO;
    } catch (...) {
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "parameter interpreter failed: %", "unknown exception");
        return ERROR_CODE_IO;
    }
}

} // namespace

void* createInstance()
{
    try {
        return createParameterInterpreter().release();
    } catch (const std::exception& failure) {
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "cannot create the parameter interpreter: %", failure.what());
        return nullptr;
    }
}

void destroyInstance(void* instance)
{
    // Ownership comes back from the host with the pointer createInstance handed out.
    std::unique_ptr<TICDKParameterInterpreter> owned(static_cast<TICDKParameterInterpreter*>(instance));
}

ErrorCode initialize(void* instance, void* context, RegisterCallback readRegister,
                     RegisterCallback writeRegister, HardwareIDs ids, HardwareVersionInternal version)
{
    return forward(instance, [&](TICDKParameterInterpreter& interpreter) {
        return interpreter.initialize(context, readRegister, writeRegister, ids, version);
    });
}

void dispose(void* instance)
{
    forward(instance, [](TICDKParameterInterpreter& interpreter) {
        interpreter.dispose();
        return ERROR_CODE_OK;
    });
}

ErrorCode getUnitType(void* instance, ParameterType parameter, int* unit)
{
    return forward(instance, [&](auto& interpreter) { return interpreter.getUnitType(parameter, unit); });
}

ErrorCode getAccessMode(void* instance, ParameterType parameter, int* mode)
{
    return forward(instance, [&](auto& interpreter) { return interpreter.getAccessMode(parameter, mode); });
}

// The region of interest is written only through the system state.
ErrorCode setRegionOfInterest(void*, const RegionOfInterestInternal*)
{
    return ERROR_CODE_NOT_SUPPORTED;
}

ErrorCode getRegionOfInterest(void* instance, RegionOfInterestInternal* region)
{
    return forward(instance, [&](auto& interpreter) {
        return interpreter.readParameter(PARAMETER_TYPE_REGION_OF_INTEREST, region);
    });
}

ErrorCode getLastError(void* instance, char* buffer, unsigned int* length)
{
    return forward(instance, [&](auto& interpreter) { return interpreter.getLastError(buffer, length); });
}

ErrorCode readFloat(void* instance, ParameterType parameter, float* value)
{
    return forward(instance, [&](auto& interpreter) { return interpreter.readParameter(parameter, value); });
}

ErrorCode writeFloat(void* instance, ParameterType parameter, float value)
{
    return forward(instance, [&](auto& interpreter) {
        return interpreter.template writeParameter<float>(parameter, value);
    });
}

ErrorCode readInt(void* instance, ParameterType parameter, int* value)
{
    return forward(instance, [&](auto& interpreter) { return interpreter.readParameter(parameter, value); });
}

ErrorCode writeInt(void* instance, ParameterType parameter, int value)
{
    return forward(instance, [&](auto& interpreter) {
        return interpreter.template writeParameter<int>(parameter, value);
    });
}

ErrorCode readBool(void* instance, ParameterType parameter, bool* value)
{
    return forward(instance, [&](auto& interpreter) { return interpreter.readParameter(parameter, value); });
}

// Of the bool parameters only the stream switch is written on its own; dealiasing goes with the system state.
ErrorCode writeBool(void* instance, ParameterType parameter, bool value)
{
    if (parameter != PARAMETER_TYPE_STREAM_ENABLE)
        return ERROR_CODE_NOT_SUPPORTED;
    return forward(instance, [&](auto& interpreter) {
        return interpreter.template writeParameter<bool>(parameter, value);
    });
}

ErrorCode readSystemState(void* instance, unsigned char* bytes, unsigned int length)
{
    return forward(instance, [&](auto& interpreter) { return interpreter.readSystemState(bytes, length); });
}

ErrorCode writeSystemState(void* instance, const unsigned char* bytes, unsigned int length)
{
    return forward(instance, [&](auto& interpreter) { return interpreter.writeSystemState(bytes, length); });
}

ErrorCode getParameterRange(void* instance, ParameterType parameter, unsigned char* buffer,
                            unsigned int* length)
{
    return forward(instance, [&](auto& interpreter) {
        return interpreter.getParameterRange(parameter, buffer, length);
    });
}

ErrorCode writeCalibration(void* instance, const unsigned char* bytes, unsigned int length)
{
    return forward(instance, [&](auto& interpreter) { return interpreter.writeCalibration(bytes, length); });
}

ErrorCode readCalibration(void* instance, unsigned char* buffer, unsigned int* length)
{
    return forward(instance, [&](auto& interpreter) { return interpreter.readCalibration(buffer, length); });
}

ErrorCode getPhaseScaling(void* instance, float* scaling)
{
    return forward(instance, [&](auto& interpreter) { return interpreter.getPhaseScaling(scaling); });
}
