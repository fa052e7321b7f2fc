// The start-up and the event loops of contexts: what the public Context methods share between the standalone
// and the client path.
#pragma once

#include <Kestravion/Context.h>
#include <Kestravion/Values.h>

#include "foundation/SmartPtr.h"
#include "remote/Client.h"

#include <cstdint>
#include <functional>

namespace KVR {
class Instance;
}

namespace Kestravion {
class ContextImpl;
}

namespace Kestravion::Core {

// The version of the library, the client and the server, and its text in the logger's first line.
inline Version sdkVersion()
{
    return Version(1, 9, 0, 5);
}
inline constexpr const char* sdkVersionText = "1.9.0-5 linux32 gcc (Release)";

// Makes the client end of a connection to a port of the local machine (0 means 6809), not yet connected,
// with its creation reference. Failing to make one raises Utils::USystemException.
using ClientMaker = std::function<Utils::SmartPtr<KVR::Client>(std::uint16_t port)>;
// The maker Context::create uses; an empty one restores the process's own transport. Tests set it before
// creating client contexts.
void setClientMaker(ClientMaker maker);

// The standalone path.
Context createStandaloneContext();
void runStandalone(ContextImpl& context);
void quitStandalone(ContextImpl& context);

// The client path: the proxy is the connection's Context proxy.
Context createClientContext(std::uint16_t port);
void runClient(KVR::Instance& proxy);
void quitClient(KVR::Instance& proxy);

} // namespace Kestravion::Core
