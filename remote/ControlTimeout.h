// The time-outs a request of control accepts: one rule for the control gates and the client's wait.
#pragma once

#include "remote/ExceptionFactoryPrivate.h"

#include <cstdint>

namespace Kestravion {

// -1 waits without limit, 0 and more are milliseconds; any other time-out raises ArgumentException
// ("timeout"), in both modes and in the server. A server of another build reads a negative time-out other
// than -1 as an unsigned number of milliseconds (-2: about 49 days); refusing it keeps a caller's slip from
// holding a connection for weeks, and turns the rounds of -2 that clients of an earlier build of this
// library send into rounds of 0 (they fall back to 0 when refused).
inline void checkControlTimeout(std::int32_t timeoutMs)
{
    if (timeoutMs < -1)
        throw PArgumentException::create("timeout", "a time-out is -1 (no limit) or 0 ms and more");
}

} // namespace Kestravion
