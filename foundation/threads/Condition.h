// Condition variable bound to a Mutex or a RecursiveMutex, waited on through an internal mutex, and its
// guard.
#pragma once

#include "foundation/threads/ThreadSafety.h"

#include <memory>

namespace Kestravion::Utils::Threading {

class Mutex;
class RecursiveMutex;

// Usage: lock(); while the predicate is false, wait() or timedWait(); unlock(). The predicate is changed
// under the bound mutex. lock() takes the internal mutex, then the bound one; a waiter keeps the internal
// mutex from its test until it sleeps, so a notification cannot fall between the two. Lock order: the
// internal mutex before the bound mutex. The bound mutex must outlive the Condition.
class Condition
{
public:
    explicit Condition(Mutex* mutex);
    explicit Condition(RecursiveMutex* mutex);
    ~Condition();
    Condition(const Condition&) = delete;
    Condition& operator=(const Condition&) = delete;

    void lock();
    void unlock();

    // Between lock() and unlock(). A RecursiveMutex is released by one level only, so the caller must hold
    // it exactly once. Waiters test their predicate again after every return.
    void wait();
    // 0 when woken before the deadline (ms milliseconds on the monotonic clock), -1 when it passed.
    int timedWait(unsigned long ms);

    // Wakes one waiter. withLock true: for a thread that does not hold the condition's lock (it takes the
    // internal mutex, which is not re-entrant); false: for a thread between lock() and unlock().
    void notify(bool withLock);
    // Wakes every waiter; for a thread that does not hold the condition's lock.
    void notifyAll();

private:
    // The bound mutex is either kind, chosen at run time, so the lock analysis cannot name it here; the
    // holders of the condition's lock say which mutex they hold with its assertHeld().
    void acquireBound() KESTRAVION_NO_THREAD_SAFETY_ANALYSIS;
    void releaseBound() KESTRAVION_NO_THREAD_SAFETY_ANALYSIS;

    struct Private;
    std::unique_ptr<Private> d;
};

// Holds a Condition's lock (internal mutex, then the bound mutex) for its own lifetime.
class ConditionAutoLock
{
public:
    explicit ConditionAutoLock(Condition& condition)
        : m_condition(condition)
    {
        m_condition.lock();
    }
    ~ConditionAutoLock() { m_condition.unlock(); }
    ConditionAutoLock(const ConditionAutoLock&) = delete;
    ConditionAutoLock& operator=(const ConditionAutoLock&) = delete;

private:
    Condition& m_condition;
};

} // namespace Kestravion::Utils::Threading
