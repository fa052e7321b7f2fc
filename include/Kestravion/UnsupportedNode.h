// Kestravion::UnsupportedNode: the handle on a node of hardware the system cannot drive.
#pragma once

#include <Kestravion/Handle.h>
#include <Kestravion/InterfaceEvents.h>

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
};

} // namespace Kestravion

template <>
struct std::hash<Kestravion::UnsupportedNode> : KVR::HandleHash<Kestravion::UnsupportedNode>
{};
