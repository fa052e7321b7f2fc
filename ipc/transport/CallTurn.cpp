// The turn to call over a client connection: recursive for its holder, waited for until a deadline.
#include "ipc/transport/CallTurn.h"

namespace Kestravion::IPC {

void CallTurn::take()
{
    wait(std::nullopt);
}

bool CallTurn::takeBy(Deadline deadline)
{
    return wait(deadline);
}

// Both public ways of taking the turn end here; no deadline means an unbounded wait.
bool CallTurn::wait(std::optional<Deadline> deadline)
{
    const std::thread::id self = std::this_thread::get_id();
    Utils::Threading::ConditionAutoLock lock(m_given);
    m_lock.assertHeld();
    // Tested again after each wake-up, since give() wakes every waiter and one alone can win. The
    // holder itself skips the loop and just deepens its count.
    while (m_depth > 0 && m_holder != self) {
        if (!deadline) {
            m_given.wait();
            continue;
        }
        // Rounded up: with 0.4 ms left it waits 1 ms, where truncation to 0 would give up early.
        const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        m_given.timedWait(static_cast<unsigned long>(left.count()));
    }
    m_holder = self;
    ++m_depth;
    return true;
}

void CallTurn::give()
{
    {
        Utils::Threading::ConditionAutoLock lock(m_given);
        m_lock.assertHeld();
        // An inner give, say from depth 2 to 1, keeps the turn and wakes nobody.
        if (--m_depth > 0)
            return;
        m_holder = std::thread::id();
    }
    m_given.notifyAll();
}

} // namespace Kestravion::IPC
