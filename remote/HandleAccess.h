// KVR::HandleAccess and KVR::Implementation: the library's view of the public handles.
#pragma once

#include <Kestravion/Handle.h>

#include "remote/ClassTable.h"
#include "remote/ContextImpl.h"
#include "remote/DeviceImpl.h"
#include "remote/InstanceBase.h"
#include "remote/NodeImpl.h"
#include "remote/SampleDataImpl.h"

namespace KVR {

// Reads and sets the object of a handle, for library code that turns handles into objects and back.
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
        if (!instance)
            return;
        instance->incref();
        handle.instance = instance;
    }
};

// The implementation class of the objects behind each handle class in a process that runs the cameras.
template <typename Handle>
struct ImplementationOf;
template <>
struct ImplementationOf<Kestravion::Interface>
{
    using type = Kestravion::InterfaceImpl;
};
template <>
struct ImplementationOf<Kestravion::Node>
{
    using type = Kestravion::NodeImpl;
};
template <>
struct ImplementationOf<Kestravion::AudioNode>
{
    using type = Kestravion::AudioNodeImpl;
};
template <>
struct ImplementationOf<Kestravion::ColorNode>
{
    using type = Kestravion::ColorNodeImpl;
};
template <>
struct ImplementationOf<Kestravion::DepthNode>
{
    using type = Kestravion::DepthNodeImpl;
};
template <>
struct ImplementationOf<Kestravion::UnsupportedNode>
{
    using type = Kestravion::UnsupportedNodeImpl;
};
template <>
struct ImplementationOf<Kestravion::Context>
{
    using type = Kestravion::ContextImpl;
};
template <>
struct ImplementationOf<Kestravion::Device>
{
    using type = Kestravion::DeviceImpl;
};
template <>
struct ImplementationOf<Kestravion::Depth::SampleData>
{
    using type = Kestravion::Depth::SampleDataImpl;
};
template <>
struct ImplementationOf<Kestravion::Depth::IMUData>
{
    using type = Kestravion::Depth::IMUDataImpl;
};
template <>
struct ImplementationOf<Kestravion::Depth::ButtonEventData>
{
    using type = Kestravion::Depth::ButtonEventDataImpl;
};
template <>
struct ImplementationOf<Kestravion::Color::SampleData>
{
    using type = Kestravion::Color::SampleDataImpl;
};
template <>
struct ImplementationOf<Kestravion::Audio::SampleData>
{
    using type = Kestravion::Audio::SampleDataImpl;
};

template <typename Handle>
using Implementation = typename ImplementationOf<Handle>::type;

// Whether the object of a From handle is a T. In a process with a standalone context the object is an
// implementation object and its class decides; otherwise the mask of the type that came with the proxy
// does, without a request.
template <typename From, typename T>
bool isInstanceOf(InstanceBase* instance)
{
    if (!instance)
        return false;
    if (Kestravion::ContextImpl::getStandalone()) {
        auto* object = dynamic_cast<Implementation<From>*>(instance);
        return object && dynamic_cast<Implementation<T>*>(object);
    }
    return (instance->getType().typeMask() >> Kestravion::typeIDOf<T>)&1;
}

} // namespace KVR
