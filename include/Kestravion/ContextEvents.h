// Kestravion::ContextEvents: the client and device events of a context and their records.
#pragma once

#include <Kestravion/Device.h>
#include <Kestravion/Event.h>
#include <Kestravion/String.h>

#include <cstdint>
#include <string>

namespace Kestravion {

class Context;

// Context derives from this, so these read Context::DeviceAddedData and so on.
struct ContextEvents
{
    // A client program connected to the server: its command line (arguments separated by blanks, or
    // "<unknown>"), process id, address and TCP port. The _p form carries library strings; handlers built
    // with the StructMethodHandler of the event receive the standard-string form below.
    struct ClientConnectedData_p
    {
        KVR::String processName;
        std::int32_t processId = 0;
        KVR::String ipAddress;
        std::int32_t port = 0;
    };

    struct ClientDisconnectedData_p
    {
        KVR::String processName;
        std::int32_t processId = 0;
        KVR::String ipAddress;
        std::int32_t port = 0;
    };

    struct ClientConnectedData
    {
        std::string processName;
        std::int32_t processId = 0;
        std::string ipAddress;
        std::int32_t port = 0;
    };

    struct ClientDisconnectedData
    {
        std::string processName;
        std::int32_t processId = 0;
        std::string ipAddress;
        std::int32_t port = 0;
    };

    // The camera that appeared or was removed.
    struct DeviceAddedData
    {
        Device device;
    };

    struct DeviceRemovedData
    {
        Device device;
    };

    // Calls object->method(sender, the standard-string form of the record). Record is
    // ClientConnectedData_p or ClientDisconnectedData_p, Plain its standard-string form.
    template <typename Record, typename Plain, typename T>
    class ClientMethodHandler : public EventHandler<Context, Record>
    {
    public:
        using Method = void (T::*)(Context, Plain);

        ClientMethodHandler(T* object, Method method)
            : object(object)
            , method(method)
        {}

        bool equals(const EventHandlerBase* other) const override
        {
            const auto* same = dynamic_cast<const ClientMethodHandler*>(other);
            return same && same->object == object && same->method == method;
        }

        void invoke(Context sender, Record data) override;

    private:
        T* object;
        Method method;
    };

    class ClientConnectedEvent : public Event<Context, ClientConnectedData_p>
    {
    public:
        static constexpr std::int32_t eventID = 1070997556;
        using Event::Event;
        ~ClientConnectedEvent() override;

        template <typename T>
        using StructMethodHandler = ClientMethodHandler<ClientConnectedData_p, ClientConnectedData, T>;
    };

    class ClientDisconnectedEvent : public Event<Context, ClientDisconnectedData_p>
    {
    public:
        static constexpr std::int32_t eventID = 527425199;
        using Event::Event;
        ~ClientDisconnectedEvent() override;

        template <typename T>
        using StructMethodHandler = ClientMethodHandler<ClientDisconnectedData_p, ClientDisconnectedData, T>;
    };

    class DeviceAddedEvent : public Event<Context, DeviceAddedData>
    {
    public:
        static constexpr std::int32_t eventID = 613068074;
        using Event::Event;
        ~DeviceAddedEvent() override;

        // Calls object->method(sender, data.device).
        template <typename T>
        class MethodHandler
            : public GenericMethodHandler<Context, DeviceAddedData, T, void (T::*)(Context, Device)>
        {
        public:
            using Base = GenericMethodHandler<Context, DeviceAddedData, T, void (T::*)(Context, Device)>;
            using Base::Base;
            void invoke(Context sender, DeviceAddedData data) override;
        };
    };

    class DeviceRemovedEvent : public Event<Context, DeviceRemovedData>
    {
    public:
        static constexpr std::int32_t eventID = 340945156;
        using Event::Event;
        ~DeviceRemovedEvent() override;

        // Calls object->method(sender, data.device).
        template <typename T>
        class MethodHandler
            : public GenericMethodHandler<Context, DeviceRemovedData, T, void (T::*)(Context, Device)>
        {
        public:
            using Base = GenericMethodHandler<Context, DeviceRemovedData, T, void (T::*)(Context, Device)>;
            using Base::Base;
            void invoke(Context sender, DeviceRemovedData data) override;
        };
    };
};

} // namespace Kestravion
