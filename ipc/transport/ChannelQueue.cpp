// The queue of one channel: payloads up to a capacity, markers and wake-ups always.
#include "ipc/transport/ChannelQueue.h"

#include <algorithm>
#include <utility>

namespace Kestravion::IPC {

namespace {

std::size_t sizeOf(const Utils::ByteArray& payload)
{
    return static_cast<std::size_t>(payload.size());
}

} // namespace

ChannelQueue::ByteBudget::Refusal ChannelQueue::ByteBudget::take(std::size_t bytes)
{
    Utils::Threading::AutoLock lock(m_lock);
    // Written as a subtraction because m_used + bytes could wrap round; testing bytes > m_limit
    // first keeps the subtraction itself from going below zero. With a limit of 100 and 70 used,
    // 30 more fit (70 > 70 is false) and 31 do not (70 > 69).
    if (m_limit != 0 && (bytes > m_limit || m_used > m_limit - bytes))
        return Refusal::Own;
    // Charges the shared budget just for the growth above the unshared part: with 50 unshared,
    // going from 40 to 70 used asks it for 20, not 30.
    const std::size_t more = sharedPart(m_used + bytes) - sharedPart(m_used);
    // Asked before m_used changes, so that a refusal leaves both budgets as they were. The shared
    // budget's lock is taken while this one is held, here and in giveBack().
    if (m_shared && more > 0 && m_shared->take(more) != Refusal::None)
        return Refusal::Shared;
    m_used += bytes;
    return Refusal::None;
}

void ChannelQueue::ByteBudget::giveBack(std::size_t bytes)
{
    Utils::Threading::AutoLock lock(m_lock);
    // The min keeps the unsigned count from wrapping when more comes back than is held; it then
    // ends at 0.
    const std::size_t left = m_used - std::min(bytes, m_used);
    if (m_shared)
        m_shared->giveBack(sharedPart(m_used) - sharedPart(left));
    m_used = left;
}

std::size_t ChannelQueue::ByteBudget::used() const
{
    Utils::Threading::AutoLock lock(m_lock);
    return m_used;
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
        // Checked before the budget, so that a payload refused for want of a slot has taken no
        // bytes that would need giving back.
        if (m_capacity != 0 && m_payloads >= m_capacity)
            return Push::TooManyFrames;
        switch (m_budget ? m_budget->take(sizeOf(payload)) : ByteBudget::Refusal::None) {
        case ByteBudget::Refusal::None:
            break;
        case ByteBudget::Refusal::Own:
            return Push::TooManyBytes;
        case ByteBudget::Refusal::Shared:
            return Push::TooManyBytesInAll;
        }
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
    // An entry already queued is returned even when the deadline has passed, because the clock is
    // read only while the queue is empty.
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
    // The bytes leave the budget as soon as the payload leaves the queue, not when the reader has
    // finished with it. Markers were never charged, so they give nothing back.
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
    // Returns what pushPayload() took for the entries still queued. The budget outlives the queue,
    // so a queue destroyed without this would leave its bytes counted against the connection.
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
