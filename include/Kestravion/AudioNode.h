// Kestravion::AudioNode: the handle on an audio node (the microphones of a camera).
#pragma once

#include <Kestravion/AudioNodeEvents.h>
#include <Kestravion/Handle.h>
#include <Kestravion/Values.h>

namespace Kestravion {

class Interface;
class Node;

// The nested records (AudioNode::Configuration, ...) come from AudioNodeValues.
class AudioNode : public KVR::Handle<AudioNode>, public AudioNodeValues, public AudioNodeEvents
{
public:
    AudioNode() = default;
    using Handle::Handle;

    // Narrowing: unset from an unset handle; std::bad_cast when the object is not a AudioNode.
    AudioNode(const Interface& other);
    AudioNode(const Node& other);

    static Type type();

    // The events of the object, made on first use and living as long as the object; every accessor
    // raises InvalidOperationException on an unset handle.
    InterfaceEvents::PropertyChangedEvent& propertyChangedEvent() const;
    NewSampleReceivedEvent& newSampleReceivedEvent() const;
    NewSampleReceived2Event& newSampleReceived2Event() const;
};

} // namespace Kestravion

template <>
struct std::hash<Kestravion::AudioNode> : KVR::HandleHash<Kestravion::AudioNode>
{};
