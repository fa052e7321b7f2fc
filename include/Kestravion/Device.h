// Kestravion::Device: the handle on a camera device and the nodes it offers.
#pragma once

#include <Kestravion/Enumerations.h>
#include <Kestravion/Handle.h>

namespace Kestravion {

class Interface;

// The nested enumerations (Device::Model, Device::Capabilities) come from DeviceEnumerations.
class Device : public KVR::Handle<Device>, public DeviceEnumerations
{
public:
    Device() = default;
    using Handle::Handle;

    // Narrowing: unset from an unset handle; std::bad_cast when the object is not a Device.
    Device(const Interface& other);

    static Type type();
};

} // namespace Kestravion

template <>
struct std::hash<Kestravion::Device> : KVR::HandleHash<Kestravion::Device>
{};
