// The hand-over of one queued event: execution on the loop thread and the raiser's bounded wait.
#include "events/EventInstance.h"

#include "events/PendingEventQueue.h"

#include <chrono>
#include <utility>

namespace KVR {

using Kestravion::Utils::Threading::ConditionAutoLock;

EventInstanceBase::EventInstanceBase(bool synchronous)
    : m_synchronous(synchronous)
{}

EventInstanceBase::~EventInstanceBase() = default;

void EventInstanceBase::execute()
{
    // Done also when a handler throws, so that the raiser never waits for an instance that is over.
    struct Finish
    {
        EventInstanceBase& instance;
        ~Finish() { instance.release(); }
    } finish{*this};
    fire();
}

void EventInstanceBase::release()
{
    {
        ConditionAutoLock lock(m_condition);
        m_mutex.assertHeld();
        m_done = true;
    }
    m_condition.notifyAll();
}

EventInstanceBase::WaitResult
EventInstanceBase::waitAndDestroy(Kestravion::Utils::SmartPtr<EventInstanceBase> instance,
                                  PendingEventQueue& queue, unsigned long deadlineMs)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(deadlineMs);
    {
        ConditionAutoLock lock(instance->m_condition);
        instance->m_mutex.assertHeld();
        while (!instance->m_done) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                break;
            instance->m_condition.timedWait(static_cast<unsigned long>(left.count()));
        }
        if (instance->m_done)
            return WaitResult::Handled;
    }
    // Still queued: it never runs. Otherwise the loop thread holds its own reference and finishes it.
    if (queue.withdraw(instance.get()))
        return WaitResult::Withdrawn;
    ConditionAutoLock lock(instance->m_condition);
    instance->m_mutex.assertHeld();
    return instance->m_done ? WaitResult::Handled : WaitResult::Abandoned;
}

} // namespace KVR
