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
