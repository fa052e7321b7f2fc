// The rounds of a control wait through the server, until granted, refused or past the caller's deadline.
#include "api/ControlWait.h"

#include <Kestravion/Exception.h>

#include "remote/ControlTimeout.h"

#include <algorithm>
#include <optional>

namespace KVR::Stub {

void waitForControl(std::int32_t timeoutMs, const ControlRequest& request, const ControlWaitTiming& timing)
{
    using Clock = ControlWaitTiming::Clock;
    constexpr std::int32_t noLimit = -1;
    Kestravion::checkControlTimeout(timeoutMs);
    std::optional<Clock::time_point> deadline;
    if (timeoutMs != noLimit)
        deadline = timing.now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        try {
            request();
            return;
        } catch (const Kestravion::TimeoutException&) {
            if (deadline && timing.now() >= *deadline)
                throw;
        }
        Clock::time_point next = timing.now() + roundPause;
        if (deadline)
            next = std::min(next, *deadline);
        timing.pauseUntil(next);
    }
}

} // namespace KVR::Stub
