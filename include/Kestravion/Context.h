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

} // namespace Kestravion

template <>
struct std::hash<Kestravion::Context> : KVR::HandleHash<Kestravion::Context>
{};
