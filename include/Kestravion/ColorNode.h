// Kestravion::ColorNode: the handle on a colour node (the colour camera).
#pragma once

#include <Kestravion/ColorNodeEvents.h>
#include <Kestravion/Handle.h>
#include <Kestravion/Values.h>

namespace Kestravion {

class Interface;
class Node;

// The nested records (ColorNode::Configuration, ...) come from ColorNodeValues.
class ColorNode : public KVR::Handle<ColorNode>, public ColorNodeValues, public ColorNodeEvents
{
public:
    ColorNode() = default;
    using Handle::Handle;

    // Narrowing: unset from an unset handle; std::bad_cast when the object is not a ColorNode.
    ColorNode(const Interface& other);
    ColorNode(const Node& other);

    static Type type();

    // The events of the object, made on first use and living as long as the object; every accessor
    // raises InvalidOperationException on an unset handle.
    InterfaceEvents::PropertyChangedEvent& propertyChangedEvent() const;
    NewSampleReceivedEvent& newSampleReceivedEvent() const;
    NewSampleReceived2Event& newSampleReceived2Event() const;
};

} // namespace Kestravion

template <>
struct std::hash<Kestravion::ColorNode> : KVR::HandleHash<Kestravion::ColorNode>
{};
