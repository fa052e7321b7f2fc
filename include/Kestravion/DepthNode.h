// Kestravion::DepthNode: the handle on a depth node (the time-of-flight sensor).
#pragma once

#include <Kestravion/Handle.h>
#include <Kestravion/Values.h>

namespace Kestravion {

class Interface;
class Node;

// The nested records (DepthNode::Configuration, ...) come from DepthNodeValues.
class DepthNode : public KVR::Handle<DepthNode>, public DepthNodeValues
{
public:
    DepthNode() = default;
    using Handle::Handle;

    // Narrowing: unset from an unset handle; std::bad_cast when the object is not a DepthNode.
    DepthNode(const Interface& other);
    DepthNode(const Node& other);

    static Type type();
};

} // namespace Kestravion

template <>
struct std::hash<Kestravion::DepthNode> : KVR::HandleHash<Kestravion::DepthNode>
{};
