// Kestravion_handleServerNotification: the client's decoder of the notifications its server sends.
#pragma once

#include "foundation/serialisation/ByteArray.h"

namespace KVR {
class Client;
}

// Decodes one notification of the event channel of client's connection. An event notification has its
// object references turned into handles on client's proxies and, unless discard is set, its event raised
// on the sender's proxy, so the handlers run on this thread; a release notification removes the proxy of
// the object that died. Returns whether the server waits for an acknowledgement, which the caller sends
// after this returns.
//
// The payload comes from outside. An unknown event id, or an object reference whose class does not fit
// its place, drops the notification with a WARNING before any reference is taken (the acknowledge flag
// is still returned); a payload cut short raises Utils::UIOException, a property the class lacks
// TransportException, both before any reference is taken. An exception of a handler passes on.
//
// Threads: the thread that runs the context's loop.
bool Kestravion_handleServerNotification(KVR::Client* client, Kestravion::Utils::ByteArray payload,
                                         bool discard);
