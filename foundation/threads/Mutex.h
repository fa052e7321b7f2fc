// Plain (non-re-entrant) mutex and its scoped guard.
#pragma once

#include "foundation/threads/ThreadSafety.h"

#include <memory>

namespace Kestravion::Utils::Threading {

// A mutex with default attributes: not re-entrant, no error checking. A thread acquiring a Mutex it
// already holds blocks for ever.
class KESTRAVION_CAPABILITY("mutex") Mutex
{
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void acquire() KESTRAVION_ACQUIRE();
    void release() KESTRAVION_RELEASE();
    // Tells the compiler's lock analysis that the caller holds this mutex where it cannot see it taken (by
    // a Condition's lock, which names its mutex only at run time). Checks nothing when the program runs.
    void assertHeld() const KESTRAVION_ASSERT_CAPABILITY(this) {}

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Holds a Mutex for its own lifetime.
class KESTRAVION_SCOPED_CAPABILITY AutoLock
{
public:
    explicit AutoLock(Mutex& mutex) KESTRAVION_ACQUIRE(mutex)
        : m_mutex(mutex)
    {
        m_mutex.acquire();
    }
    ~AutoLock() KESTRAVION_RELEASE() { m_mutex.release(); }
    AutoLock(const AutoLock&) = delete;
    AutoLock& operator=(const AutoLock&) = delete;

private:
    Mutex& m_mutex;
};

} // namespace Kestravion::Utils::Threading
