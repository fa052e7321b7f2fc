// The placeholder node descriptor of a camera revision that is recognised but cannot be driven.
#pragma once

#include "plugin-framework/descriptors/DescriptorValueRecords.h"
#include "plugin-framework/descriptors/NodeDescriptor.h"

#include <cstdint>

namespace Kestravion::Core {

// Type 4: the common fields only. The lookups take a placeholder only when neither an exact nor a
// backward-compatible descriptor fits, whatever its revision, so the camera shows as an unsupported node
// instead of being ignored.
class UnsupportedNodeDescriptor : public NodeDescriptor
{
public:
    UnsupportedNodeDescriptor(uint32_t vendorId, uint32_t productId, uint32_t revision, uint32_t interface,
                              int32_t maxParentLevel, int32_t model, const ImplementationID& implementationID,
                              GUID nodeImplGUID, GUID avDeviceImplGUID, bool backwardCompatible,
                              uint32_t revisionGranularity);
    explicit UnsupportedNodeDescriptor(const Fields& fields);
    UnsupportedNodeDescriptor(const UnsupportedNodeDescriptor& other);
    ~UnsupportedNodeDescriptor() override;
};

} // namespace Kestravion::Core
