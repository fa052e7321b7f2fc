// The public Context methods of node registration, control and the device and node lists.
#include <Kestravion/Context.h>

#include "api/MethodFrame.h"

namespace Kestravion {

namespace {

// The overloads of requestControl and releaseControl, named by their types.
using DeviceOperation = void (ContextImpl::*)(ContextImpl*, DeviceImpl*);
using DeviceTimeoutOperation = void (ContextImpl::*)(ContextImpl*, DeviceImpl*, std::int32_t);
using NodeOperation = void (ContextImpl::*)(ContextImpl*, NodeImpl*);
using NodeTimeoutOperation = void (ContextImpl::*)(ContextImpl*, NodeImpl*, std::int32_t);

consteval std::int32_t contextMethod(std::string_view name, std::string_view signature = "")
{
    return KVR::methodID(KVR::MethodClass::Context, name, signature);
}

} // namespace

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
    KVR::Stub::call<void, contextMethod("requestControl", "Device"),
                    static_cast<DeviceOperation>(&ContextImpl::requestControl)>(*this, device);
}

void Context::requestControl(Device device, int timeoutMs)
{
    KVR::Stub::call<void, contextMethod("requestControl", "Device, int"),
                    static_cast<DeviceTimeoutOperation>(&ContextImpl::requestControl)>(*this, device,
                                                                                       timeoutMs);
}

void Context::requestControl(Node node)
{
    KVR::Stub::call<void, contextMethod("requestControl", "Node"),
                    static_cast<NodeOperation>(&ContextImpl::requestControl)>(*this, node);
}

void Context::requestControl(Node node, int timeoutMs)
{
    KVR::Stub::call<void, contextMethod("requestControl", "Node, int"),
                    static_cast<NodeTimeoutOperation>(&ContextImpl::requestControl)>(*this, node, timeoutMs);
}

void Context::releaseControl(Device device)
{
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
    return KVR::Stub::call<KVR::Vector<Device>, contextMethod("_p_getDevices"), &ContextImpl::getDevices>(
            *this);
}

KVR::Vector<Node> Context::_p_getRegisteredNodes()
{
    return KVR::Stub::call<KVR::Vector<Node>, contextMethod("_p_getRegisteredNodes"),
                           &ContextImpl::getRegisteredNodes>(*this);
}

} // namespace Kestravion
