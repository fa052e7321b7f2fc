// KVR::Implementation: the implementation class behind each public handle class, and the type tests.
#pragma once

#include <Kestravion/Handle.h>

#include "remote/ClassTable.h"
#include "remote/ContextImpl.h"
#include "remote/DeviceImpl.h"
#include "remote/HandleField.h"
#include "remote/InstanceBase.h"
#include "remote/NodeImpl.h"
#include "remote/SampleDataImpl.h"

#include <type_traits>

namespace KVR {

// The implementation class of the objects behind each handle class in a process that runs the cameras, one
// row a class. Declared only: they are read for their result type, never called. The public classes share
// no base, so each handle class matches its own row alone.
Kestravion::InterfaceImpl* implementationOf(Kestravion::Interface*);
Kestravion::NodeImpl* implementationOf(Kestravion::Node*);
Kestravion::AudioNodeImpl* implementationOf(Kestravion::AudioNode*);
Kestravion::ColorNodeImpl* implementationOf(Kestravion::ColorNode*);
Kestravion::DepthNodeImpl* implementationOf(Kestravion::DepthNode*);
Kestravion::UnsupportedNodeImpl* implementationOf(Kestravion::UnsupportedNode*);
Kestravion::ContextImpl* implementationOf(Kestravion::Context*);
Kestravion::DeviceImpl* implementationOf(Kestravion::Device*);
Kestravion::Depth::SampleDataImpl* implementationOf(Kestravion::Depth::SampleData*);
Kestravion::Depth::IMUDataImpl* implementationOf(Kestravion::Depth::IMUData*);
Kestravion::Depth::ButtonEventDataImpl* implementationOf(Kestravion::Depth::ButtonEventData*);
Kestravion::Color::SampleDataImpl* implementationOf(Kestravion::Color::SampleData*);
Kestravion::Audio::SampleDataImpl* implementationOf(Kestravion::Audio::SampleData*);

template <typename Handle>
using Implementation = std::remove_pointer_t<decltype(implementationOf(static_cast<Handle*>(nullptr)))>;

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
