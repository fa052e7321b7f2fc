// KVR::dispatchRequest: the server's entry point for every request a client sends on channel 0.
#pragma once

#include "foundation/serialisation/ByteArray.h"
#include "remote/ContextImpl.h"

namespace KVR {

// Reads the request's id and hands the rest to what serves that id in the method table; returns the
// reply. An id outside the table gets an empty reply and changes nothing. A request cut short raises
// Utils::UIOException ("unexpected end of stream"), on which the caller closes the connection. Holds no
// state: every connection's request thread calls it at once.
Kestravion::Utils::ByteArray dispatchRequest(Kestravion::ContextImpl* context,
                                             const Kestravion::Utils::ByteArray& request);

} // namespace KVR
