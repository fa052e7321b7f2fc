// Re-entrant mutex built from a plain mutex and a condition variable, and its scoped guard.
#pragma once

#include "foundation/threads/ThreadSafety.h"

#include <memory>

namespace Kestravion::Utils::Threading {

// The thread holding a RecursiveMutex may acquire it again; it is free for other threads once every
// acquire has been paired with a release by the same thread.
class KESTRAVION_CAPABILITY("mutex") RecursiveMutex
{
public:
    RecursiveMutex();
    ~RecursiveMutex();
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;

    void acquire() KESTRAVION_ACQUIRE();
    void release() KESTRAVION_RELEASE();
    // Tells the compiler's lock analysis that the caller holds this mutex where it cannot see it taken (by
    // a Condition's lock, which names its mutex only at run time). Checks nothing when the program runs.
    void assertHeld() const KESTRAVION_ASSERT_CAPABILITY(this) {}

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Holds a RecursiveMutex (one level) for its own lifetime.
class KESTRAVION_SCOPED_CAPABILITY RecursiveAutoLock
{
public:
    explicit RecursiveAutoLock(RecursiveMutex& mutex) KESTRAVION_ACQUIRE(mutex)
        : m_mutex(mutex)
    {
        m_mutex.acquire();
    }
    ~RecursiveAutoLock() KESTRAVION_RELEASE() { m_mutex.release(); }
    RecursiveAutoLock(const RecursiveAutoLock&) = delete;
    RecursiveAutoLock& operator=(const RecursiveAutoLock&) = delete;

private:
    RecursiveMutex& m_mutex;
};

} // namespace Kestravion::Utils::Threading
