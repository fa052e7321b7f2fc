// The rounds of a control wait through the server, until granted, refused or past the caller's deadline.
#include "api/ControlWait.h"

#include <algorithm>
#include <optional>

namespace KVR::Stub {

void waitForControl(std::int32_t timeoutMs, const ControlRequest& request, const ControlRound& round,
                    const ControlWaitTiming& timing)
{
    using Clock = ControlWaitTiming::Clock;
    constexpr std::int32_t noLimit = -1;
    if (timeoutMs != noLimit && timeoutMs <= 0) {
        request(timeoutMs);
        return;
    }
    std::optional<Clock::time_point> deadline;
    if (timeoutMs != noLimit)
        deadline = timing.now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (round())
            return;
        Clock::time_point now = timing.now();
        if (!deadline || now < *deadline) {
            Clock::time_point next = now + roundPause;
            if (deadline)
                next = std::min(next, *deadline);
            timing.pauseUntil(next);
            now = timing.now();
        }
        if (deadline && now >= *deadline) {
            request(0);
            return;
        }
    }
}

} // namespace KVR::Stub
