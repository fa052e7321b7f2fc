// Utils::Collection::OwningQueue: the blocking queue of foundation/threads/Queue.h as the owner of its
// elements.
#pragma once

#include "foundation/threads/Queue.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Kestravion::Utils::Collection {

// Elements go in and come out as std::unique_ptr; what the queue drops to make room, removes by a match or
// still holds when it is destroyed, it deletes. The pointers wait in a plain Queue<T, A>, whose elements are
// bare because it crosses plug-in boundaries: an interface that takes such a queue gets plainQueue(). What a
// producer pushes there belongs to this adapter from then on, and what a consumer pops there to the consumer.
//
// Threads: those of the plain queue, which does all the locking; the adapter keeps nothing else. It is
// destroyed once no thread uses it, the plain queue's users included.
template <typename T, typename A = unused>
class OwningQueue
{
public:
    using Plain = Queue<T, A>;
    using MatchFunc = typename Plain::MatchFunc;

    // How the adapter disposes of what it removes: deletes the element; a null element, which a match may
    // take, counts as a failed disposal.
    class DeleteFunc final : public Plain::DisposeFunc
    {
    public:
        int operator()(T* element) override
        {
            const std::unique_ptr<T> owned(element);
            return owned ? 0 : -1;
        }
    };

    // Capacity 0 is unbounded; with dropOldest a push into a full queue deletes the oldest element instead
    // of waiting for room.
    explicit OwningQueue(std::uint32_t capacity = 0, bool dropOldest = false)
        : m_queue(capacity, dropOldest)
    {}
    ~OwningQueue()
    {
        // A null element must not end the loop early: the queue is emptied by its size.
        while (!m_queue.isEmpty())
            tryPop();
    }
    OwningQueue(const OwningQueue&) = delete;
    OwningQueue& operator=(const OwningQueue&) = delete;

    // Appends; waits while the queue is full, unless it drops the oldest.
    void push(std::unique_ptr<T> element)
    {
        // The queue holds the pointer only once push returns; until then a failure leaves it with element.
        const std::unique_ptr<T> dropped(m_queue.push(element.get()));
        static_cast<void>(element.release());
    }
    // When at least threshold (not negative) elements are queued, first deletes every element that matches
    // argument; then waits while the queue is full and appends. The number deleted, or -1 when a null
    // element matched.
    int pushMatching(std::unique_ptr<T> element, const A& argument, MatchFunc& match, int threshold)
    {
        DeleteFunc remove;
        const int removed = m_queue.pushMatching(element.get(), argument, match, remove, threshold);
        static_cast<void>(element.release());
        return removed;
    }

    // The oldest element; waits while the queue is empty.
    std::unique_ptr<T> pop() { return std::unique_ptr<T>(m_queue.pop()); }
    // The same; null once a wait lasted timeout ms (negative: no limit).
    std::unique_ptr<T> pop(int timeout) { return std::unique_ptr<T>(m_queue.pop(timeout)); }
    // The oldest element, or null when empty.
    std::unique_ptr<T> tryPop() { return std::unique_ptr<T>(m_queue.tryPop()); }
    // Deletes every element that matches argument: the number deleted, or -1 when a null element matched.
    int removeMatching(const A& argument, MatchFunc& match)
    {
        DeleteFunc remove;
        return m_queue.removeMatching(argument, match, remove);
    }

    bool isEmpty() const { return m_queue.isEmpty(); }
    std::size_t size() const { return m_queue.size(); }
    bool contains(T* element) const { return m_queue.contains(element); }

    Plain& plainQueue() { return m_queue; }

private:
    Plain m_queue;
};

} // namespace Kestravion::Utils::Collection
