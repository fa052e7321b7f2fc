// The sensor parameters of parameter interpreters with their value types, access modes and units, and the
// error codes and register callbacks of the interpreters' plain-function interface.
#pragma once

#include "foundation/messages/EnumCast.h"

#include <cstdint>

namespace Kestravion {

// A sensor parameter: 32 bits in the interpreter functions, one byte in the system-state form.
enum ParameterType : int32_t
{
    PARAMETER_TYPE_UNKNOWN = -1,
    PARAMETER_TYPE_LEFT_ILLUMINATION_VOLTAGE = 0,
    PARAMETER_TYPE_RIGHT_ILLUMINATION_VOLTAGE = 1,
    PARAMETER_TYPE_MIXING_VOLTAGE = 2,
    PARAMETER_TYPE_FRAME_RATE = 3,
    PARAMETER_TYPE_MICRO_FRAME_NUMBER = 4,
    PARAMETER_TYPE_INTEGRATION_TIME = 5,
    PARAMETER_TYPE_MODULATION_FREQUENCY = 6,
    PARAMETER_TYPE_DEALIASING_ON = 7,
    PARAMETER_TYPE_DEALIASING_FREQUENCY = 8,
    PARAMETER_TYPE_MIXING_SIGNALS_MODE = 9,
    PARAMETER_TYPE_ILLUMINATION_MODE = 10,
    PARAMETER_TYPE_RAW_OUTPUT_MODE = 11,
    PARAMETER_TYPE_RANGE = 12,
    PARAMETER_TYPE_REGION_OF_INTEREST = 13,
    PARAMETER_TYPE_STREAM_ENABLE = 14,
    PARAMETER_TYPE_NATIVE_FRAME_FORMAT = 15,
    // Known to the host's tables only; no interpreter defines it.
    PARAMETER_TYPE_CAMERA_MODE = 16,
};

enum ParameterValueType : int32_t
{
    PARAMETER_VALUE_TYPE_NONE = 0,
    PARAMETER_VALUE_TYPE_FLOAT = 1,
    PARAMETER_VALUE_TYPE_INT = 2,
    PARAMETER_VALUE_TYPE_BOOL = 3,
    PARAMETER_VALUE_TYPE_REGION_OF_INTEREST = 4,
};

// What getAccessMode answers.
enum ParameterAccessMode : int32_t
{
    ACCESS_MODE_READ_WRITE = 1,
    ACCESS_MODE_READ_ONLY = 2,
    ACCESS_MODE_WRITE_ONLY = 3,
};

// What getUnitType answers.
enum ParameterUnitType : int32_t
{
    UNIT_TYPE_NONE = 1,
    UNIT_TYPE_MILLISECONDS = 2,
    UNIT_TYPE_MEGAHERTZ = 3,
    UNIT_TYPE_METERS = 5,
    UNIT_TYPE_PERCENT = 6,
};

// The result of every interpreter function and register callback. Values other than these are failures of
// the library or of the register access.
enum ErrorCode : int32_t
{
    ERROR_CODE_OK = 0,
    ERROR_CODE_IO = -2,
    ERROR_CODE_NOT_SUPPORTED = -3,
    ERROR_CODE_INVALID_ARGUMENT = -4,
    ERROR_CODE_OUT_OF_RANGE = -5,
    // The required size has been stored in the caller's length variable.
    ERROR_CODE_BUFFER_TOO_SMALL = -6,
};

// How an interpreter reads (into data) or writes (from data) length bytes of a register of the chip at the
// 7-bit I2C address deviceAddress. context is the host's, handed back unchanged; the callback runs on the
// thread that called into the interpreter.
using RegisterCallback = ErrorCode (*)(void* context, uint16_t deviceAddress, uint32_t registerAddress,
                                       unsigned char* data, uint32_t length);

// A parameter byte of the system-state form: bytes 0 to 16 stand for themselves, any other for
// PARAMETER_TYPE_UNKNOWN.
template <>
inline ParameterType enum_cast<ParameterType, unsigned char>(unsigned char value)
{
    return value <= PARAMETER_TYPE_CAMERA_MODE ? static_cast<ParameterType>(value) : PARAMETER_TYPE_UNKNOWN;
}

} // namespace Kestravion
