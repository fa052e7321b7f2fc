// Kestravion::InterfaceEvents: the PropertyChanged event and its record, which every public class offers.
#pragma once

#include <Kestravion/Event.h>
#include <Kestravion/PropertyBase.h>

#include <cstdint>

namespace Kestravion {

class Interface;

// Interface derives from this, so these read Interface::PropertyChangedData and
// Interface::PropertyChangedEvent. The thirteen handle classes each offer propertyChangedEvent(), which
// yields the one event of the object whatever handle class asks; its sender is always an Interface.
//
// Every write that changes a value raises one PropertyChanged to each context that has the event enabled on
// the object (a handler connected) and runs its loop, in the order of the writes; a write of the value
// already held raises none, and a per-context switch (a node's output maps) tells only its own context.
// What is dropped by design: a change raised while a context runs no loop (Context.h: it is not kept for
// the next run), and every change of the depth node's "filter3Parameter2" and "filter3Parameter3", which
// are raised to no context.
struct InterfaceEvents
{
    // A property of the sender changed; the new value is read from the sender through the property.
    struct PropertyChangedData
    {
        PropertyBase property;
    };

    class PropertyChangedEvent : public Event<Interface, PropertyChangedData>
    {
    public:
        static constexpr std::int32_t eventID = 706056286;
        using Event::Event;
        ~PropertyChangedEvent() override;
    };
};

} // namespace Kestravion
