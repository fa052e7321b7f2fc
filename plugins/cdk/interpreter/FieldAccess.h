// Reads and writes of several register fields in a row, stopping at the first failure, for the parameter
// objects and the calibration.
#pragma once

#include "plugins/cdk/interpreter/RegisterAccess.h"
#include "plugins/cdk/interpreter/TICDKParameterInterpreter.h"

#include <cstdint>
#include <initializer_list>

namespace Kestravion {

struct FieldRead
{
    uint32_t field;
    uint32_t* value;
};

struct FieldWrite
{
    uint32_t field;
    uint32_t value;
};

// In the order given; the first non-zero code is returned and the rest are not transferred.
inline ErrorCode readFields(RegisterAccess* access, std::initializer_list<FieldRead> reads)
{
    for (const FieldRead& read : reads) {
        if (const ErrorCode result = access->interpreter->readRegisterField(read.field, read.value);
            result != ERROR_CODE_OK)
            return result;
    }
    return ERROR_CODE_OK;
}

inline ErrorCode writeFields(RegisterAccess* access, std::initializer_list<FieldWrite> writes)
{
    for (const FieldWrite& write : writes) {
        if (const ErrorCode result = access->interpreter->writeRegisterField(write.field, write.value);
            result != ERROR_CODE_OK)
            return result;
    }
    return ERROR_CODE_OK;
}

inline ErrorCode fieldMaxima(RegisterAccess* access, std::initializer_list<FieldRead> maxima)
{
    for (const FieldRead& max : maxima) {
        if (const ErrorCode result = access->interpreter->getRegisterFieldMax(max.field, max.value);
            result != ERROR_CODE_OK)
            return result;
    }
    return ERROR_CODE_OK;
}

// One byte to a register of another chip of the board (the voltage devices, the stream switch).
inline ErrorCode writeDeviceByte(RegisterAccess* access, uint16_t device, uint32_t registerAddress,
                                 unsigned char value)
{
    if (!access->writeRegister)
        return ERROR_CODE_IO;
    return access->writeRegister(access->context, device, registerAddress, &value, 1);
}

} // namespace Kestravion
