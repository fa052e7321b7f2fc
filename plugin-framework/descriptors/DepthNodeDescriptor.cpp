// The depth node descriptor.
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"

#include <utility>

namespace Kestravion::Core {
namespace {

template <typename T>
const T* valueOrNull(const std::optional<T>& value)
{
    return value ? &*value : nullptr;
}

} // namespace

DepthNodeDescriptor::DepthNodeDescriptor(
        uint32_t vendorId, uint32_t productId, uint32_t revision, uint32_t interface, int32_t maxParentLevel,
        int32_t model, const ImplementationID& implementationID, GUID nodeImplGUID, GUID avDeviceImplGUID,
        bool backwardCompatible, uint32_t revisionGranularity, uint64_t depthCapabilities,
        uint64_t depthFlags, const ROMElementMap* romElements, const ExtrinsicParametersInternal* extrinsics,
        ConfidenceThresholdRange confidenceThresholdRange, const SensorNameMap* sensorNames,
        const DriftCompensation* driftCompensation, uint32_t imuLedCount, std::string firmwareFileName)
    : NodeDescriptor(vendorId, productId, revision, interface, maxParentLevel, TYPE_DEPTH, model,
                     implementationID, nodeImplGUID, avDeviceImplGUID, backwardCompatible,
                     revisionGranularity)
    , depthCapabilities(depthCapabilities)
    , depthFlags(depthFlags)
    , confidenceThresholdRange(confidenceThresholdRange)
    , imuLedCount(imuLedCount)
    , firmwareFileName(std::move(firmwareFileName))
{
    if (romElements)
        this->romElements = *romElements;
    if (extrinsics)
        this->extrinsics = *extrinsics;
    if (sensorNames)
        this->sensorNames = *sensorNames;
    if (driftCompensation)
        this->driftCompensation = *driftCompensation;
}

DepthNodeDescriptor::DepthNodeDescriptor(const Fields& f)
    : DepthNodeDescriptor(f.node.vendorId, f.node.productId, f.node.revision, f.node.interface,
                          f.node.maxParentLevel, f.node.model, f.node.implementationID, f.node.nodeImplGUID,
                          f.node.avDeviceImplGUID, f.node.backwardCompatible, f.node.revisionGranularity,
                          f.depthCapabilities, f.depthFlags, valueOrNull(f.romElements),
                          valueOrNull(f.extrinsics), f.confidenceThresholdRange, valueOrNull(f.sensorNames),
                          valueOrNull(f.driftCompensation), f.imuLedCount, f.firmwareFileName)
{}

DepthNodeDescriptor::DepthNodeDescriptor(const DepthNodeDescriptor& other) = default;

DepthNodeDescriptor::~DepthNodeDescriptor() = default;

} // namespace Kestravion::Core
