// Kestravion::Node: the handle on a camera node of any kind (depth, colour, audio or unsupported).
#pragma once

#include <Kestravion/Handle.h>
#include <Kestravion/InterfaceEvents.h>
#include <Kestravion/String.h>

#include <cstdint>
#include <string>

namespace Kestravion {

class Interface;
class AudioNode;
class ColorNode;
class DepthNode;
class UnsupportedNode;

// The four node classes convert to Node; back from it, is<T>() and as<T>() test and convert without
// raising, and the converting constructors of the node classes raise std::bad_cast on a mismatch.
class Node : public KVR::Handle<Node>
{
public:
    Node() = default;
    using Handle::Handle;

    // Widening: the same object, one more reference.
    Node(const AudioNode& other);
    Node(const ColorNode& other);
    Node(const DepthNode& other);
    Node(const UnsupportedNode& other);
    // Narrowing: unset from an unset handle; std::bad_cast when the object is not a node.
    Node(const Interface& other);

    static Type type();

    // The events of the object, made on first use and living as long as the object; every accessor
    // raises InvalidOperationException on an unset handle.
    InterfaceEvents::PropertyChangedEvent& propertyChangedEvent() const;

    // Identity of the camera function, the same answers as through any node handle on this node: the USB
    // serial string, ids, revision and interface number of the function's own USB device (a depth node
    // whose device has no serial string reports the one it reads from the camera). They never change while
    // the node exists; a node whose camera was unplugged raises InvalidOperationException "The node no
    // longer exists" and has left every context's registered nodes by itself (Device.h).
    KVR::String _p_getSerialNumber();
    std::string getSerialNumber() { return KVR::toStdString(_p_getSerialNumber()); }
    std::int32_t getVID();
    std::int32_t getPID();
    std::int32_t getRevision();
    std::int32_t getMediaInterface();

    // Whether the handle is set and its object is a T; T is AudioNode, ColorNode, DepthNode or
    // UnsupportedNode.
    template <typename T>
    bool is() const;
    // A T handle on the same object when is<T>(), else an unset T.
    template <typename T>
    T as() const;
};

} // namespace Kestravion

template <>
struct std::hash<Kestravion::Node> : KVR::HandleHash<Kestravion::Node>
{};
