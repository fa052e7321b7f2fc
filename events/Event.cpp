// Event<C, D> for the fifteen event kinds, their classes' destructors and the handler root.
#include <Kestravion/Event.h>

#include "events/EventKinds.h"
#include "events/EventPrivate.h"
#include "events/NotificationFormat.h"
#include "remote/HandleField.h"

namespace Kestravion {

EventHandlerBase::~EventHandlerBase() = default;

bool EventHandlerBase::operator==(const EventHandlerBase& other) const
{
    return equals(&other);
}

bool EventHandlerBase::operator!=(const EventHandlerBase& other) const
{
    return !equals(&other);
}

template <typename C, typename D>
Event<C, D>::Event(KVR::InstanceBase* owner, int eventId, int enableId)
    : d(new EventPrivate(owner, eventId, enableId))
{}

template <typename C, typename D>
Event<C, D>::~Event()
{
    delete d;
}

template <typename C, typename D>
void Event<C, D>::connect(EventHandler<C, D>* handler)
{
    d->connect(handler);
}

template <typename C, typename D>
void Event<C, D>::disconnect(EventHandler<C, D>* handler)
{
    d->disconnect(handler);
}

template <typename C, typename D>
void Event<C, D>::raise(C sender, D data)
{
    // Only EventHandler<C, D> objects enter the list. Each handler gets copies of its own; the last one
    // gets the raise's own, which are not used after it: a copy of a client handle costs a request pair.
    d->raise([&](EventHandlerBase& handler, bool last) {
        auto& typed = static_cast<EventHandler<C, D>&>(handler);
        if (last)
            typed.invoke(KVR::HandleAccess::handOver(sender), KVR::handOverRecord(data));
        else
            typed.invoke(sender, data);
    });
}

template <typename C, typename D>
void Event<C, D>::setEnable(bool enable)
{
    d->setEnable(enable);
}

#define KESTRAVION_DEFINE_EVENT_KIND(Sender, Kind, Record)                                                   \
    template class Event<Sender, Sender::Record>;                                                            \
    Sender::Kind::~Kind() = default;
KESTRAVION_EVENT_KINDS(KESTRAVION_DEFINE_EVENT_KIND)
#undef KESTRAVION_DEFINE_EVENT_KIND

} // namespace Kestravion
