// Monotonic time stamps and wait deadlines.
#include "foundation/threads/Clock.h"

namespace Kestravion::Utils {

Clock::~Clock() = default;

int Clock::getTime(Time& time)
{
    timespec now{};
    const int result = clock_gettime(CLOCK_MONOTONIC, &now);
    if (result == 0) {
        time.seconds = now.tv_sec;
        time.microseconds = now.tv_nsec / 1000;
    }
    return result;
}

int Clock::getTime(long long& microseconds)
{
    timespec now{};
    const int result = clock_gettime(CLOCK_MONOTONIC, &now);
    if (result == 0)
        microseconds = toMicroseconds(now.tv_sec, now.tv_nsec);
    return result;
}

long long Clock::nowUs()
{
    long long microseconds = 0;
    getTime(microseconds);
    return microseconds;
}

timespec Clock::deadlineAfter(unsigned long ms)
{
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += static_cast<time_t>(ms / 1000);
    deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    return deadline;
}

} // namespace Kestravion::Utils
