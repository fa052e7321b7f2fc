// The colour node descriptor.
#include "plugin-framework/descriptors/ColorNodeDescriptor.h"

namespace Kestravion::Core {

ColorNodeDescriptor::ColorNodeDescriptor(uint32_t vendorId, uint32_t productId, uint32_t revision,
                                         uint32_t interface, int32_t maxParentLevel, int32_t model,
                                         const ImplementationID& implementationID, GUID nodeImplGUID,
                                         GUID avDeviceImplGUID, bool backwardCompatible,
                                         uint32_t revisionGranularity, uint64_t colorFlags,
                                         uint64_t cameraControlsFlags, CameraControls defaultCameraControls)
    : NodeDescriptor(vendorId, productId, revision, interface, maxParentLevel, TYPE_COLOR, model,
                     implementationID, nodeImplGUID, avDeviceImplGUID, backwardCompatible,
                     revisionGranularity)
    , colorFlags(colorFlags)
    , cameraControlsFlags(cameraControlsFlags)
    , defaultCameraControls(defaultCameraControls)
{}

ColorNodeDescriptor::ColorNodeDescriptor(const Fields& f)
    : ColorNodeDescriptor(f.node.vendorId, f.node.productId, f.node.revision, f.node.interface,
                          f.node.maxParentLevel, f.node.model, f.node.implementationID, f.node.nodeImplGUID,
                          f.node.avDeviceImplGUID, f.node.backwardCompatible, f.node.revisionGranularity,
                          f.colorFlags, f.cameraControlsFlags, f.defaultCameraControls)
{}

ColorNodeDescriptor::ColorNodeDescriptor(const ColorNodeDescriptor& other) = default;

ColorNodeDescriptor::~ColorNodeDescriptor() = default;

} // namespace Kestravion::Core
