// The fields common to every node descriptor.
#include "plugin-framework/descriptors/NodeDescriptor.h"

namespace Kestravion::Core {

// Stores the fields shared by the node descriptors as the derived kind passes them, grouping the
// four identifiers into the hardwareIDs key. Nothing is converted or checked on the way: a
// revisionGranularity of 0 stays 0 in the record, and it is the reader that takes it as 1.
NodeDescriptor::NodeDescriptor(uint32_t vendorId, uint32_t productId, uint32_t revision, uint32_t interface,
                               int32_t maxParentLevel, int32_t type, int32_t model,
                               const ImplementationID& implementationID, GUID nodeImplGUID,
                               GUID avDeviceImplGUID, bool backwardCompatible, uint32_t revisionGranularity)
    : hardwareIDs{vendorId, productId, revision, interface}
    , maxParentLevel(maxParentLevel)
    , type(type)
    , model(model)
    , implementationID(implementationID)
    , nodeImplGUID(nodeImplGUID)
    , avDeviceImplGUID(avDeviceImplGUID)
    , backwardCompatible(backwardCompatible)
    , revisionGranularity(revisionGranularity)
{}

NodeDescriptor::NodeDescriptor(const NodeDescriptor& other) = default;

NodeDescriptor::~NodeDescriptor() = default;

} // namespace Kestravion::Core
