// The conversions between the public handle classes, and the type tests of Interface and Node.
#include "remote/HandleAccess.h"

#include <typeinfo>

namespace Kestravion {

namespace {

using KVR::HandleAccess;
using KVR::InstanceBase;

// For conversions that the static types already guarantee, so no type test is made. Target must be
// unset, since take() overwrites its field without giving back an old reference. An unset source
// leaves it unset.
template <typename Target, typename From>
void widen(Target& target, const From& source)
{
    HandleAccess::take(target, HandleAccess::instance(source));
}

// An unset source leaves target unset; a source whose object is not a Target raises std::bad_cast.
template <typename Target, typename From>
void narrow(Target& target, const From& source)
{
    InstanceBase* instance = HandleAccess::instance(source);
    // isInstanceOf() answers false for null, so without this return an unset source would raise
    // std::bad_cast.
    if (!instance)
        return;
    // Tested before any reference is taken, so a throw leaves nothing to give back.
    if (!KVR::isInstanceOf<From, Target>(instance))
        throw std::bad_cast();
    HandleAccess::take(target, instance);
}

// The form that does not throw on a mismatch: an unset source and an object of another class both
// give an unset T. Taking the reference for a match can still raise.
template <typename From, typename T>
T convert(const From& source)
{
    InstanceBase* instance = HandleAccess::instance(source);
    // Handle(void*) casts straight back to InstanceBase*, so the pointer passed as void* must have
    // exactly that type.
    return KVR::isInstanceOf<From, T>(instance) ? T(static_cast<void*>(instance)) : T();
}

} // namespace

// The new handle shares the object and holds a reference of its own, while the source keeps its
// own. On a client proxy this costs an acquire request, whose failure leaves the constructor as an
// exception.
Interface::Interface(const Node& other)
{
    widen(*this, other);
}

Interface::Interface(const AudioNode& other)
{
    widen(*this, other);
}

Interface::Interface(const ColorNode& other)
{
    widen(*this, other);
}

Interface::Interface(const DepthNode& other)
{
    widen(*this, other);
}

Interface::Interface(const UnsupportedNode& other)
{
    widen(*this, other);
}

// The result counts as a handle on the context: in a client process it keeps the connection open
// even after the last Context handle has gone.
Interface::Interface(const Context& other)
{
    widen(*this, other);
}

Interface::Interface(const Device& other)
{
    widen(*this, other);
}

Interface::Interface(const Depth::SampleData& other)
{
    widen(*this, other);
}

Interface::Interface(const Depth::IMUData& other)
{
    widen(*this, other);
}

Interface::Interface(const Depth::ButtonEventData& other)
{
    widen(*this, other);
}

Interface::Interface(const Color::SampleData& other)
{
    widen(*this, other);
}

Interface::Interface(const Audio::SampleData& other)
{
    widen(*this, other);
}

// False on an unset handle. On a client proxy one bit of the type mask decides: if the id of T
// were 3, a mask of 10 shifted right by 3 leaves 1, so true, and a mask of 2 leaves 0, so false.
template <typename T>
bool Interface::is() const
{
    return KVR::isInstanceOf<Interface, T>(instance);
}

// Gives an unset handle where the converting constructors below raise std::bad_cast, so the caller
// has to check the result.
template <typename T>
T Interface::as() const
{
    return convert<Interface, T>(*this);
}

Node::Node(const AudioNode& other)
{
    widen(*this, other);
}

Node::Node(const ColorNode& other)
{
    widen(*this, other);
}

Node::Node(const DepthNode& other)
{
    widen(*this, other);
}

Node::Node(const UnsupportedNode& other)
{
    widen(*this, other);
}

// The way back from Interface needs the run-time test, because an Interface can hold an object
// that is no node.
Node::Node(const Interface& other)
{
    narrow(*this, other);
}

// With a standalone context the object must first be a Node implementation and then a T, so a
// leftover client proxy gives false.
template <typename T>
bool Node::is() const
{
    return KVR::isInstanceOf<Node, T>(instance);
}

template <typename T>
T Node::as() const
{
    return convert<Node, T>(*this);
}

// Raises std::bad_cast if the object is no AudioNode; an unset source gives an unset handle
// without an error.
AudioNode::AudioNode(const Interface& other)
{
    narrow(*this, other);
}

AudioNode::AudioNode(const Node& other)
{
    narrow(*this, other);
}

ColorNode::ColorNode(const Interface& other)
{
    narrow(*this, other);
}

ColorNode::ColorNode(const Node& other)
{
    narrow(*this, other);
}

DepthNode::DepthNode(const Interface& other)
{
    narrow(*this, other);
}

DepthNode::DepthNode(const Node& other)
{
    narrow(*this, other);
}

UnsupportedNode::UnsupportedNode(const Interface& other)
{
    narrow(*this, other);
}

// Tested like the other node classes: a node that fails their tests is not accepted here on that
// account.
UnsupportedNode::UnsupportedNode(const Node& other)
{
    narrow(*this, other);
}

// Adds a reference to the same context and opens no new connection.
Context::Context(const Interface& other)
{
    narrow(*this, other);
}

Device::Device(const Interface& other)
{
    narrow(*this, other);
}

Depth::SampleData::SampleData(const Interface& other)
{
    narrow(*this, other);
}

Depth::IMUData::IMUData(const Interface& other)
{
    narrow(*this, other);
}

Depth::ButtonEventData::ButtonEventData(const Interface& other)
{
    narrow(*this, other);
}

Color::SampleData::SampleData(const Interface& other)
{
    narrow(*this, other);
}

Audio::SampleData::SampleData(const Interface& other)
{
    narrow(*this, other);
}

// The member templates are defined in this source file, so other sources can link only against the
// types instantiated here. A further handle class needs a line in this list and the next, and a
// row in implementationOf().
template bool Interface::is<Node>() const;
template bool Interface::is<AudioNode>() const;
template bool Interface::is<ColorNode>() const;
template bool Interface::is<DepthNode>() const;
template bool Interface::is<UnsupportedNode>() const;
template bool Interface::is<Context>() const;
template bool Interface::is<Device>() const;
template bool Interface::is<Depth::SampleData>() const;
template bool Interface::is<Depth::IMUData>() const;
template bool Interface::is<Depth::ButtonEventData>() const;
template bool Interface::is<Color::SampleData>() const;
template bool Interface::is<Audio::SampleData>() const;

template Node Interface::as<Node>() const;
template AudioNode Interface::as<AudioNode>() const;
template ColorNode Interface::as<ColorNode>() const;
template DepthNode Interface::as<DepthNode>() const;
template UnsupportedNode Interface::as<UnsupportedNode>() const;
template Context Interface::as<Context>() const;
template Device Interface::as<Device>() const;
template Depth::SampleData Interface::as<Depth::SampleData>() const;
template Depth::IMUData Interface::as<Depth::IMUData>() const;
template Depth::ButtonEventData Interface::as<Depth::ButtonEventData>() const;
template Color::SampleData Interface::as<Color::SampleData>() const;
template Audio::SampleData Interface::as<Audio::SampleData>() const;

// Node is tested against the four node classes alone; for another type, such as Device, go through
// Interface.
template bool Node::is<AudioNode>() const;
template bool Node::is<ColorNode>() const;
template bool Node::is<DepthNode>() const;
template bool Node::is<UnsupportedNode>() const;

template AudioNode Node::as<AudioNode>() const;
template ColorNode Node::as<ColorNode>() const;
template DepthNode Node::as<DepthNode>() const;
template UnsupportedNode Node::as<UnsupportedNode>() const;

} // namespace Kestravion
