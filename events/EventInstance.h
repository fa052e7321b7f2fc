// KVR::EventInstanceBase and KVR::EventInstance: an event raised in a standalone process, waiting on the
// pending-event list for the thread that runs the context's loop.
#pragma once

#include "foundation/counting/Refcounted.h"
#include "foundation/counting/SmartPtr.h"
#include "foundation/threads/Condition.h"
#include "foundation/threads/Mutex.h"
#include "remote/InstanceBase.h"

namespace Kestravion {
template <typename C, typename D>
class Event;
}

namespace KVR {

class PendingEventQueue;

// One occurrence of an event on its way from the raising thread to the loop thread, which fires it (calls
// the event's handlers). Instances are counted: the pending-event list holds one reference while the
// instance is queued, the loop thread one while it executes it, and a synchronous raiser one while it
// waits. So whichever of them lets go last deletes it, and none touches an instance another has deleted:
// a clear of the list, a handler that throws and a raiser that gives up waiting all end the same way.
//
// Threads: fire() and execute() on the loop thread; waitAndDestroy() on the raiser's thread.
class EventInstanceBase : public Kestravion::Utils::Refcounted
{
public:
    // How long a synchronous raiser waits for its instance to be handled, as for every acknowledgement.
    static constexpr unsigned long waitDeadlineMs = 5000;

    // How a synchronous raiser's wait ended.
    enum class WaitResult
    {
        Handled,   // executed (the handlers ran, or one of them threw), or dropped by a clear of the list
        Withdrawn, // the deadline passed while it was still queued: taken off the list, never fired
        Abandoned, // the deadline passed while the loop thread was executing it; that thread finishes it
    };

    explicit EventInstanceBase(bool synchronous);
    ~EventInstanceBase() override;

    bool isSynchronous() const { return m_synchronous; }

    // Fires the instance, then marks it done and wakes its raiser, also when a handler throws (the
    // exception then passes on to the loop).
    void execute();
    // Marks the instance done without firing it and wakes its raiser: for instances the list drops. The
    // caller holds a reference for the call, since the woken raiser may drop its own at once.
    void release();

    // For the raiser of a synchronous instance it pushed on queue: waits until the instance is done or
    // deadlineMs passed, withdrawing it from the queue in the latter case, then gives up the raiser's
    // reference.
    static WaitResult waitAndDestroy(Kestravion::Utils::SmartPtr<EventInstanceBase> instance,
                                     PendingEventQueue& queue, unsigned long deadlineMs = waitDeadlineMs);

protected:
    // Calls the handlers of the event.
    virtual void fire() = 0;

private:
    const bool m_synchronous;
    Kestravion::Utils::Threading::Mutex m_mutex;
    Kestravion::Utils::Threading::Condition m_condition{&m_mutex};
    bool m_done KESTRAVION_GUARDED_BY(m_mutex) = false;
};

// The instance of one event of an object of implementation class Impl, whose handles are of class Iface,
// carrying data D. It holds a reference on the sender, so that an instance waiting in the list keeps its
// sender (and through the data's handles the data's objects) alive until it was executed or dropped. The
// event object belongs to the sender's event table and lives as long as the sender.
template <typename Impl, typename Iface, typename D>
class EventInstance : public EventInstanceBase
{
public:
    EventInstance(bool synchronous, Impl* sender, Kestravion::Event<Iface, D>* event, const D& data)
        : EventInstanceBase(synchronous)
        , m_sender(shared(sender))
        , m_event(event)
        , m_data(data)
    {}

protected:
    void fire() override
    {
        // The handle takes a reference of its own; raise() copies handle and data once more per handler.
        Iface sender(static_cast<void*>(static_cast<InstanceBase*>(m_sender.get())));
        m_event->raise(sender, m_data);
    }

private:
    static Kestravion::Utils::SmartPtr<Impl> shared(Impl* sender)
    {
        sender->incref();
        return Kestravion::Utils::SmartPtr<Impl>(sender);
    }

    const Kestravion::Utils::SmartPtr<Impl> m_sender;
    Kestravion::Event<Iface, D>* const m_event;
    const D m_data;
};

} // namespace KVR
