// The pending-event list: bounded pushes, the quit marker, and clears that release waiting raisers.
#include "events/PendingEventQueue.h"

#include "foundation/counting/Immortal.h"

#include <utility>

namespace KVR {

using Kestravion::Utils::SmartPtr;
using Kestravion::Utils::Threading::ConditionAutoLock;

PendingEventQueue& PendingEventQueue::instance()
{
    static Kestravion::Utils::Immortal<PendingEventQueue> queue;
    return queue.get();
}

bool PendingEventQueue::push(SmartPtr<EventInstanceBase> instance)
{
    {
        ConditionAutoLock lock(m_condition);
        m_mutex.assertHeld();
        if (m_entries.size() >= maxEntries)
            return false;
        m_entries.push_back(std::move(instance));
    }
    m_condition.notify(true);
    return true;
}

void PendingEventQueue::pushQuit()
{
    {
        ConditionAutoLock lock(m_condition);
        m_mutex.assertHeld();
        // A marker right behind another would only be dropped by the next run's first clear.
        if (!m_entries.empty() && !m_entries.back())
            return;
        m_entries.emplace_back();
    }
    m_condition.notify(true);
}

SmartPtr<EventInstanceBase> PendingEventQueue::pop()
{
    ConditionAutoLock lock(m_condition);
    m_mutex.assertHeld();
    while (m_entries.empty())
        m_condition.wait();
    SmartPtr<EventInstanceBase> front = std::move(m_entries.front());
    m_entries.pop_front();
    return front;
}

void PendingEventQueue::clear()
{
    std::list<SmartPtr<EventInstanceBase>> dropped;
    {
        ConditionAutoLock lock(m_condition);
        m_mutex.assertHeld();
        dropped.swap(m_entries);
    }
    // Outside the list's lock: releasing takes each instance's lock, and the last reference may delete it.
    for (SmartPtr<EventInstanceBase>& entry : dropped) {
        if (entry)
            entry->release();
    }
}

bool PendingEventQueue::withdraw(EventInstanceBase* instance)
{
    SmartPtr<EventInstanceBase> taken;
    {
        ConditionAutoLock lock(m_condition);
        m_mutex.assertHeld();
        for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry) {
            if (entry->get() == instance) {
                taken = std::move(*entry);
                m_entries.erase(entry);
                break;
            }
        }
    }
    return static_cast<bool>(taken);
}

std::size_t PendingEventQueue::size()
{
    ConditionAutoLock lock(m_condition);
    m_mutex.assertHeld();
    return m_entries.size();
}

} // namespace KVR
