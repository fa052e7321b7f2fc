// The client context's start-up over a connection to the local server, and its event loop over the
// server's notifications.
#pragma once

#include <Kestravion/Context.h>

#include "foundation/counting/SmartPtr.h"
#include "remote/Client.h"

#include <cstdint>
#include <functional>

namespace KVR {
class Instance;
}

namespace Kestravion::Core {

// Makes the client end of a connection to a port of the local machine (0 means 6809), not yet connected,
// with its creation reference. Failing to make one raises Utils::USystemException.
using ClientMaker = std::function<Utils::SmartPtr<KVR::Client>(std::uint16_t port)>;
// The maker Context::create uses; an empty one restores the process's own transport. Tests set it before
// creating client contexts.
void setClientMaker(ClientMaker maker);

// The proxy is the connection's Context proxy. Creating refuses while a standalone context is active; two
// threads that create at once never start the server twice. run receives on the calling thread until quit
// (from any thread) or a broken connection.
Context createClientContext(std::uint16_t port);
void runClient(KVR::Instance& proxy);
void quitClient(KVR::Instance& proxy);

} // namespace Kestravion::Core
