// The bodies of Kestravion::AudioNode's methods: each one runs the node's operation of the same name, in
// this process or in the server, through the stub frame.
#include <Kestravion/AudioNode.h>

#include "api/NodeIdentity.h"
#include "api/NodeMethodPatterns.h"

namespace Kestravion {

#define KESTRAVION_AUDIO_NODE_PROPERTY(Name, name, Type)                                                     \
    KESTRAVION_NODE_PROPERTY_METHODS(AudioNode, Name, name, Type)

KESTRAVION_NODE_IDENTITY_BODIES(AudioNode)
KESTRAVION_NODE_CONFIGURATION_METHODS(AudioNode)
KESTRAVION_AUDIO_NODE_PROPERTIES(KESTRAVION_AUDIO_NODE_PROPERTY)

#undef KESTRAVION_AUDIO_NODE_PROPERTY

} // namespace Kestravion
