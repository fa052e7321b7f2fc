// Raising events to contexts: one generic raise to one context and to every context, for all fifteen kinds.
#pragma once

#include <Kestravion/Interface.h>
#include <Kestravion/PropertyBase.h>

#include "events/EventInstance.h"
#include "events/EventTable.h"
#include "events/EventTraits.h"
#include "events/NotificationFormat.h"
#include "events/PendingEventQueue.h"
#include "foundation/counting/MakeCounted.h"
#include "remote/ContextImpl.h"
#include "remote/HandleAccess.h"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

namespace KVR {

// Usage, from the node servers, device servers and contexts that raise:
//
//   raiseEventTo<DepthNode::NewSampleReceivedEvent>(*this, context, data, true);
//   raiseEvent<Device::NodeAddedEvent>(*this, recordOf<Device::NodeAddedEvent>(nodeServer), false);
//
// The record may be passed built, or made by recordOf from its fields in order or from the implementation
// object behind its one handle (the handle then takes its own reference). An event reaches a context only
// while the context runs its loop and has enabled the event on the sender. To a standalone context the
// raise becomes a queued instance for its loop thread, to any other a notification to the context's
// client; a synchronous raise returns once the handlers ran or the client acknowledged, or when the
// deadline of EventInstanceBase::waitDeadlineMs passed (then the event is skipped for that context, with a
// WARNING). Nothing leaves a raise but std::bad_alloc.
//
// Threads: any thread but the one that runs the standalone context's loop, which a synchronous raise
// would wait on. No lock is held while a raise waits.

namespace EventRaiseDetail {

// Converts to any handle class, made on the implementation object with a reference of its own.
struct HandleOn
{
    Kestravion::InterfaceImpl* object;
    template <typename H>
    requires(Kestravion::typeIDOf<H> >= 0) operator H() const
    {
        return H(static_cast<void*>(static_cast<InstanceBase*>(object)));
    }
};

template <typename A>
decltype(auto) field(A&& argument)
{
    if constexpr (std::is_convertible_v<std::decay_t<A>, Kestravion::InterfaceImpl*> &&
                  !std::is_null_pointer_v<std::decay_t<A>>)
        return HandleOn{argument};
    else
        return std::forward<A>(argument);
}

void warn(const char* text, std::int32_t eventID, const Kestravion::ContextImpl* context);

} // namespace EventRaiseDetail

// The event's record from its fields in order; an implementation object stands for the handle on it.
template <typename EventClass, typename... Fields>
DataOf<EventClass> recordOf(Fields&&... fields)
{
    return DataOf<EventClass>{EventRaiseDetail::field(std::forward<Fields>(fields))...};
}

template <typename EventClass>
void raiseEventTo(SenderImplementationOf<EventClass>& sender, Kestravion::ContextImpl* context,
                  const DataOf<EventClass>& data, bool synchronous)
{
    using C = SenderOf<EventClass>;
    using D = DataOf<EventClass>;
    constexpr std::int32_t eventID = EventClass::eventID;
    Kestravion::InterfaceImpl& senderObject = sender;

    if (!context->isRunning() || !senderObject.isEventEnabled(eventID, context))
        return;
    if constexpr (std::is_same_v<D, Kestravion::Interface::PropertyChangedData>) {
        // Every name the library raises is in its class's table; a raiser that names one that is not must
        // neither send a reference the client cannot decode nor fail the setter that raised it.
        if (!data.property.isSet()) {
            EventRaiseDetail::warn("property change of a property the class does not have, not raised",
                                   eventID, context);
            return;
        }
        if (data.property.getFlag() == 0 && context->getClientInfo().flag)
            return;
    }

    if (context->isStandalone()) {
        auto& event = Kestravion::eventOf<EventClass>(senderObject);
        auto instance =
                Kestravion::Utils::makeCounted<EventInstance<SenderImplementationOf<EventClass>, C, D>>(
                        synchronous, &sender, &event, data);
        PendingEventQueue& queue = PendingEventQueue::instance();
        if (!queue.push(instance)) {
            EventRaiseDetail::warn("pending-event list full, event skipped", eventID, context);
            return;
        }
        if (synchronous && EventInstanceBase::waitAndDestroy(std::move(instance), queue) !=
                                   EventInstanceBase::WaitResult::Handled)
            EventRaiseDetail::warn("event not handled in time, skipped", eventID, context);
        return;
    }

    context->sendNotification(writeNotification(eventID, synchronous, *context, senderObject, data));
    if (synchronous)
        context->waitAcknowledgement();
}

// To every context that enabled the event on sender, one after another, each with its own copy of the
// record. Each context is held for its raise; one already being destroyed is skipped.
template <typename EventClass>
void raiseEvent(SenderImplementationOf<EventClass>& sender, const DataOf<EventClass>& data, bool synchronous)
{
    Kestravion::InterfaceImpl& senderObject = sender;
    const std::vector<Kestravion::ContextImpl*> enabled = senderObject.getEventContexts(EventClass::eventID);
    if (enabled.empty())
        return;
    // The enabled set holds no references; the live list gives one on each context not yet dying.
    const std::vector<Kestravion::ContextImpl*> live = Kestravion::ContextImpl::getContexts();
    struct Release
    {
        const std::vector<Kestravion::ContextImpl*>& contexts;
        ~Release()
        {
            for (Kestravion::ContextImpl* context : contexts)
                context->decref();
        }
    } release{live};
    for (Kestravion::ContextImpl* context : enabled) {
        if (std::find(live.begin(), live.end(), context) != live.end())
            raiseEventTo<EventClass>(sender, context, DataOf<EventClass>(data), synchronous);
    }
}

} // namespace KVR
