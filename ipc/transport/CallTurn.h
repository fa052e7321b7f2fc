// IPC::CallTurn: whose turn it is to call over a client connection, waited for until a deadline.
#pragma once

#include "foundation/threads/Condition.h"
#include "foundation/threads/Mutex.h"
#include "foundation/threads/ThreadSafety.h"

#include <chrono>
#include <optional>
#include <thread>

namespace Kestravion::IPC {

// One thread at a time holds the turn, as often over as it likes (a holder may group calls); the others
// wait, as long as it takes or until a deadline. Threads: any; m_lock guards the holder and its depth.
class KESTRAVION_CAPABILITY("mutex") CallTurn
{
public:
    using Deadline = std::chrono::steady_clock::time_point;

    // Waits as long as it takes.
    void take() KESTRAVION_ACQUIRE();
    // False, taking nothing, when another thread still held it at the deadline.
    bool takeBy(Deadline deadline) KESTRAVION_THREAD_ANNOTATION(try_acquire_capability(true));
    void give() KESTRAVION_RELEASE();

    // Holds the turn for its own lifetime once take() succeeded.
    class KESTRAVION_SCOPED_CAPABILITY Held
    {
    public:
        explicit Held(CallTurn& turn) KESTRAVION_REQUIRES(turn)
            : m_turn(turn)
        {}
        ~Held() KESTRAVION_RELEASE() { m_turn.give(); }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

    private:
        CallTurn& m_turn;
    };

private:
    bool wait(std::optional<Deadline> deadline);

    Utils::Threading::Mutex m_lock;
    Utils::Threading::Condition m_given{&m_lock};
    std::thread::id m_holder KESTRAVION_GUARDED_BY(m_lock);
    int m_depth KESTRAVION_GUARDED_BY(m_lock) = 0;
};

} // namespace Kestravion::IPC
