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
//
// A Device stands for one camera while it is plugged in. Unplugged, it and its nodes are gone for good:
// their methods raise InvalidOperationException "The device no longer exists" ("The node no longer
// exists"), and each of its nodes is unregistered from every context by itself (the context's
// "registeredNodes" change, then NodeRemoved, tell of it; DeviceRemoved follows the last NodeRemoved).
// Plugged in again, the camera is a new Device with new nodes, announced by the context's DeviceAdded: a
// program that streams across a replug hooks Context::deviceAddedEvent() and registers the new nodes,
// connects their handlers and starts them again. DeviceAdded comes before the device's nodes: in its
// handler the new device lists none yet, and each follows as NodeAdded on the new device, so a program
// hooks the new device's nodeAddedEvent() in its DeviceAdded handler and registers each node there.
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

    // The camera's serial number: its depth device's USB serial string, or when that is empty the one its
    // depth node reads from the camera.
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
    // Those of the depth node for the colour node's configuration, in the depth node's coordinate system
    // (ProjectionHelper.h); default values for a camera without a depth node.
    StereoCameraParameters getStereoCameraParameters();
};

} // namespace Kestravion

template <>
struct std::hash<Kestravion::Device> : KVR::HandleHash<Kestravion::Device>
{};
