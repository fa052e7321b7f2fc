// The plain functions a parameter-interpreter library exports: their signatures, slots and names, the one
// declaration that the host wrapper and the interpreter libraries are both built from.
#pragma once

#include "plugin-framework/configurations/HardwareVersionInternal.h"
#include "plugin-framework/configurations/ParameterTypes.h"
#include "plugin-framework/descriptors/HardwareIDs.h"
#include "plugin-framework/nodes/DeviceControlValues.h"

#include <array>
#include <cstddef>
#include <tuple>

namespace Kestravion::IO::InterpreterFunctions {

// Every function but CreateInstance takes the instance that CreateInstance returned first. Lengths are
// unsigned 32-bit. GetLastError, GetParameterRange and ReadCalibration answer a length smaller than they
// need with ERROR_CODE_BUFFER_TOO_SMALL and the size needed, without writing the buffer; a null buffer with
// length 0 is the way to ask.
using CreateInstance = void* (*)();
using DestroyInstance = void (*)(void* instance);
using Initialize = ErrorCode (*)(void* instance, void* context, RegisterCallback readRegister,
                                 RegisterCallback writeRegister, HardwareIDs ids,
                                 HardwareVersionInternal version);
using Dispose = void (*)(void* instance);
using GetUnitType = ErrorCode (*)(void* instance, ParameterType parameter, int* unit);
using GetAccessMode = ErrorCode (*)(void* instance, ParameterType parameter, int* mode);
using SetRegionOfInterest = ErrorCode (*)(void* instance, const RegionOfInterestInternal* regionOfInterest);
using GetRegionOfInterest = ErrorCode (*)(void* instance, RegionOfInterestInternal* regionOfInterest);
using GetLastError = ErrorCode (*)(void* instance, char* buffer, unsigned int* length);
using ReadFloat = ErrorCode (*)(void* instance, ParameterType parameter, float* value);
using WriteFloat = ErrorCode (*)(void* instance, ParameterType parameter, float value);
using ReadInt = ErrorCode (*)(void* instance, ParameterType parameter, int* value);
using WriteInt = ErrorCode (*)(void* instance, ParameterType parameter, int value);
using ReadBool = ErrorCode (*)(void* instance, ParameterType parameter, bool* value);
using WriteBool = ErrorCode (*)(void* instance, ParameterType parameter, bool value);
// The system-state form (ParameterInterpreter::marshal), whose values readSystemState replaces in place.
using ReadSystemState = ErrorCode (*)(void* instance, unsigned char* bytes, unsigned int length);
using WriteSystemState = ErrorCode (*)(void* instance, const unsigned char* bytes, unsigned int length);
// The parameter-range form (ParameterRangeBaseInternal::marshal).
using GetParameterRange = ErrorCode (*)(void* instance, ParameterType parameter, unsigned char* buffer,
                                        unsigned int* length);
// The serialised ROM::Configuration.
using WriteCalibration = ErrorCode (*)(void* instance, const unsigned char* bytes, unsigned int length);
using ReadCalibration = ErrorCode (*)(void* instance, unsigned char* buffer, unsigned int* length);
using GetPhaseScaling = ErrorCode (*)(void* instance, float* scaling);

// The function types in slot order.
using Signatures =
        std::tuple<CreateInstance, DestroyInstance, Initialize, Dispose, GetUnitType, GetAccessMode,
                   SetRegionOfInterest, GetRegionOfInterest, GetLastError, ReadFloat, WriteFloat, ReadInt,
                   WriteInt, ReadBool, WriteBool, ReadSystemState, WriteSystemState, GetParameterRange,
                   WriteCalibration, ReadCalibration, GetPhaseScaling>;

enum Slot : std::size_t
{
    CREATE_INSTANCE,
    DESTROY_INSTANCE,
    INITIALIZE,
    DISPOSE,
    GET_UNIT_TYPE,
    GET_ACCESS_MODE,
    SET_REGION_OF_INTEREST,
    GET_REGION_OF_INTEREST,
    GET_LAST_ERROR,
    READ_FLOAT,
    WRITE_FLOAT,
    READ_INT,
    WRITE_INT,
    READ_BOOL,
    WRITE_BOOL,
    READ_SYSTEM_STATE,
    WRITE_SYSTEM_STATE,
    GET_PARAMETER_RANGE,
    WRITE_CALIBRATION,
    READ_CALIBRATION,
    GET_PHASE_SCALING,
    SLOT_COUNT,
};

static_assert(std::tuple_size_v<Signatures> == SLOT_COUNT);

template <Slot slot>
using Signature = std::tuple_element_t<slot, Signatures>;

struct ExportedName
{
    const char* name;
    Slot slot;
};

// The exported names, in the order the host resolves them.
inline constexpr std::array<ExportedName, SLOT_COUNT> exportedNames{{
        {"createInstance", CREATE_INSTANCE},
        {"destroyInstance", DESTROY_INSTANCE},
        {"initialize", INITIALIZE},
        {"dispose", DISPOSE},
        {"getUnitType", GET_UNIT_TYPE},
        {"getAccessMode", GET_ACCESS_MODE},
        {"readFloat", READ_FLOAT},
        {"writeFloat", WRITE_FLOAT},
        {"readInt", READ_INT},
        {"writeInt", WRITE_INT},
        {"readBool", READ_BOOL},
        {"writeBool", WRITE_BOOL},
        {"setRegionOfInterest", SET_REGION_OF_INTEREST},
        {"getRegionOfInterest", GET_REGION_OF_INTEREST},
        {"getLastError", GET_LAST_ERROR},
        {"readSystemState", READ_SYSTEM_STATE},
        {"writeSystemState", WRITE_SYSTEM_STATE},
        {"getParameterRange", GET_PARAMETER_RANGE},
        {"writeCalibration", WRITE_CALIBRATION},
        {"readCalibration", READ_CALIBRATION},
        {"getPhaseScaling", GET_PHASE_SCALING},
}};

} // namespace Kestravion::IO::InterpreterFunctions
