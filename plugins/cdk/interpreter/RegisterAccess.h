// What a parameter object reaches the sensor and its interpreter through: the host's register callbacks.
#pragma once

#include "plugin-framework/configurations/ParameterTypes.h"

namespace Kestravion {

class TICDKParameterInterpreter;

// Filled by TICDKParameterInterpreter::initialize; the callbacks run on the thread that called into the
// interpreter, with context handed back unchanged.
struct RegisterAccess
{
    void* context = nullptr;
    RegisterCallback readRegister = nullptr;
    RegisterCallback writeRegister = nullptr;
    TICDKParameterInterpreter* interpreter = nullptr;
};

} // namespace Kestravion
