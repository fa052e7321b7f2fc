// Kestravion::DepthNode: the handle on a depth node (the time-of-flight sensor).
#pragma once

#include <Kestravion/DepthNodeEvents.h>
#include <Kestravion/Handle.h>
#include <Kestravion/Values.h>

namespace Kestravion {

class Interface;
class Node;

// The nested records (DepthNode::Configuration, ...) come from DepthNodeValues.
class DepthNode : public KVR::Handle<DepthNode>, public DepthNodeValues, public DepthNodeEvents
{
public:
    DepthNode() = default;
    using Handle::Handle;

    // Narrowing: unset from an unset handle; std::bad_cast when the object is not a DepthNode.
    DepthNode(const Interface& other);
    DepthNode(const Node& other);

    static Type type();

    // The events of the object, made on first use and living as long as the object; every accessor
    // raises InvalidOperationException on an unset handle.
    InterfaceEvents::PropertyChangedEvent& propertyChangedEvent() const;
    NewSampleReceivedEvent& newSampleReceivedEvent() const;
    NewSampleReceived2Event& newSampleReceived2Event() const;
    ButtonPressedEvent& buttonPressedEvent() const;
    ButtonReleasedEvent& buttonReleasedEvent() const;
};

} // namespace Kestravion

template <>
struct std::hash<Kestravion::DepthNode> : KVR::HandleHash<Kestravion::DepthNode>
{};
