// The queue of one channel of a connection: received payloads, broken-connection markers and wake-ups.
#pragma once

#include "foundation/serialisation/ByteArray.h"
#include "foundation/threads/Condition.h"
#include "foundation/threads/Mutex.h"
#include "foundation/threads/ThreadSafety.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>

namespace Kestravion::IPC {

// Filled by the receiver of the connection whose turn it is to read the socket, read by one reader at a
// time. A marker says the connection broke; a wake-up releases a waiting reader without a message. Both
// always fit: only payloads count against the capacity (0 means unbounded) and against the connection's
// byte budget, so a full queue can still be told the connection ended.
// Threads: any; every member is guarded by m_lock, the budget is shared by the queues of one connection.
class ChannelQueue
{
public:
    // The payload bytes held by one connection (in all its queues, and in the frame it reads), against
    // one limit (0: unbounded); those above an unshared part count against a budget shared with other
    // connections too, when one is given. Threads: any; m_lock guards the counts.
    class ByteBudget
    {
    public:
        // The shared budget, when given, must outlive this one.
        explicit ByteBudget(std::size_t limit, ByteBudget* shared = nullptr, std::size_t unshared = 0)
            : m_limit(limit)
            , m_shared(shared)
            , m_unshared(unshared)
        {}
        ByteBudget(const ByteBudget&) = delete;
        ByteBudget& operator=(const ByteBudget&) = delete;

        // Which budget refused bytes that would pass its limit.
        enum class Refusal
        {
            None,
            Own,
            Shared,
        };
        // Takes nothing unless it answers None.
        Refusal take(std::size_t bytes);
        void giveBack(std::size_t bytes);
        std::size_t used() const;
        std::size_t limit() const { return m_limit; }
        const ByteBudget* shared() const { return m_shared; }

    private:
        // The part of used bytes that the shared budget holds.
        std::size_t sharedPart(std::size_t used) const { return used > m_unshared ? used - m_unshared : 0; }

        const std::size_t m_limit;
        ByteBudget* const m_shared;
        const std::size_t m_unshared;
        mutable Utils::Threading::Mutex m_lock;
        std::size_t m_used KESTRAVION_GUARDED_BY(m_lock) = 0;
    };

    enum class Kind
    {
        Payload,
        Broken,
        Wake,
    };
    // What became of a payload pushed.
    enum class Push
    {
        Queued,
        // The queue holds its capacity of payloads already.
        TooManyFrames,
        // The connection's queues hold as many bytes as its budget allows.
        TooManyBytes,
        // The connections together hold as many bytes as their shared budget allows.
        TooManyBytesInAll,
    };
    struct Entry
    {
        Kind kind = Kind::Payload;
        Utils::ByteArray payload;
    };
    using Deadline = std::chrono::steady_clock::time_point;

    // The budget, when given, must outlive the queue.
    explicit ChannelQueue(std::size_t capacity, ByteBudget* budget = nullptr);
    ~ChannelQueue();
    ChannelQueue(const ChannelQueue&) = delete;
    ChannelQueue& operator=(const ChannelQueue&) = delete;

    // Nothing is queued unless it says Queued.
    Push pushPayload(const Utils::ByteArray& payload);
    void pushMarker(Kind kind);
    // The front entry; without a deadline it waits as long as it takes, with one none once it passed.
    std::optional<Entry> pop(std::optional<Deadline> deadline);
    // The front entry if there is one, without waiting.
    std::optional<Entry> tryPop();
    void clear();
    bool isEmpty();
    std::size_t capacity() const { return m_capacity; }

private:
    void push(Entry entry) KESTRAVION_REQUIRES(m_lock);
    Entry takeFront() KESTRAVION_REQUIRES(m_lock);

    const std::size_t m_capacity;
    ByteBudget* const m_budget;
    Utils::Threading::Mutex m_lock;
    Utils::Threading::Condition m_changed{&m_lock};
    std::deque<Entry> m_entries KESTRAVION_GUARDED_BY(m_lock);
    std::size_t m_payloads KESTRAVION_GUARDED_BY(m_lock) = 0;
};

} // namespace Kestravion::IPC
