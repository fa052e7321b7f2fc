// Kestravion::Depth::ButtonEventData: the handle on the data of a button press or release on a depth camera.
#pragma once

#include <Kestravion/EnumerationValues.h>
#include <Kestravion/Handle.h>
#include <Kestravion/InterfaceEvents.h>

#include <cstdint>

namespace Kestravion {

class Interface;

namespace Depth {
class ButtonEventData : public KVR::Handle<ButtonEventData>
{
public:
    ButtonEventData() = default;
    using Handle::Handle;

    // Narrowing: unset from an unset handle; std::bad_cast when the object is not a Depth::ButtonEventData.
    ButtonEventData(const Interface& other);

    static Type type();

    // The events of the object, made on first use and living as long as the object; every accessor
    // raises InvalidOperationException on an unset handle.
    InterfaceEvents::PropertyChangedEvent& propertyChangedEvent() const;

    // The button's position in the list the frame reports, 0 for the first.
    ButtonID getButtonID();
    // Microseconds, as unsigned long long, the value type of the time properties (std::uint64_t may be
    // another type of the same width).
    unsigned long long getTimeOfArrival();
};
} // namespace Depth

} // namespace Kestravion

template <>
struct std::hash<Kestravion::Depth::ButtonEventData> : KVR::HandleHash<Kestravion::Depth::ButtonEventData>
{};
