// The unsupported-node placeholder descriptor.
#include "plugin-framework/descriptors/UnsupportedNodeDescriptor.h"

namespace Kestravion::Core {

// Builds the placeholder record by passing its arguments on to NodeDescriptor with the type fixed
// to TYPE_UNSUPPORTED, so a caller cannot choose another. The Fields form unpacks the aggregate
// and delegates here, which leaves one place that sets the type.
UnsupportedNodeDescriptor::UnsupportedNodeDescriptor(uint32_t vendorId, uint32_t productId, uint32_t revision,
                                                     uint32_t interface, int32_t maxParentLevel,
                                                     int32_t model, const ImplementationID& implementationID,
                                                     GUID nodeImplGUID, GUID avDeviceImplGUID,
                                                     bool backwardCompatible, uint32_t revisionGranularity)
    : NodeDescriptor(vendorId, productId, revision, interface, maxParentLevel, TYPE_UNSUPPORTED, model,
                     implementationID, nodeImplGUID, avDeviceImplGUID, backwardCompatible,
                     revisionGranularity)
{}

// The arguments are matched by position and several neighbours are plain integers, so swapping
// revision and interface here would still compile and give a wrong key.
UnsupportedNodeDescriptor::UnsupportedNodeDescriptor(const Fields& f)
    : UnsupportedNodeDescriptor(f.vendorId, f.productId, f.revision, f.interface, f.maxParentLevel, f.model,
                                f.implementationID, f.nodeImplGUID, f.avDeviceImplGUID, f.backwardCompatible,
                                f.revisionGranularity)
{}

UnsupportedNodeDescriptor::UnsupportedNodeDescriptor(const UnsupportedNodeDescriptor& other) = default;

UnsupportedNodeDescriptor::~UnsupportedNodeDescriptor() = default;

} // namespace Kestravion::Core
