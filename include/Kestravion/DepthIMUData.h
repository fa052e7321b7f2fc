// Kestravion::Depth::IMUData: the handle on the inertial-sensor reading of a depth sample.
#pragma once

#include <Kestravion/Handle.h>
#include <Kestravion/InterfaceEvents.h>

namespace Kestravion {

class Interface;

namespace Depth {
class IMUData : public KVR::Handle<IMUData>
{
public:
    IMUData() = default;
    using Handle::Handle;

    // Narrowing: unset from an unset handle; std::bad_cast when the object is not a Depth::IMUData.
    IMUData(const Interface& other);

    static Type type();

    // The events of the object, made on first use and living as long as the object; every accessor
    // raises InvalidOperationException on an unset handle.
    InterfaceEvents::PropertyChangedEvent& propertyChangedEvent() const;
};
} // namespace Depth

} // namespace Kestravion

template <>
struct std::hash<Kestravion::Depth::IMUData> : KVR::HandleHash<Kestravion::Depth::IMUData>
{};
