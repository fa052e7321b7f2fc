// The blocking queue through which threads hand work to each other, bounded or not.
#pragma once

#include "foundation/threads/Condition.h"
#include "foundation/threads/RecursiveMutex.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>

namespace Kestravion::Utils::Collection {

// The match-argument type of a queue that never removes elements selectively.
struct unused
{};

// A FIFO of T pointers; it never owns or deletes the elements (except through a caller's DisposeFunc).
// Capacity 0 is unbounded; a push into a full queue waits for room, or with dropOldest removes the oldest
// element and hands it back. Every operation is virtual, so a queue can cross a plug-in boundary.
//
// Threads: any number of producers and consumers. Pushes are serialised by m_producerMutex, pops by
// m_consumerMutex; both then take m_condition's lock (its internal mutex, then m_listMutex), which also
// guards m_items. Producers and consumers wait on the one condition, and each hand-off wakes at most one
// waiter: a push only when it made the queue non-empty, a pop only when it made it non-full.
//
// Callbacks run with the queue's locks held: they must not push, pop or remove on the same queue, nor
// wait for a thread that does.
template <typename T, typename A = unused>
class Queue
{
public:
    class MatchFunc
    {
    public:
        // True when element is to be removed.
        virtual bool operator()(T* element, const A& argument) = 0;

    protected:
        ~MatchFunc() = default;
    };

    class DisposeFunc
    {
    public:
        // Releases a removed element: 0 or more on success, negative on failure.
        virtual int operator()(T* element) = 0;

    protected:
        ~DisposeFunc() = default;
    };

    class OverflowFunc
    {
    public:
        // Told which element a push dropped to make room.
        virtual void operator()(T* pushed, T* dropped) = 0;

    protected:
        ~OverflowFunc() = default;
    };

    explicit Queue(std::uint32_t capacity = 0, bool dropOldest = false)
        : m_capacity(capacity)
        , m_dropOldest(dropOldest)
        , m_condition(std::make_unique<Threading::Condition>(&m_listMutex))
    {}
    virtual ~Queue() = default;
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;

    // The dropped element (now the caller's), or null.
    virtual T* push(T* element) { return append(element, nullptr); }
    // The same; with dropOldest, overflow is told of a dropped element.
    virtual T* push(T* element, OverflowFunc& overflow)
    {
        return append(element, m_dropOldest ? &overflow : nullptr);
    }
    // When at least threshold (not negative) elements are queued, first removes and disposes of every
    // element that matches argument; then waits while the queue is full, whatever dropOldest says, and
    // appends. The number removed, or -1 when a dispose failed.
    virtual int pushMatching(T* element, const A& argument, MatchFunc& match, DisposeFunc& dispose,
                             int threshold);

    // The oldest element; waits while the queue is empty.
    virtual T* pop() { return take(-1); }
    // The same; a wait that lasts timeout ms gives null (negative: no limit).
    virtual T* pop(int timeout) { return take(timeout); }
    // The oldest element, or null when empty.
    virtual T* tryPop();
    // The element when it was queued and is now removed, else null; nothing is disposed.
    virtual T* remove(T* element);
    // Removes and disposes of every element that matches argument: the number removed, or -1 when a
    // dispose failed.
    virtual int removeMatching(const A& argument, MatchFunc& match, DisposeFunc& dispose);

    virtual bool isEmpty() const;
    virtual std::size_t size() const;

    // Hold off every push, or every pop, across several operations; the holder's own still work.
    virtual void lockProducer() KESTRAVION_ACQUIRE(m_producerMutex) { m_producerMutex.acquire(); }
    virtual void unlockProducer() KESTRAVION_RELEASE(m_producerMutex) { m_producerMutex.release(); }
    virtual void lockConsumer() KESTRAVION_ACQUIRE(m_consumerMutex) { m_consumerMutex.acquire(); }
    virtual void unlockConsumer() KESTRAVION_RELEASE(m_consumerMutex) { m_consumerMutex.release(); }

    virtual bool contains(T* element) const;

private:
    // All below with m_condition's lock held.
    bool isFull() const KESTRAVION_REQUIRES(m_listMutex)
    {
        return m_capacity != 0 && m_items.size() >= m_capacity;
    }
    void appendLocked(T* element) KESTRAVION_REQUIRES(m_listMutex);
    T* takeOldestLocked() KESTRAVION_REQUIRES(m_listMutex);
    // Adds to removed the matching elements it disposed of; sets failed when a dispose failed.
    void removeMatchingLocked(const A& argument, MatchFunc& match, DisposeFunc& dispose, int& removed,
                              bool& failed) KESTRAVION_REQUIRES(m_listMutex);

    T* append(T* element, OverflowFunc* overflow);
    T* take(int timeout);

