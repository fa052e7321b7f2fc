// The methods of Kestravion::DepthNode: each one call of the shared method frame, which picks the
// in-process or the remote path.
#include <Kestravion/DepthNode.h>
#include <Kestravion/ExceptionFactory.h>

#include "api/MethodFrame.h"
#include "api/NodeIdentity.h"
#include "ipc/dispatch/MethodTable.h"
#include "remote/NodeImpl.h"

namespace Kestravion {

namespace {
// The id is a template argument of KVR::Stub::call and so has to be a compile-time constant. It
// serves the remote path, and the operation pointer beside it the in-process path. The frame's
// static_asserts compare class and argument count but not names, so a method's id and operation
// must be kept on the same name.
consteval std::int32_t depthID(std::string_view method)
{
    return KVR::methodID(KVR::MethodClass::DepthNode, method);
}
} // namespace

// The identity methods are the Node rows, shared with every node class.
KESTRAVION_NODE_IDENTITY_BODIES(DepthNode)

DepthNode::Configuration DepthNode::getConfiguration()
{
    return KVR::Stub::call<Configuration, depthID("getConfiguration"), &DepthNodeImpl::getConfiguration>(
            *this);
}

void DepthNode::setConfiguration(Configuration configuration)
{
    // With void as the result, nothing is read after the reply's status; on the remote path a
    // refused configuration shows only as the exception which that status carries.
    KVR::Stub::call<void, depthID("setConfiguration"), &DepthNodeImpl::setConfiguration>(*this,
                                                                                         configuration);
}

bool DepthNode::configurationIsReadOnly()
{
    return KVR::Stub::call<bool, depthID("configurationIsReadOnly"), &DepthNodeImpl::configurationIsReadOnly>(
            *this);
}

void DepthNode::setConfigurationByName(const char* name)
{
    // An unset handle is refused by the frame before the argument is looked at, as for every method.
    if (!name && isSet())
        throw PArgumentException::create("name", "must not be null");
    // The frame copies the text into a std::string on either path, so the caller's buffer is
    // needed only until this call returns.
    KVR::Stub::call<void, depthID("setConfigurationByName"), &DepthNodeImpl::setConfigurationByName>(*this,
                                                                                                     name);
}

KVR::String DepthNode::_p_getConfigurationName()
{
    return KVR::Stub::call<KVR::String, depthID("_p_getConfigurationName"),
                           &DepthNodeImpl::_p_getConfigurationName>(*this);
}

KVR::Vector<DepthNode::Configuration> DepthNode::_p_getConfigurations()
{
    // In a reply the list is a count followed by its elements. The bound on that count comes from
    // writing a default Configuration, so the type must stay default-constructible and known to
    // KVR::writeValue.
    return KVR::Stub::call<KVR::Vector<Configuration>, depthID("_p_getConfigurations"),
                           &DepthNodeImpl::_p_getConfigurations>(*this);
}

KVR::Vector<KVR::String> DepthNode::_p_getConfigurationList()
{
    // Each string takes at least 4 bytes in a reply, which bounds the count: with 20 bytes left, 5
    // is accepted and 6 is refused as a broken reply.
    return KVR::Stub::call<KVR::Vector<KVR::String>, depthID("_p_getConfigurationList"),
                           &DepthNodeImpl::_p_getConfigurationList>(*this);
}

// The three methods of each property in the lists of remote/NodeImpl.h.
#define KESTRAVION_DEPTH_NODE_PROPERTY_METHODS(Name, name, Type)                                             \
    Type DepthNode::get##Name()                                                                              \
    {                                                                                                        \
        return KVR::Stub::call<Type, depthID("get" #Name), &DepthNodeImpl::get##Name>(*this);                \
    }                                                                                                        \
    void DepthNode::set##Name(Type value)                                                                    \
    {                                                                                                        \
        KVR::Stub::call<void, depthID("set" #Name), &DepthNodeImpl::set##Name>(*this, value);                \
    }                                                                                                        \
    bool DepthNode::name##IsReadOnly()                                                                       \
    {                                                                                                        \
        return KVR::Stub::call<bool, depthID(#name "IsReadOnly"), &DepthNodeImpl::name##IsReadOnly>(*this);  \
    }

// An entry such as (Foo, foo, float) becomes getFoo, setFoo and fooIsReadOnly; all three must
// exist as declarations in DepthNode, as operations in DepthNodeImpl and as method rows. Type also
// picks the encoding: bool and float travel as themselves, a 32-bit unsigned type as an unsigned
// value, an int or an enumeration as a signed one.
KESTRAVION_DEPTH_NODE_OUTPUTS(KESTRAVION_DEPTH_NODE_PROPERTY_METHODS)
KESTRAVION_DEPTH_NODE_SETTINGS(KESTRAVION_DEPTH_NODE_PROPERTY_METHODS)

#undef KESTRAVION_DEPTH_NODE_PROPERTY_METHODS

unsigned int DepthNode::getPrvNumber()
{
    return KVR::Stub::call<unsigned int, depthID("getPrvNumber"), &DepthNodeImpl::getPrvNumber>(*this);
}

float DepthNode::getRange()
{
    return KVR::Stub::call<float, depthID("getRange"), &DepthNodeImpl::getRange>(*this);
}

unsigned int DepthNode::getImuFwVersion()
{
    return KVR::Stub::call<unsigned int, depthID("getImuFwVersion"), &DepthNodeImpl::getImuFwVersion>(*this);
}

KVR::Vector<unsigned int> DepthNode::_p_getImuLedsColor()
{
    return KVR::Stub::call<KVR::Vector<unsigned int>, depthID("_p_getImuLedsColor"),
                           &DepthNodeImpl::_p_getImuLedsColor>(*this);
}

void DepthNode::_p_setImuLedsColor(KVR::Vector<unsigned int> colors)
{
    // The colours are sent as a count and then one unsigned 32-bit value each; in-process they are
    // unpacked into a standard container. An empty vector is passed on like any other, so the
    // operation decides whether it is acceptable.
    KVR::Stub::call<void, depthID("_p_setImuLedsColor"), &DepthNodeImpl::_p_setImuLedsColor>(*this, colors);
}

bool DepthNode::imuLedsColorIsReadOnly()
{
    return KVR::Stub::call<bool, depthID("imuLedsColorIsReadOnly"), &DepthNodeImpl::imuLedsColorIsReadOnly>(
            *this);
}

} // namespace Kestravion
