// A process-wide object shared through a count of references: built by the first, destroyed after the last.
#pragma once

#include "foundation/counting/Immortal.h"
#include "foundation/threads/Mutex.h"
#include "foundation/threads/ThreadSafety.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

namespace Kestravion::Utils {

// Logs, at ERROR, a release that found no reference to drop. Called without the singleton's lock held, since
// the logger is a counted singleton too.
void logUnmatchedRelease(const char* name);

// The count and the object of a counted process singleton, under one lock that is never destroyed: a thread
// left running at process exit may still take or drop a reference after the static destructors have run.
// Keep one as a function-local static: it is built on first use, so static initialisers elsewhere may use it,
// and it is trivially destructible, so nothing of it is destroyed at exit.
//
// A release without a reference to drop is refused (nothing changes) and logged with the singleton's name.
//
// Threads: any. The lock serialises acquire, acquireExisting, release and releaseToCaller and is held while
// the object is built, so that a first acquire never meets an object a last release is still handing out.
template <typename T>
class CountedSingleton
{
public:
    // name: as logged in the refusal of an unmatched release, "<name>::release without a matching instance".
    explicit CountedSingleton(const char* name)
        : m_name(name)
    {}
    CountedSingleton(const CountedSingleton&) = delete;
    CountedSingleton& operator=(const CountedSingleton&) = delete;

    // One more reference; when there was none, builds the object with make(), which returns a
    // std::unique_ptr<T>, under the lock. When make throws, nothing is counted and the exception passes on.
    template <typename Make>
    T* acquire(Make&& make)
    {
        Threading::AutoLock guard(m_lock);
        if (m_count.load() == 0)
            m_object = std::forward<Make>(make)().release();
        m_count.fetch_add(1);
        return m_object;
    }

    // One more reference on the object when there is one; null, with nothing counted, when there is none.
    T* acquireExisting()
    {
        Threading::AutoLock guard(m_lock);
        if (m_count.load() == 0)
            return nullptr;
        m_count.fetch_add(1);
        return m_object;
    }

    // One more reference for a caller that holds one already. Takes no lock (the count cannot reach 0
    // meanwhile), so it may run on the thread that is building or destroying the object.
    void share() { m_count.fetch_add(1); }

    // Drops one reference; the last one destroys the object under the lock, so that a new first acquire
    // builds its object only after the old one is gone.
    void release()
    {
        bool refused = false;
        {
            Threading::AutoLock guard(m_lock);
            if (m_count.load() <= 0)
                refused = true;
            else if (m_count.fetch_sub(1) == 1)
                delete std::exchange(m_object, nullptr);
        }
        if (refused)
            logUnmatchedRelease(m_name);
    }

    // Drops one reference; the last one hands the object to the caller, to be destroyed after the lock is
    // released (a slow destruction then holds up no other user). Null otherwise.
    std::unique_ptr<T> releaseToCaller()
    {
        std::unique_ptr<T> last;
        bool refused = false;
        {
            Threading::AutoLock guard(m_lock);
            if (m_count.load() <= 0)
                refused = true;
            else if (m_count.fetch_sub(1) == 1)
                last.reset(std::exchange(m_object, nullptr));
        }
        if (refused)
            logUnmatchedRelease(m_name);
        return last;
    }

    // Calls f with the object (null when there is none) under the lock and returns its result: for copying
    // something out of the object that must not change meanwhile.
    template <typename F>
    auto withObject(F&& f)
    {
        Threading::AutoLock guard(m_lock);
        return std::forward<F>(f)(m_count.load() > 0 ? m_object : nullptr);
    }

    // The object without a lock or a reference: valid only while the caller holds a reference (the analysis
    // cannot see a reference count, so it is told not to look).
    T* current() const KESTRAVION_NO_THREAD_SAFETY_ANALYSIS { return m_object; }

    // The lock, for state of the object's class that changes together with the count.
    Threading::Mutex& lock() KESTRAVION_RETURN_CAPABILITY(m_lock.get()) { return m_lock; }

private:
    const char* const m_name;
    Immortal<Threading::Mutex> m_lock;
    std::atomic<std::int32_t> m_count{0};
    T* m_object KESTRAVION_GUARDED_BY(m_lock.get()) = nullptr;
};

} // namespace Kestravion::Utils