    std::list<T*> m_items KESTRAVION_GUARDED_BY(m_listMutex); // oldest first
    const std::uint32_t m_capacity;
    const bool m_dropOldest;
    mutable Threading::RecursiveMutex m_listMutex;
    std::unique_ptr<Threading::Condition> m_condition; // over m_listMutex
    Threading::RecursiveMutex m_producerMutex;
    Threading::RecursiveMutex m_consumerMutex;
};

template <typename T, typename A>
void Queue<T, A>::appendLocked(T* element)
{
    const bool wasEmpty = m_items.empty();
    m_items.push_back(element);
    if (wasEmpty)
        m_condition->notify(false);
}

template <typename T, typename A>
T* Queue<T, A>::takeOldestLocked()
{
    const bool wasFull = isFull();
    T* element = m_items.front();
    m_items.pop_front();
    if (wasFull)
        m_condition->notify(false);
    return element;
}

template <typename T, typename A>
void Queue<T, A>::removeMatchingLocked(const A& argument, MatchFunc& match, DisposeFunc& dispose,
                                       int& removed, bool& failed)
{
    for (auto position = m_items.begin(); position != m_items.end();) {
        T* element = *position;
        if (!match(element, argument)) {
            ++position;
            continue;
        }
        position = m_items.erase(position);
        ++removed;
        if (dispose(element) < 0)
            failed = true;
    }
}

template <typename T, typename A>
T* Queue<T, A>::append(T* element, OverflowFunc* overflow)
{
    Threading::RecursiveAutoLock producer(m_producerMutex);
    Threading::ConditionAutoLock lock(*m_condition);
    m_listMutex.assertHeld();
    T* dropped = nullptr;
    if (isFull() && m_dropOldest) {
        dropped = m_items.front();
        m_items.pop_front();
    }
    while (isFull())
        m_condition->wait();
    const bool wasEmpty = m_items.empty();
    m_items.push_back(element);
    if (dropped && overflow)
        (*overflow)(element, dropped);
    if (wasEmpty)
        m_condition->notify(false);
    return dropped;
}

template <typename T, typename A>
int Queue<T, A>::pushMatching(T* element, const A& argument, MatchFunc& match, DisposeFunc& dispose,
                              int threshold)
{
    Threading::RecursiveAutoLock producer(m_producerMutex);
    Threading::ConditionAutoLock lock(*m_condition);
    m_listMutex.assertHeld();
    int removed = 0;
    bool failed = false;
    if (!m_items.empty() && threshold >= 0 && m_items.size() >= static_cast<std::size_t>(threshold))
        removeMatchingLocked(argument, match, dispose, removed, failed);
    while (isFull())
        m_condition->wait();
    appendLocked(element);
    return failed ? -1 : removed;
}

template <typename T, typename A>
T* Queue<T, A>::take(int timeout)
{
    Threading::RecursiveAutoLock consumer(m_consumerMutex);
    Threading::ConditionAutoLock lock(*m_condition);
    m_listMutex.assertHeld();
    while (m_items.empty()) {
        if (timeout < 0)
            m_condition->wait();
        else if (m_condition->timedWait(static_cast<unsigned long>(timeout)) != 0)
            return nullptr;
    }
    return takeOldestLocked();
}

template <typename T, typename A>
T* Queue<T, A>::tryPop()
{
    Threading::RecursiveAutoLock consumer(m_consumerMutex);
    Threading::ConditionAutoLock lock(*m_condition);
    m_listMutex.assertHeld();
    return m_items.empty() ? nullptr : takeOldestLocked();
}

// remove and removeMatching take the condition's lock rather than m_listMutex alone, so that the wake-up
// of a producer waiting on a full queue cannot fall between its test and its wait.
template <typename T, typename A>
T* Queue<T, A>::remove(T* element)
{
    Threading::ConditionAutoLock lock(*m_condition);
    m_listMutex.assertHeld();
    const bool wasFull = isFull();
    for (auto position = m_items.begin(); position != m_items.end(); ++position) {
        if (*position == element) {
            m_items.erase(position);
            if (element && wasFull)
                m_condition->notify(false);
            return element;
        }
    }
    return nullptr;
}

template <typename T, typename A>
int Queue<T, A>::removeMatching(const A& argument, MatchFunc& match, DisposeFunc& dispose)
{
    Threading::ConditionAutoLock lock(*m_condition);
    m_listMutex.assertHeld();
    const bool wasFull = isFull();
    int removed = 0;
    bool failed = false;
    removeMatchingLocked(argument, match, dispose, removed, failed);
    if (removed > 0 && wasFull)
        m_condition->notify(false);
    return failed ? -1 : removed;
}

template <typename T, typename A>
bool Queue<T, A>::isEmpty() const
{
    Threading::RecursiveAutoLock lock(m_listMutex);
    return m_items.empty();
}

template <typename T, typename A>
std::size_t Queue<T, A>::size() const
{
    Threading::RecursiveAutoLock lock(m_listMutex);
    return m_items.size();
}

template <typename T, typename A>
bool Queue<T, A>::contains(T* element) const
{
    Threading::RecursiveAutoLock lock(m_listMutex);
    for (T* queued : m_items) {
        if (queued == element)
            return true;
    }
    return false;
}

} // namespace Kestravion::Utils::Collection
