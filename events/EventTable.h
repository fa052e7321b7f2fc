// Kestravion::eventOf: the event object of one kind on an object, found in or added to its event table.
#pragma once

#include <Kestravion/EventBase.h>

#include "remote/InstanceBase.h"

#include <cstdint>
#include <memory>

namespace Kestravion {

// The event of class EventClass (one of the fifteen, each with its eventID) on instance, made on first use;
// it lives as long as instance. Every path that makes events comes here, so an id always holds an object
// of its one class. Any thread.
template <typename EventClass>
EventClass& eventOf(KVR::InstanceBase& instance)
{
    const KVR::InstanceBase::EventFactory make = [](KVR::InstanceBase* owner, std::int32_t eventID) {
        return std::unique_ptr<EventBase>(std::make_unique<EventClass>(owner, eventID, eventID));
    };
    return static_cast<EventClass&>(instance.getEvent(EventClass::eventID, make));
}

} // namespace Kestravion
