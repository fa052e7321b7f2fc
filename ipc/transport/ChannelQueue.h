// The queue of one channel of a connection: received payloads, broken-connection markers and wake-ups.
#pragma once

#include "foundation/ByteArray.h"
#include "foundation/Condition.h"
#include "foundation/Mutex.h"
#include "foundation/ThreadSafety.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>

namespace Kestravion::IPC {

// Filled by the connection's demultiplexer, read by one reader at a time. A marker says the connection
// broke; a wake-up releases a waiting reader without a message. Both always fit: only payloads count
// against the capacity (0 means unbounded), so a full queue can still be told the connection ended.
// Threads: any; every member is guarded by m_lock.
class ChannelQueue
{
public:
    enum class Kind
    {
        Payload,
        Broken,
        Wake,
    };
    struct Entry
    {
        Kind kind = Kind::Payload;
        Utils::ByteArray payload;
    };
    using Deadline = std::chrono::steady_clock::time_point;

    explicit ChannelQueue(std::size_t capacity);
    ChannelQueue(const ChannelQueue&) = delete;
    ChannelQueue& operator=(const ChannelQueue&) = delete;

    // False, with nothing queued, when the queue already holds its capacity of payloads.
    bool pushPayload(const Utils::ByteArray& payload);
    void pushMarker(Kind kind);
    // The front entry; without a deadline it waits as long as it takes, with one none once it passed.
    std::optional<Entry> pop(std::optional<Deadline> deadline);
    void clear();
    bool isEmpty();
    std::size_t capacity() const { return m_capacity; }

private:
    void push(Entry entry) KESTRAVION_REQUIRES(m_lock);

    const std::size_t m_capacity;
    Utils::Threading::Mutex m_lock;
    Utils::Threading::Condition m_changed{&m_lock};
    std::deque<Entry> m_entries KESTRAVION_GUARDED_BY(m_lock);
    std::size_t m_payloads KESTRAVION_GUARDED_BY(m_lock) = 0;
};

} // namespace Kestravion::IPC
