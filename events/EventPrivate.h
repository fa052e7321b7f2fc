// Kestravion::EventPrivate: the handler list of one event and the enabling that follows it.
#pragma once

#include <Kestravion/EventHandler.h>

#include "foundation/threads/Mutex.h"
#include "foundation/threads/RecursiveMutex.h"
#include "foundation/threads/ThreadSafety.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace KVR {
class InstanceBase;
}

namespace Kestravion {

// What every Event<C, D> shares, whatever its sender and record: the handlers in connection order, and
// whether the event is enabled for this process's context.
//
// Handlers are held through counted slots. A raise walks a copy of the slots taken when it begins, so a
// handler may connect or disconnect handlers (itself included) while it runs: a slot taken out is marked
// disconnected and skipped, and its handler is deleted when the last holder lets go, never while its
// invoke() runs.
//
// Enabling follows the list: after every change the list's state (some handler or none) is brought to the
// owner's context, one request at a time, outside the list lock. A racing connect and disconnect therefore
// end with the event enabled exactly when a handler is connected, and a connect whose enabling failed
// takes its handler out again.
//
// Locks: m_lock (recursive) guards the list and is held across a raise; m_enableLock serialises enable
// requests and is never held while m_lock is taken, so a handler may connect during a raise while another
// thread's enable request is under way.
class EventPrivate
{
public:
    EventPrivate(KVR::InstanceBase* owner, std::int32_t eventID, std::int32_t enableID);
    EventPrivate(const EventPrivate&) = delete;
    EventPrivate& operator=(const EventPrivate&) = delete;
    ~EventPrivate();

    // Take ownership of handler at once; see Event<C, D>.
    void connect(EventHandlerBase* handler);
    void disconnect(EventHandlerBase* handler);
    // Calls call(handler, last) for each handler connected when the raise begins and still connected when
    // its turn comes, holding m_lock throughout. last is true for the call after which no handler is left
    // to call, which may therefore be given the raise's own sender and record instead of copies. An
    // exception from call ends the walk and passes on.
    template <typename Call>
    void raise(Call&& call);
    // One enable or disable of the owner's event for this process's context.
    void setEnable(bool enable);

    KVR::InstanceBase* owner() const { return m_owner; }
    std::int32_t eventID() const { return m_eventID; }

private:
    struct Slot
    {
        std::unique_ptr<EventHandlerBase> handler;
        // Cleared under m_lock when the slot leaves the list.
        bool connected = true;
    };
    using Slots = std::vector<std::shared_ptr<Slot>>;

    // Takes slot out of the list if it is still there. The caller holds m_lock.
    void takeOut(const std::shared_ptr<Slot>& slot) KESTRAVION_REQUIRES(m_lock);
    // Brings the enabled state to what the list wants, one request per step; a failed request leaves the
    // state as it was and passes on.
    void settle() KESTRAVION_EXCLUDES(m_enableLock);

    KVR::InstanceBase* const m_owner;
    const std::int32_t m_eventID;
    const std::int32_t m_enableID;

    Slots m_slots KESTRAVION_GUARDED_BY(m_lock);
    Utils::Threading::RecursiveMutex m_lock;

    // Whether the list holds a handler; written under m_lock.
    std::atomic<bool> m_wanted{false};
    // Whether the owner's event is enabled for the context, as far as this event's requests went.
    bool m_enabled KESTRAVION_GUARDED_BY(m_enableLock) = false;
    Utils::Threading::Mutex m_enableLock;
};

template <typename Call>
void EventPrivate::raise(Call&& call)
{
    Utils::Threading::RecursiveAutoLock lock(m_lock);
    if (m_slots.empty())
        return;
    const Slots snapshot = m_slots;
    const auto connected = [](const std::shared_ptr<Slot>& slot) { return slot->connected; };
    for (auto slot = snapshot.begin(); slot != snapshot.end(); ++slot) {
        if (!(*slot)->connected)
            continue;
        // A handler connected during the raise is not in the snapshot, so once the later slots are all
        // disconnected none of them can be called any more.
        call(*(*slot)->handler, std::none_of(slot + 1, snapshot.end(), connected));
    }
}

} // namespace Kestravion
