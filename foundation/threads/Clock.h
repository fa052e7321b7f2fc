// Monotonic time stamps in microseconds, and the deadlines of timed waits on the same clock.
#pragma once

#include <cstdint>
#include <ctime>

namespace Kestravion::Utils {

// Reads CLOCK_MONOTONIC, which a change of the wall clock does not move. Safe from any thread.
class Clock
{
public:
    struct Time
    {
        std::int64_t seconds = 0;
        std::int64_t microseconds = 0; // within the second
    };

    Clock() = default;
    virtual ~Clock();

    // Each returns 0, or -1 when the clock cannot be read.
    static int getTime(Time& time);
    static int getTime(long long& microseconds);
    // The time now in microseconds; 0 when the clock cannot be read (CLOCK_MONOTONIC always can).
    static long long nowUs();

    // The absolute CLOCK_MONOTONIC time ms milliseconds from now, as pthread_cond_timedwait takes it from a
    // condition variable whose clock attribute is CLOCK_MONOTONIC.
    static timespec deadlineAfter(unsigned long ms);

    static constexpr long long toMicroseconds(long long seconds, long long nanoseconds)
    {
        return seconds * 1000000LL + nanoseconds / 1000;
    }
};

} // namespace Kestravion::Utils
