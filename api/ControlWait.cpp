// The rounds of a control wait through the server, until granted, refused or past the caller's deadline.
#include "api/ControlWait.h"

#include <Kestravion/Exception.h>

#include "ipc/dispatch/ControlRound.h"
#include "remote/ControlTimeout.h"

#include <algorithm>
#include <optional>

namespace KVR::Stub {

namespace {

// One round: true once granted, false while another context has control. A refusal of the round's
// time-out turns it, and the rounds after it, into requests with a time-out of 0.
bool askRound(const ControlRequest& request, std::int32_t& roundTimeoutMs)
{
    for (;;) {
        try {
            request(roundTimeoutMs);
            return true;
        } catch (const Kestravion::TimeoutException&) {
            return false;
        } catch (const Kestravion::ArgumentException& refused) {
            if (roundTimeoutMs == 0 || refused.getParameterName() != "timeout")
                throw;
            roundTimeoutMs = 0;
        }
    }
}

} // namespace

void waitForControl(std::int32_t timeoutMs, const ControlRequest& request, const ControlWaitTiming& timing)
{
    using Clock = ControlWaitTiming::Clock;
    constexpr std::int32_t noLimit = -1;
    Kestravion::checkControlTimeout(timeoutMs);
    if (timeoutMs == 0) {
        request(0);
        return;
    }
    std::optional<Clock::time_point> deadline;
    if (timeoutMs != noLimit)
        deadline = timing.now() + std::chrono::milliseconds(timeoutMs);
    std::int32_t roundTimeoutMs = controlRoundTimeoutMs;
    for (;;) {
        if (askRound(request, roundTimeoutMs))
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
