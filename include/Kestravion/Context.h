// Kestravion::Context: the handle on a program's session with the cameras, in-process or through the server.
#pragma once

#include <Kestravion/ContextEvents.h>
#include <Kestravion/Handle.h>

namespace Kestravion {

class Interface;

class Context : public KVR::Handle<Context>, public ContextEvents
{
public:
    Context() = default;
    using Handle::Handle;

    // Narrowing: unset from an unset handle; std::bad_cast when the object is not a Context.
    Context(const Interface& other);

    static Type type();

    // The events of the object, made on first use and living as long as the object; every accessor
    // raises InvalidOperationException on an unset handle.
    InterfaceEvents::PropertyChangedEvent& propertyChangedEvent() const;
    ClientConnectedEvent& clientConnectedEvent() const;
    ClientDisconnectedEvent& clientDisconnectedEvent() const;
    DeviceAddedEvent& deviceAddedEvent() const;
    DeviceRemovedEvent& deviceRemovedEvent() const;
};

// The calls of the nested handlers need the complete Context.

template <typename Record, typename Plain, typename T>
void ContextEvents::ClientMethodHandler<Record, Plain, T>::invoke(Context sender, Record data)
{
    Plain plain;
    plain.processName = KVR::toStdString(data.processName);
    plain.processId = data.processId;
    plain.ipAddress = KVR::toStdString(data.ipAddress);
    plain.port = data.port;
    (object->*method)(sender, plain);
}

template <typename T>
void ContextEvents::DeviceAddedEvent::MethodHandler<T>::invoke(Context sender, DeviceAddedData data)
{
    (this->object->*this->method)(sender, data.device);
}

template <typename T>
void ContextEvents::DeviceRemovedEvent::MethodHandler<T>::invoke(Context sender, DeviceRemovedData data)
{
    (this->object->*this->method)(sender, data.device);
}

} // namespace Kestravion

template <>
struct std::hash<Kestravion::Context> : KVR::HandleHash<Kestravion::Context>
{};
