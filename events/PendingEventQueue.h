// KVR::PendingEventQueue: the process-wide list of event instances waiting for the standalone context's loop.
#pragma once

#include "events/EventInstance.h"
#include "foundation/counting/SmartPtr.h"
#include "foundation/threads/Condition.h"
#include "foundation/threads/Mutex.h"

#include <cstddef>
#include <list>

namespace KVR {

// Raising threads push instances in arrival order; the one thread that runs Context::run pops and executes
// them. A null entry is the quit marker that ends the loop. The list holds one reference on each queued
// instance.
//
// The list is bounded: a loop thread stuck in a handler must not let the raisers of property changes and
// button events fill the memory. When maxEntries instances are queued a push is refused; the raiser then
// skips the event for its context. Synchronous raisers are few (one a raising thread); the quit marker is
// always taken, but never twice in a row.
//
// Threads: push and withdraw from any thread, pop and clear from the loop thread. m_mutex guards the
// entries; no instance's lock is ever taken while it is held.
class PendingEventQueue
{
public:
    static constexpr std::size_t maxEntries = 1024;

    // The process's list, made on first use and never destroyed, so that raisers left running at exit
    // never reach a destroyed one.
    static PendingEventQueue& instance();

    PendingEventQueue() = default;
    PendingEventQueue(const PendingEventQueue&) = delete;
    PendingEventQueue& operator=(const PendingEventQueue&) = delete;

    // Appends an instance and wakes the loop; false, and nothing queued, when the list is full.
    bool push(Kestravion::Utils::SmartPtr<EventInstanceBase> instance);
    // Appends the quit marker, unless the last entry is one, and wakes the loop.
    void pushQuit();
    // The front entry, waiting while the list is empty; null for the quit marker.
    Kestravion::Utils::SmartPtr<EventInstanceBase> pop();
    // Drops every entry. The raisers of synchronous instances among them are released, so none stays
    // blocked on an instance that will never run.
    void clear();
    // Takes an instance off the list; false when it is no longer queued (popped or cleared).
    bool withdraw(EventInstanceBase* instance);
    // Entries queued, quit markers included.
    std::size_t size();

private:
    std::list<Kestravion::Utils::SmartPtr<EventInstanceBase>> m_entries KESTRAVION_GUARDED_BY(m_mutex);
    Kestravion::Utils::Threading::Mutex m_mutex;
    Kestravion::Utils::Threading::Condition m_condition{&m_mutex};
};

} // namespace KVR
