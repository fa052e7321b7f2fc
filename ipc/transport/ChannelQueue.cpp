// The queue of one channel: payloads up to a capacity, markers and wake-ups always.
#include "ipc/transport/ChannelQueue.h"

#include <utility>

namespace Kestravion::IPC {

namespace {

std::size_t sizeOf(const Utils::ByteArray& payload)
{
    return static_cast<std::size_t>(payload.size());
}

} // namespace

bool ChannelQueue::ByteBudget::take(std::size_t bytes)
{
    std::size_t used = m_used.load();
    do {
        if (m_limit != 0 && (bytes > m_limit || used > m_limit - bytes))
            return false;
    } while (!m_used.compare_exchange_weak(used, used + bytes));
    return true;
}

ChannelQueue::ChannelQueue(std::size_t capacity, ByteBudget* budget)
    : m_capacity(capacity)
    , m_budget(budget)
{}

ChannelQueue::~ChannelQueue()
{
    clear();
}

ChannelQueue::Push ChannelQueue::pushPayload(const Utils::ByteArray& payload)
{
    {
        Utils::Threading::ConditionAutoLock lock(m_changed);
        m_lock.assertHeld();
        if (m_capacity != 0 && m_payloads >= m_capacity)
            return Push::TooManyFrames;
        if (m_budget && !m_budget->take(sizeOf(payload)))
            return Push::TooManyBytes;
        push(Entry{Kind::Payload, payload});
    }
    m_changed.notifyAll();
    return Push::Queued;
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
    return takeFront();
}

std::optional<ChannelQueue::Entry> ChannelQueue::tryPop()
{
    Utils::Threading::ConditionAutoLock lock(m_changed);
    m_lock.assertHeld();
    if (m_entries.empty())
        return std::nullopt;
    return takeFront();
}

ChannelQueue::Entry ChannelQueue::takeFront()
{
    Entry front = std::move(m_entries.front());
    m_entries.pop_front();
    if (front.kind == Kind::Payload) {
        --m_payloads;
        if (m_budget)
            m_budget->giveBack(sizeOf(front.payload));
    }
    return front;
}

void ChannelQueue::clear()
{
    Utils::Threading::ConditionAutoLock lock(m_changed);
    m_lock.assertHeld();
    for (const Entry& entry : m_entries) {
        if (entry.kind == Kind::Payload && m_budget)
            m_budget->giveBack(sizeOf(entry.payload));
    }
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
