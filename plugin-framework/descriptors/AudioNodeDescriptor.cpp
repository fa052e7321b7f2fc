// The audio node descriptor.
#include "plugin-framework/descriptors/AudioNodeDescriptor.h"

namespace Kestravion::Core {

AudioNodeDescriptor::AudioNodeDescriptor(uint32_t vendorId, uint32_t productId, uint32_t revision,
                                         uint32_t interface, int32_t maxParentLevel, int32_t model,
                                         const ImplementationID& implementationID, GUID nodeImplGUID,
                                         GUID avDeviceImplGUID, bool backwardCompatible,
                                         uint32_t revisionGranularity)
    : NodeDescriptor(vendorId, productId, revision, interface, maxParentLevel, TYPE_AUDIO, model,
                     implementationID, nodeImplGUID, avDeviceImplGUID, backwardCompatible,
                     revisionGranularity)
{}

AudioNodeDescriptor::AudioNodeDescriptor(const Fields& f)
    : AudioNodeDescriptor(f.vendorId, f.productId, f.revision, f.interface, f.maxParentLevel, f.model,
                          f.implementationID, f.nodeImplGUID, f.avDeviceImplGUID, f.backwardCompatible,
                          f.revisionGranularity)
{}

AudioNodeDescriptor::AudioNodeDescriptor(const AudioNodeDescriptor& other) = default;

AudioNodeDescriptor::~AudioNodeDescriptor() = default;

} // namespace Kestravion::Core
