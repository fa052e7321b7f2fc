// Kestravion::AudioNode: the handle on an audio node (the microphones of a camera).
#pragma once

#include <Kestravion/Handle.h>
#include <Kestravion/Values.h>

namespace Kestravion {

class Interface;
class Node;

// The nested records (AudioNode::Configuration, ...) come from AudioNodeValues.
class AudioNode : public KVR::Handle<AudioNode>, public AudioNodeValues
{
public:
    AudioNode() = default;
    using Handle::Handle;

    // Narrowing: unset from an unset handle; std::bad_cast when the object is not a AudioNode.
    AudioNode(const Interface& other);
    AudioNode(const Node& other);

    static Type type();
};

} // namespace Kestravion

template <>
struct std::hash<Kestravion::AudioNode> : KVR::HandleHash<Kestravion::AudioNode>
{};
