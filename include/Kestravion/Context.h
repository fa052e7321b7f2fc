// Kestravion::Context: the handle on a program's session with the cameras, in-process or through the server.
#pragma once

#include <Kestravion/Handle.h>

namespace Kestravion {

class Interface;

class Context : public KVR::Handle<Context>
{
public:
    Context() = default;
    using Handle::Handle;

    // Narrowing: unset from an unset handle; std::bad_cast when the object is not a Context.
    Context(const Interface& other);

    static Type type();
};

} // namespace Kestravion

template <>
struct std::hash<Kestravion::Context> : KVR::HandleHash<Kestravion::Context>
{};
