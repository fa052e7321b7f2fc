// KVR::Handle: the counted object reference that every public object handle class is built on.
#pragma once

#include <Kestravion/Type.h>

#include <cstddef>
#include <functional>

namespace Kestravion {
class Context;
}

namespace KVR {

class InstanceBase;
struct HandleAccess;

// The one field of a public handle: the object behind it, owning one reference on it, or null for an unset
// handle. The object is an implementation object of this process when it runs a standalone context, and
// the client proxy of an object in the server otherwise. Self is the public class built on it
// (Kestravion::Node derives from Handle<Node>); the public classes share no base, so one converts to
// another only where a public class offers the conversion.
//
// Taking and giving back references is what copying, converting, assigning and destroying do. In a client
// process each is one request to the server: taking one can raise TransportException (the connection is
// broken, such as "IPC socket not opened", or the server has not answered within 5 s, "no reply from the
// server within 5000 ms") or ArgumentException (the server no longer knows the object: parameter "FIXME",
// "invalid object ID", such as an object of a context whose last handle has gone); giving one back never
// raises from a destructor. Comparing and hashing use the pointer alone and send nothing.
//
// Distinct handles on one object may be copied and destroyed on different threads at once; a single handle
// must not be assigned or unset on one thread while another thread uses it.
template <typename Self>
class Handle
{
public:
    Handle();
    // Takes a reference of its own on instance, a KVR::InstanceBase* passed untyped (not a pointer to a
    // derived implementation class); null gives an unset handle. No class test is made.
    explicit Handle(void* instance);
    Handle(const Handle& other);
    Handle& operator=(const Handle& other);
    // Moving takes the other handle's reference over and leaves that handle unset: no reference is taken,
    // so in a client process no request is sent.
    Handle(Handle&& other) noexcept;
    Handle& operator=(Handle&& other) noexcept;
    ~Handle();

    // Gives the reference back and leaves the handle unset.
    void unset();
    // Take or give back one reference on the object by hand; nothing on an unset handle.
    void incref();
    void decref();
    bool isSet() const { return instance != nullptr; }

    // The object's own class: a DepthNode's type also through a Node or Interface handle. The empty type
    // for an unset handle.
    Kestravion::Type getType() const;
    // The context that owns the object: the standalone context in a standalone process (whatever this
    // handle holds), else the connection's context; unset for an unset handle or a closed connection, and
    // for a standalone context that is ending (the program's last handle on it has gone).
    Kestravion::Context getContext() const;

    // Object identity, across handle classes too: a Node and a DepthNode handle on one node are equal.
    template <typename Other>
    bool operator==(const Handle<Other>& other) const
    {
        return instance == other.instance;
    }
    // Orders by object address; unset handles come first.
    template <typename Other>
    bool operator<(const Handle<Other>& other) const
    {
        return std::less<const InstanceBase*>()(instance, other.instance);
    }
    template <typename Other>
    bool operator>(const Handle<Other>& other) const
    {
        return other < *this;
    }

    // The object's address; 0 for an unset handle.
    std::size_t hash() const noexcept { return reinterpret_cast<std::size_t>(instance); }

protected:
    template <typename>
    friend class Handle;
    friend struct HandleAccess;

    // The instance of another handle, for the conversions of the public classes.
    template <typename Other>
    static InstanceBase* instanceOf(const Handle<Other>& other)
    {
        return other.instance;
    }

    InstanceBase* instance;
};

// std::hash of a public handle class: the object's address.
template <typename Self>
struct HandleHash
{
    std::size_t operator()(const Self& handle) const noexcept { return handle.hash(); }
};

} // namespace KVR
