// Plain (non-re-entrant) mutex and its scoped guard.
#pragma once

#include <memory>

namespace Kestravion::Utils::Threading {

// A mutex with default attributes: not re-entrant, no error checking. A thread acquiring a Mutex it
// already holds blocks for ever.
class Mutex
{
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void acquire();
    void release();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Holds a Mutex for its own lifetime.
class AutoLock
{
public:
    explicit AutoLock(Mutex& mutex)
        : m_mutex(mutex)
    {
        m_mutex.acquire();
    }
    ~AutoLock() { m_mutex.release(); }
    AutoLock(const AutoLock&) = delete;
    AutoLock& operator=(const AutoLock&) = delete;

private:
    Mutex& m_mutex;
};

} // namespace Kestravion::Utils::Threading
