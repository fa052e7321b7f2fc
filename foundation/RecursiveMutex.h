// Re-entrant mutex built from a plain mutex and a condition variable, and its scoped guard.
#pragma once

#include <memory>

namespace Kestravion::Utils::Threading {

// The thread holding a RecursiveMutex may acquire it again; it is free for other threads once every
// acquire has been paired with a release by the same thread.
class RecursiveMutex
{
public:
    RecursiveMutex();
    ~RecursiveMutex();
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;

    void acquire();
    void release();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Holds a RecursiveMutex (one level) for its own lifetime.
class RecursiveAutoLock
{
public:
    explicit RecursiveAutoLock(RecursiveMutex& mutex)
        : m_mutex(mutex)
    {
        m_mutex.acquire();
    }
    ~RecursiveAutoLock() { m_mutex.release(); }
    RecursiveAutoLock(const RecursiveAutoLock&) = delete;
    RecursiveAutoLock& operator=(const RecursiveAutoLock&) = delete;

private:
    RecursiveMutex& m_mutex;
};

} // namespace Kestravion::Utils::Threading
