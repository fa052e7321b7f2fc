// Kestravion::UnsupportedNode: the handle on a node of hardware the system cannot drive.
#pragma once

#include <Kestravion/Handle.h>
#include <Kestravion/InterfaceEvents.h>
#include <Kestravion/String.h>

#include <cstdint>
#include <string>

namespace Kestravion {

class Interface;
class Node;

class UnsupportedNode : public KVR::Handle<UnsupportedNode>
{
public:
    UnsupportedNode() = default;
    using Handle::Handle;

    // Narrowing: unset from an unset handle; std::bad_cast when the object is not a UnsupportedNode.
    UnsupportedNode(const Interface& other);
    UnsupportedNode(const Node& other);

    static Type type();

    // The events of the object, made on first use and living as long as the object; every accessor
    // raises InvalidOperationException on an unset handle.
    InterfaceEvents::PropertyChangedEvent& propertyChangedEvent() const;

    // Identity of the camera function, the same answers as through any node handle on this node.
    KVR::String _p_getSerialNumber();
    std::string getSerialNumber() { return KVR::toStdString(_p_getSerialNumber()); }
    std::int32_t getVID();
    std::int32_t getPID();
    std::int32_t getRevision();
    std::int32_t getMediaInterface();

    // Why the system cannot drive the node: "Unsupported Hardware IDs", or the message of the failure that
    // stopped a node of a known kind from opening.
    KVR::String _p_getReason();
    std::string getReason() { return KVR::toStdString(_p_getReason()); }
};

} // namespace Kestravion

template <>
struct std::hash<Kestravion::UnsupportedNode> : KVR::HandleHash<Kestravion::UnsupportedNode>
{};
