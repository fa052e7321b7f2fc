// Kestravion::Device: the handle on a camera device and the nodes it offers.
#pragma once

#include <Kestravion/DeviceEvents.h>
#include <Kestravion/Enumerations.h>
#include <Kestravion/Handle.h>
#include <Kestravion/Values.h>

#include <cstdint>

namespace Kestravion {

class Interface;

// The nested enumerations (Device::Model, Device::Capabilities) come from DeviceEnumerations.
class Device : public KVR::Handle<Device>, public DeviceEnumerations, public DeviceEvents
{
public:
    Device() = default;
    using Handle::Handle;

    // Narrowing: unset from an unset handle; std::bad_cast when the object is not a Device.
    Device(const Interface& other);

    static Type type();

    // The events of the object, made on first use and living as long as the object; every accessor
    // raises InvalidOperationException on an unset handle.
    InterfaceEvents::PropertyChangedEvent& propertyChangedEvent() const;
    NodeAddedEvent& nodeAddedEvent() const;
    NodeRemovedEvent& nodeRemovedEvent() const;

    Model getModel();
    // A set of Capabilities flags.
    Capabilities getCapabilities();
    std::int32_t getTofControllerVersion();
    std::int32_t getUsbBackendVersion();
    bool getOverheating();
    bool getOverheated();
    StereoCameraParameters getStereoCameraParameters();
};

} // namespace Kestravion

template <>
struct std::hash<Kestravion::Device> : KVR::HandleHash<Kestravion::Device>
{};
