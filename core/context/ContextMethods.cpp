// The public Context methods of start-up and the event loop: each chooses the standalone or the client path
// by the kind of object its handle holds.
#include <Kestravion/Context.h>

#include "core/context/ContextStartup.h"
#include "remote/ContextImpl.h"
#include "remote/ExceptionFactoryPrivate.h"
#include "remote/HandleAccess.h"
#include "remote/Instance.h"

namespace Kestravion {

namespace {

constexpr int defaultPort = 6809;

// The object behind a Context handle on either path; raises for an unset handle and for a standalone
// context's object that outlived the process's standalone context.
struct ContextObject
{
    ContextImpl* standalone = nullptr;
    KVR::Instance* proxy = nullptr;
};

ContextObject contextObject(const Context& handle)
{
    KVR::InstanceBase* instance = KVR::HandleAccess::instance(handle);
    if (!instance)
        throw PInvalidOperationException::create("Context handle is unset");
    if (auto* context = dynamic_cast<ContextImpl*>(instance)) {
        if (ContextImpl::getStandalone() != context)
            throw PInvalidOperationException::create("the standalone context of this object is gone");
        return {context, nullptr};
    }
    return {nullptr, static_cast<KVR::Instance*>(instance)};
}

} // namespace

Context Context::create()
{
    return create("localhost", defaultPort);
}

Context Context::create(const char* host)
{
    return create(host, defaultPort);
}

Context Context::create(const char*, int port)
{
    return Core::createClientContext(static_cast<std::uint16_t>(port));
}

Context Context::createStandalone()
{
    return Core::createStandaloneContext();
}

void Context::run() const
{
    const ContextObject object = contextObject(*this);
    if (object.standalone)
        Core::runStandalone(*object.standalone);
    else
        Core::runClient(*object.proxy);
}

void Context::quit() const
{
    const ContextObject object = contextObject(*this);
    if (object.standalone)
        Core::quitStandalone(*object.standalone);
    else
        Core::quitClient(*object.proxy);
}

Version Context::getClientVersion() const
{
    if (ContextImpl::getStandalone())
        throw PInvalidOperationException::create("current context is a standalone context");
    KVR::InstanceBase* instance = KVR::HandleAccess::instance(*this);
    if (!instance)
        throw PInvalidOperationException::create("context is unset");
    KVR::Client* client = instance->getClient();
    if (!client || !client->isConnected())
        throw PInvalidOperationException::create("context is not connected to the Kestravion server");
    return Core::sdkVersion();
}

} // namespace Kestravion
