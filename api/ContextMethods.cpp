// The public Context methods: start-up and the event loop, each choosing the standalone or the client path by
// the kind of object its handle holds, then node registration, control and the device and node lists.
#include <Kestravion/Context.h>

#include "api/MethodFrame.h"
#include "client/ClientStartup.h"
#include "core/context/StandaloneStartup.h"
#include "remote/ContextImpl.h"
#include "remote/ExceptionFactoryPrivate.h"
#include "remote/HandleAccess.h"
#include "remote/Instance.h"
#include "remote/SdkVersion.h"

namespace Kestravion {

namespace {

// Used by the overloads that take no port.
constexpr int defaultPort = 6809;

// The object behind a Context handle on either path; raises for an unset handle and for a standalone
// context's object that outlived the process's standalone context.
struct ContextObject
{
    // On return from contextObject exactly one of the two pointers is set, so callers test only
    // this one and take the proxy otherwise.
    ContextImpl* standalone = nullptr;
    KVR::Instance* proxy = nullptr;
};

// Resolves the handle anew on each run or quit, so a context that has gone since the last call is
// noticed before it is used.
ContextObject contextObject(const Context& handle)
{
    KVR::InstanceBase* instance = KVR::HandleAccess::instance(handle);
    if (!instance)
        throw PInvalidOperationException::create("Context handle is unset");
    // The dynamic type decides the path: a ContextImpl is the in-process context itself, and any
    // other instance is taken as a client's proxy.
    if (auto* context = dynamic_cast<ContextImpl*>(instance)) {
        // Compared by address with the process's current standalone context, so an object left
        // from an earlier one is refused even when a new one exists.
        if (ContextImpl::getStandalone() != context)
            throw PInvalidOperationException::create("the standalone context of this object is gone");
        return {context, nullptr};
    }
    // This cast is unchecked; it relies on every instance that is not a ContextImpl being a
    // KVR::Instance.
    return {nullptr, static_cast<KVR::Instance*>(instance)};
}

// The overloads of requestControl and releaseControl, named by their types.
using DeviceOperation = void (ContextImpl::*)(ContextImpl*, DeviceImpl*);
using DeviceTimeoutOperation = void (ContextImpl::*)(ContextImpl*, DeviceImpl*, std::int32_t);
using NodeOperation = void (ContextImpl::*)(ContextImpl*, NodeImpl*);
using NodeTimeoutOperation = void (ContextImpl::*)(ContextImpl*, NodeImpl*, std::int32_t);

// The signature text tells overloads apart: requestControl has four, from "Device" to "Node, int",
// and each needs its own ID.
consteval std::int32_t contextMethod(std::string_view name, std::string_view signature = "")
{
    return KVR::methodID(KVR::MethodClass::Context, name, signature);
}

} // namespace

// The shorter overloads fill in defaults and end in the two-argument one, so the client path is
// started in one place.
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
    // Tested before the handle is looked at: while the process has a standalone context this
    // raises for every handle, an unset one included.
    if (ContextImpl::getStandalone())
        throw PInvalidOperationException::create("current context is a standalone context");
    KVR::InstanceBase* instance = KVR::HandleAccess::instance(*this);
    if (!instance)
        throw PInvalidOperationException::create("context is unset");
    // Both a missing client and one that is not connected raise, although the answer needs no
    // request.
    KVR::Client* client = instance->getClient();
    if (!client || !client->isConnected())
        throw PInvalidOperationException::create("context is not connected to the Kestravion server");
    // The version is this library's own; getServerVersion is the one that goes through the stub.
    return sdkVersion();
}

void Context::registerNode(Node node)
{
    KVR::Stub::call<void, contextMethod("registerNode", "Node"), &ContextImpl::registerNode>(*this, node);
}

void Context::unregisterNode(Node node)
{
    KVR::Stub::call<void, contextMethod("unregisterNode", "Node"), &ContextImpl::unregisterNode>(*this, node);
}

void Context::startNodes()
{
    KVR::Stub::call<void, contextMethod("startNodes"), &ContextImpl::startNodes>(*this);
}

void Context::stopNodes()
{
    KVR::Stub::call<void, contextMethod("stopNodes"), &ContextImpl::stopNodes>(*this);
}

void Context::requestControl(Device device)
{
    // The untimed request passes -1, which waitForControl takes as no deadline. The ID of the
    // timed overload goes along as well, since a wait in rounds is made of timed requests. The
    // cast picks one overload, as the bare member name would be ambiguous as a template argument.
    KVR::Stub::callForControl<contextMethod("requestControl", "Device"),
                              static_cast<DeviceOperation>(&ContextImpl::requestControl),
                              contextMethod("requestControl", "Device, int")>(-1, *this, device);
}

void Context::requestControl(Device device, int timeoutMs)
{
    // Here both IDs are the same, because the request is already the timed one. The time-out is
    // given twice: first as the limit of the wait, then as the last argument of the ContextImpl
    // member.
    KVR::Stub::callForControl<contextMethod("requestControl", "Device, int"),
                              static_cast<DeviceTimeoutOperation>(&ContextImpl::requestControl),
                              contextMethod("requestControl", "Device, int")>(timeoutMs, *this, device,
                                                                              timeoutMs);
}

void Context::requestControl(Node node)
{
    // Follows the device form, with the node overloads' IDs; a device ID here would name an
    // operation with another parameter type.
    KVR::Stub::callForControl<contextMethod("requestControl", "Node"),
                              static_cast<NodeOperation>(&ContextImpl::requestControl),
                              contextMethod("requestControl", "Node, int")>(-1, *this, node);
}

void Context::requestControl(Node node, int timeoutMs)
{
    KVR::Stub::callForControl<contextMethod("requestControl", "Node, int"),
                              static_cast<NodeTimeoutOperation>(&ContextImpl::requestControl),
                              contextMethod("requestControl", "Node, int")>(timeoutMs, *this, node,
                                                                            timeoutMs);
}

void Context::releaseControl(Device device)
{
    // Releasing has no time-out and needs no rounds, so it is a plain call. The cast is still
    // needed to choose between the device and node overloads.
    KVR::Stub::call<void, contextMethod("releaseControl", "Device"),
                    static_cast<DeviceOperation>(&ContextImpl::releaseControl)>(*this, device);
}

void Context::releaseControl(Node node)
{
    KVR::Stub::call<void, contextMethod("releaseControl", "Node"),
                    static_cast<NodeOperation>(&ContextImpl::releaseControl)>(*this, node);
}

Version Context::getServerVersion()
{
    return KVR::Stub::call<Version, contextMethod("getServerVersion"), &ContextImpl::getServerVersion>(*this);
}

KVR::Vector<Device> Context::_p_getDevices()
{
    // The ID is looked up under the prefixed public name while the member is plain getDevices, so
    // the two names differ on purpose of the lookup and cannot be derived from each other.
    return KVR::Stub::call<KVR::Vector<Device>, contextMethod("_p_getDevices"), &ContextImpl::getDevices>(
            *this);
}

KVR::Vector<Node> Context::_p_getRegisteredNodes()
{
    // As with the device list, only the ID carries the prefix.
    return KVR::Stub::call<KVR::Vector<Node>, contextMethod("_p_getRegisteredNodes"),
                           &ContextImpl::getRegisteredNodes>(*this);
}

} // namespace Kestravion
