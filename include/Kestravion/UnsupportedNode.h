// Kestravion::UnsupportedNode: the handle on a node of hardware the system cannot drive.
#pragma once

#include <Kestravion/Handle.h>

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
};

} // namespace Kestravion

template <>
struct std::hash<Kestravion::UnsupportedNode> : KVR::HandleHash<Kestravion::UnsupportedNode>
{};
