// The context start-ups for fuzz targets that link the public methods without the client and the core: a
// request never starts, runs or quits a context, so any call of these ends the target.
#include "client/ClientStartup.h"
#include "core/context/StandaloneStartup.h"

#include <cstdlib>

namespace Kestravion::Core {

Context createClientContext(std::uint16_t)
{
    std::abort();
}

void runClient(KVR::Instance&)
{
    std::abort();
}

void quitClient(KVR::Instance&)
{
    std::abort();
}

Context createStandaloneContext()
{
    std::abort();
}

void runStandalone(ContextImpl&)
{
    std::abort();
}

void quitStandalone(ContextImpl&)
{
    std::abort();
}

} // namespace Kestravion::Core
