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

        // Calls object->method(sender, data.node).
        template <typename T>
        class MethodHandler : public GenericMethodHandler<Device, NodeAddedData, T, void (T::*)(Device, Node)>
        {
        public:
            using Base = GenericMethodHandler<Device, NodeAddedData, T, void (T::*)(Device, Node)>;
            using Base::Base;
            void invoke(Device sender, NodeAddedData data) override;
        };
    };

    class NodeRemovedEvent : public Event<Device, NodeRemovedData>
    {
    public:
        static constexpr std::int32_t eventID = 1159327330;
        using Event::Event;
        ~NodeRemovedEvent() override;

        // Calls object->method(sender, data.node).
        template <typename T>
        class MethodHandler
            : public GenericMethodHandler<Device, NodeRemovedData, T, void (T::*)(Device, Node)>
        {
        public:
            using Base = GenericMethodHandler<Device, NodeRemovedData, T, void (T::*)(Device, Node)>;
            using Base::Base;
            void invoke(Device sender, NodeRemovedData data) override;
        };
    };
};

} // namespace Kestravion
