// The queue of one channel: payloads up to a capacity, markers and wake-ups always.
#include "ipc/transport/ChannelQueue.h"

#include <utility>

namespace Kestravion::IPC {

ChannelQueue::ChannelQueue(std::size_t capacity)
    : m_capacity(capacity)
{}

bool ChannelQueue::pushPayload(const Utils::ByteArray& payload)
{
    {
        Utils::Threading::ConditionAutoLock lock(m_changed);
        m_lock.assertHeld();
        if (m_capacity != 0 && m_payloads >= m_capacity)
            return false;
        push(Entry{Kind::Payload, payload});
    }
    m_changed.notifyAll();
    return true;
}

void ChannelQueue::pushMarker(Kind kind)
{
    {
        Utils::Threading::ConditionAutoLock lock(m_changed);
        m_lock.assertHeld();
        push(Entry{kind, {}});
    }
    m_changed.notifyAll();
}

void ChannelQueue::push(Entry entry)
{
    if (entry.kind == Kind::Payload)
        ++m_payloads;
    m_entries.push_back(std::move(entry));
}

std::optional<ChannelQueue::Entry> ChannelQueue::pop(std::optional<Deadline> deadline)
{
    Utils::Threading::ConditionAutoLock lock(m_changed);
    m_lock.assertHeld();
    while (m_entries.empty()) {
        if (!deadline) {
            m_changed.wait();
            continue;
        }
        const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        m_changed.timedWait(static_cast<unsigned long>(left.count()));
    }
    Entry front = std::move(m_entries.front());
    m_entries.pop_front();
    if (front.kind == Kind::Payload)
        --m_payloads;
    return front;
}

void ChannelQueue::clear()
{
    Utils::Threading::ConditionAutoLock lock(m_changed);
    m_lock.assertHeld();
    m_entries.clear();
    m_payloads = 0;
}

bool ChannelQueue::isEmpty()
{
    Utils::Threading::ConditionAutoLock lock(m_changed);
    m_lock.assertHeld();
    return m_entries.empty();
}

} // namespace Kestravion::IPC
