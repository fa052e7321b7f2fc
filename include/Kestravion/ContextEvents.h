// Kestravion::ContextEvents: the client and device events of a context and their records.
#pragma once

#include <Kestravion/Device.h>
#include <Kestravion/Event.h>
#include <Kestravion/String.h>

#include <cstdint>
#include <string>
#include <utility>

namespace Kestravion {

class Context;

// Context derives from this, so these read Context::DeviceAddedData and so on.
struct ContextEvents
{
    // A client program connected to or left the server: its command line (arguments separated by blanks,
    // or "<unknown>"), process id, address and TCP port. The events carry the _p records, in library
    // strings; handlers built with the events' StructMethodHandler receive the standard-string forms.
    template <typename Text>
    struct ClientFields
    {
        Text processName;
        std::int32_t processId = 0;
        Text ipAddress;
        std::int32_t port = 0;
    };
    struct ClientConnectedData_p : ClientFields<KVR::String>
    {};
    struct ClientDisconnectedData_p : ClientFields<KVR::String>
    {};
    struct ClientConnectedData : ClientFields<std::string>
    {};
    struct ClientDisconnectedData : ClientFields<std::string>
    {};

    // The camera that appeared or was removed.
    struct DeviceAddedData
    {
        Device device;
    };

    struct DeviceRemovedData
    {
        Device device;
    };

    // Calls object->method(sender, plain), plain being the standard-string form Plain of the record D.
    template <typename C, typename D, typename Plain, typename T>
    class ClientMethodHandler : public GenericMethodHandler<C, D, T, void (T::*)(C, Plain)>
    {
    public:
        using GenericMethodHandler<C, D, T, void (T::*)(C, Plain)>::GenericMethodHandler;

        void invoke(C sender, D data) override
        {
            Plain plain;
            plain.processName = KVR::toStdString(data.processName);
            plain.processId = data.processId;
            plain.ipAddress = KVR::toStdString(data.ipAddress);
            plain.port = data.port;
            (this->object->*this->method)(std::move(sender), plain);
        }
    };

    class ClientConnectedEvent : public Event<Context, ClientConnectedData_p>
    {
    public:
        static constexpr std::int32_t eventID = 1070997556;
        using Event::Event;
        ~ClientConnectedEvent() override;

        template <typename T>
        using StructMethodHandler =
                ClientMethodHandler<Context, ClientConnectedData_p, ClientConnectedData, T>;
    };

    class ClientDisconnectedEvent : public Event<Context, ClientDisconnectedData_p>
    {
    public:
        static constexpr std::int32_t eventID = 527425199;
        using Event::Event;
        ~ClientDisconnectedEvent() override;

        template <typename T>
        using StructMethodHandler =
                ClientMethodHandler<Context, ClientDisconnectedData_p, ClientDisconnectedData, T>;
    };

    class DeviceAddedEvent : public Event<Context, DeviceAddedData>
    {
    public:
        static constexpr std::int32_t eventID = 613068074;
        using Event::Event;
        ~DeviceAddedEvent() override;

        // The member function takes the record's handle: object->method(sender, data.device).
        template <typename T>
        using MethodHandler =
                HandleMethodHandler<Context, DeviceAddedData, Device, &DeviceAddedData::device, T>;
    };

    class DeviceRemovedEvent : public Event<Context, DeviceRemovedData>
    {
    public:
        static constexpr std::int32_t eventID = 340945156;
        using Event::Event;
        ~DeviceRemovedEvent() override;

        // The member function takes the record's handle: object->method(sender, data.device).
        template <typename T>
        using MethodHandler =
                HandleMethodHandler<Context, DeviceRemovedData, Device, &DeviceRemovedData::device, T>;
    };
};

} // namespace Kestravion
