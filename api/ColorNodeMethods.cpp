// The bodies of Kestravion::ColorNode's methods: each one runs the node's operation of the same name, in
// this process or in the server, through the stub frame.
#include <Kestravion/ColorNode.h>

#include "api/NodeIdentity.h"
#include "api/NodeMethodPatterns.h"

namespace Kestravion {

#define KESTRAVION_COLOR_NODE_PROPERTY(Name, name, Type)                                                     \
    KESTRAVION_NODE_PROPERTY_METHODS(ColorNode, Name, name, Type)

KESTRAVION_NODE_IDENTITY_BODIES(ColorNode)
KESTRAVION_NODE_CONFIGURATION_METHODS(ColorNode)
KESTRAVION_COLOR_NODE_OUTPUTS(KESTRAVION_COLOR_NODE_PROPERTY)
KESTRAVION_COLOR_NODE_CONTROLS(KESTRAVION_COLOR_NODE_PROPERTY)

#undef KESTRAVION_COLOR_NODE_PROPERTY

} // namespace Kestravion
