// KVR::HandleAccess: the library's reads and writes of the one field of a public handle.
#pragma once

#include <Kestravion/Handle.h>

#include "remote/InstanceBase.h"

#include <utility>

namespace KVR {

// Reads and sets the object of a handle, for library code that turns handles into objects and back. Kept
// apart from the class table of HandleAccess.h so that the client's header can hand references to handles.
struct HandleAccess
{
    template <typename Self>
    static InstanceBase* instance(const Handle<Self>& handle)
    {
        return handle.instance;
    }

    // Makes an unset handle hold instance with a reference of its own; it stays unset when taking the
    // reference fails.
    template <typename Self>
    static void take(Handle<Self>& handle, InstanceBase* instance)
    {
        if (instance)
            instance->takeHandleReference();
        handle.instance = instance;
    }

    // Makes an unset handle hold instance with a reference the caller already holds and hands over, such as
    // the one the server counted for an object reference it sent: nothing is taken, so nothing is sent.
    template <typename Self>
    static void adopt(Handle<Self>& handle, InstanceBase* instance)
    {
        if (instance)
            instance->adoptHandleReference();
        handle.instance = instance;
    }

    // Moves source's object and reference to the unset target, leaving source unset. Handles have no move:
    // this is one, for the library's last use of a handle, as each copy of a client handle costs a request
    // pair.
    template <typename H>
    static void handOver(H& target, H& source)
    {
        static_cast<Handle<H>&>(target).instance =
                std::exchange(static_cast<Handle<H>&>(source).instance, nullptr);
    }
    // The same into a new handle, returned as one named result so that it is built in the caller's place.
    template <typename H>
    static H handOver(H& source)
    {
        H target;
        handOver(target, source);
        return target;
    }
};

} // namespace KVR
