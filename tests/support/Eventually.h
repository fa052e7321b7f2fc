// Polling for a condition that another thread or process makes true, with a generous bound.
#pragma once

#include <chrono>
#include <thread>

namespace Kestravion::Test {

// True once the predicate holds; false when it still does not after 20 s.
template <typename Predicate>
bool eventually(Predicate predicate)
{
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// True once the predicate holds, polled every few milliseconds; false when it still does not after limit.
template <typename Predicate>
bool within(std::chrono::milliseconds limit, Predicate predicate)
{
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

} // namespace Kestravion::Test
