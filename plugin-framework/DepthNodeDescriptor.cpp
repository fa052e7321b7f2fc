// The depth node descriptor.
#include "plugin-framework/DepthNodeDescriptor.h"

#include <utility>

namespace Kestravion::Core {

// Builds a depth node's descriptor: the identifying values go to NodeDescriptor with the type
// fixed to TYPE_DEPTH, and the depth settings are stored here. The four pointer parameters are
// optional; a null one leaves its member as default initialisation made it, and otherwise the
// object pointed at is assigned to the member and the pointer itself is not kept.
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
    // The parameter hides the member of the same name, so this-> is what makes the assignment
    // reach the member.
    if (romElements)
        this->romElements = *romElements;
    if (extrinsics)
        this->extrinsics = *extrinsics;
    if (sensorNames)
        this->sensorNames = *sensorNames;
    if (driftCompensation)
        this->driftCompensation = *driftCompensation;
}

// Copies the base and each member in turn.
DepthNodeDescriptor::DepthNodeDescriptor(const DepthNodeDescriptor& other) = default;

DepthNodeDescriptor::~DepthNodeDescriptor() = default;

} // namespace Kestravion::Core
