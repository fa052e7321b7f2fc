// The time-outs a request of control accepts: one rule for the control gates and the client's wait.
#pragma once

#include "remote/ExceptionFactoryPrivate.h"

#include <cstdint>

namespace Kestravion {

// -1 waits without limit, 0 and more are milliseconds; any other time-out raises ArgumentException
// ("timeout"), in both modes.
inline void checkControlTimeout(std::int32_t timeoutMs)
{
    if (timeoutMs < -1)
        throw PArgumentException::create("timeout", "a time-out is -1 (no limit) or 0 ms and more");
}

} // namespace Kestravion
