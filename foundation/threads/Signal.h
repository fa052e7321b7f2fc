// Auto-reset event: a latch that one set() opens for exactly one wait.
#pragma once

#include <memory>

namespace Kestravion::Utils::Threading {

// A set() with nobody waiting stays in force until the next wait(), timedWait() or isSet(); one set()
// releases one wait, and setting an already set Signal changes nothing. Any thread may call any operation.
class Signal
{
public:
    Signal();
    ~Signal();
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    void set();
    // Waits until the signal is set, then clears it.
    void wait();
    // Waits at most ms milliseconds on the monotonic clock: 0 and the signal consumed when it was set in
    // time (also when it was set just as the time ran out), -1 otherwise. 0 ms only tests and consumes.
    int timedWait(unsigned long ms);
    // Reads and clears the flag: testing a Signal consumes it.
    bool isSet();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Kestravion::Utils::Threading
