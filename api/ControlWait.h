// KVR::Stub::waitForControl: a request of control through the server, asked in rounds that leave the
// client's connection free between them.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

namespace KVR::Stub {

// The server serves a connection's requests one at a time, and the client sends one at a time, so a
// request of control that waits in the server holds the whole connection for as long as it waits: the
// client's other threads can call nothing, and its event loop, which gives each sample's reference back
// with a request, gets no sample. A wait through the server is therefore a series of rounds, each the
// timed request with a time-out of 0, which every server answers at once: control, or TimeoutException
// while another context still has it. Between two rounds the wait pauses for roundPause, and the
// connection serves the other threads. Control is granted only inside a round, so none is lost between two;
// a node or device removed meanwhile fails the next round, as it would fail a wait. No value of this
// library's own goes on the wire: a server of another build reads each round as the request of 0 it is.
//
// The caller's time-out stays a deadline from the call (-1: none): the last pause is cut short to end at
// it, and the round there is the last, whose TimeoutException the caller gets. A time-out of 0 is that
// round alone. Every other failure of a round ends the wait as the server gave it. A time-out below -1 is
// refused here, as the in-process request refuses it, and never sent.
//
// Threads: the caller's; nothing is shared between two waits.
struct ControlWaitTiming
{
    using Clock = std::chrono::steady_clock;
    std::function<Clock::time_point()> now = [] { return Clock::now(); };
    // Pauses between two rounds until the given time.
    std::function<void(Clock::time_point)> pauseUntil = [](Clock::time_point until) {
        std::this_thread::sleep_until(until);
    };
};

inline constexpr std::chrono::milliseconds roundPause{100};

// The timed request of control with a time-out of 0: returns once granted, throws TimeoutException when
// the server answered so, and anything else as it came.
using ControlRequest = std::function<void()>;

void waitForControl(std::int32_t timeoutMs, const ControlRequest& request,
                    const ControlWaitTiming& timing = ControlWaitTiming());

} // namespace KVR::Stub
