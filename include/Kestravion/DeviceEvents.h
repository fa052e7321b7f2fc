// Kestravion::DeviceEvents: the node added and node removed events of a device and their records.
#pragma once

#include <Kestravion/Event.h>
#include <Kestravion/Node.h>

#include <cstdint>

namespace Kestravion {

class Device;

// Device derives from this, so these read Device::NodeAddedData and so on.
struct DeviceEvents
{
    // The node that appeared on the sending device.
    struct NodeAddedData
    {
        Node node;
    };

    // The node that was removed from the sending device.
    struct NodeRemovedData
    {
        Node node;
    };

    class NodeAddedEvent : public Event<Device, NodeAddedData>
    {
    public:
        static constexpr std::int32_t eventID = 1584375673;
        using Event::Event;
        ~NodeAddedEvent() override;

        // The member function takes the record's handle: object->method(sender, data.node).
        template <typename T>
        using MethodHandler = HandleMethodHandler<Device, NodeAddedData, Node, &NodeAddedData::node, T>;
    };

    class NodeRemovedEvent : public Event<Device, NodeRemovedData>
    {
    public:
        static constexpr std::int32_t eventID = 1159327330;
        using Event::Event;
        ~NodeRemovedEvent() override;

        // The member function takes the record's handle: object->method(sender, data.node).
        template <typename T>
        using MethodHandler = HandleMethodHandler<Device, NodeRemovedData, Node, &NodeRemovedData::node, T>;
    };
};

} // namespace Kestravion
