// Kestravion::Device: the handle on a camera device and the nodes it offers.
#pragma once

#include <Kestravion/DeviceEvents.h>
#include <Kestravion/Enumerations.h>
#include <Kestravion/Handle.h>
#include <Kestravion/Node.h>
#include <Kestravion/String.h>
#include <Kestravion/Values.h>
#include <Kestravion/Vector.h>

#include <cstdint>
#include <string>
#include <vector>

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

    KVR::String _p_getSerialNumber();
    std::string getSerialNumber() { return KVR::toStdString(_p_getSerialNumber()); }
    // The device's nodes in its own order; a snapshot, which later arrivals and removals leave as it is.
    KVR::Vector<Node> _p_getNodes();
    std::vector<Node> getNodes() { return _p_getNodes().unmarshal(); }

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
