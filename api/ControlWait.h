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
// with a request, gets no sample. A wait through the server is therefore a series of rounds, each a
// request that the server answers at once, granting control or saying that another context still has it
// (which the server neither raises nor logs: a waiting client asks ten times a second), with a pause of
// roundPause between two rounds in which the connection serves the other threads. Control is granted only
// inside a round, so none is lost between two; a node or device removed meanwhile fails the next round, as
// it would fail a wait.
//
// The caller's time-out stays a deadline from the call (-1: none): the last pause is cut short to end at
// it, and a wait still not granted then asks the request itself with a time-out of 0, whose
// TimeoutException the server logs and raises once for the whole wait. Every failure of a round ends the
// wait as the server gave it. A time-out of 0, or one that the server refuses (below -1), is asked once
// as the request as it is.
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

// The request of control with the given time-out: returns once granted, throws TimeoutException when the
// server answered so, and anything else as it came.
using ControlRequest = std::function<void(std::int32_t timeoutMs)>;
// One round: true once granted, false while another context has control; a failure as it came.
using ControlRound = std::function<bool()>;

void waitForControl(std::int32_t timeoutMs, const ControlRequest& request, const ControlRound& round,
                    const ControlWaitTiming& timing = ControlWaitTiming());

} // namespace KVR::Stub
