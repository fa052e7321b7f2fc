// The node descriptor of a depth function: capabilities, calibration defaults, configurations and the
// command lists that set the camera up.
#pragma once

#include "foundation/counting/SmartPtr.h"
#include "plugin-framework/configurations/DepthBaseConfiguration.h"
#include "plugin-framework/descriptors/DescriptorValueRecords.h"
#include "plugin-framework/descriptors/NodeDescriptor.h"
#include "plugin-framework/requests/xuRequest.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Kestravion::Core {

// The default depth configuration of one profile: normally the very object that stands in the descriptor's
// configuration list.
struct DefaultDepthConfiguration
{
    Profile profile = PROFILE_DISCOVERY;
    Utils::SmartPtr<DepthBaseConfiguration> configuration;
};

// Type 1. Every optional member is absent (no value) when the camera has no such data, which the descriptor
// store reports as "not defined"; an empty list or map is a different state. A builder constructs the
// record, then emplaces and fills the lists its table defines. Copies are deep for the record's own lists and
// maps and share the configurations and commands (their smart pointers are copied).
class DepthNodeDescriptor : public NodeDescriptor
{
public:
    using ROMElementMap = std::unordered_map<uint64_t, ROMElement>;
    using SensorNameMap = std::unordered_map<uint32_t, std::string>;
    using CommandList = std::vector<Utils::SmartPtr<IO::xuRequest>>;
    using ConfigurationList = std::vector<Utils::SmartPtr<DepthBaseConfiguration>>;

    // A null pointer leaves that member absent; what a pointer points at is copied. Every list starts
    // absent, processingPoints empty and processingFactor 0.
    DepthNodeDescriptor(uint32_t vendorId, uint32_t productId, uint32_t revision, uint32_t interface,
                        int32_t maxParentLevel, int32_t model, const ImplementationID& implementationID,
                        GUID nodeImplGUID, GUID avDeviceImplGUID, bool backwardCompatible,
                        uint32_t revisionGranularity, uint64_t depthCapabilities, uint64_t depthFlags,
                        const ROMElementMap* romElements, const ExtrinsicParametersInternal* extrinsics,
                        ConfidenceThresholdRange confidenceThresholdRange, const SensorNameMap* sensorNames,
                        const DriftCompensation* driftCompensation, uint32_t imuLedCount,
                        std::string firmwareFileName);

    // The constructor's arguments by name; an absent optional stands for a null pointer.
    struct Fields
    {
        NodeDescriptor::Fields node{};
        uint64_t depthCapabilities = 0;
        uint64_t depthFlags = 0;
        std::optional<ROMElementMap> romElements{};
        std::optional<ExtrinsicParametersInternal> extrinsics{};
        ConfidenceThresholdRange confidenceThresholdRange{};
        std::optional<SensorNameMap> sensorNames{};
        std::optional<DriftCompensation> driftCompensation{};
        uint32_t imuLedCount = 0;
        std::string firmwareFileName{};
    };

    explicit DepthNodeDescriptor(const Fields& fields);
    DepthNodeDescriptor(const DepthNodeDescriptor& other);
    ~DepthNodeDescriptor() override;

    uint64_t depthCapabilities;
    uint64_t depthFlags;
    ConfidenceThresholdRange confidenceThresholdRange;
    // Element id (2 image registration, 3 production id, 4 serial number, ...) to its place in the ROM.
    std::optional<ROMElementMap> romElements;
    std::optional<ExtrinsicParametersInternal> extrinsics;
    // The first entry of a profile is that profile's default.
    std::optional<std::vector<DefaultDepthConfiguration>> defaultConfigurations;
    // One entry per frame format.
    std::optional<std::vector<CameraIntrinsics>> depthIntrinsics;
    std::optional<std::vector<CameraIntrinsics>> colorIntrinsics;
    // Sent before the configuration's own commands, after them, and when streaming stops.
    std::optional<CommandList> preCommonSettings;
    std::optional<ConfigurationList> configurations;
    std::optional<CommandList> postCommonSettings;
    std::optional<CommandList> stopCommonSettings;
    // Temperature sensor id to its display name.
    std::optional<SensorNameMap> sensorNames;
    std::optional<DriftCompensation> driftCompensation;
    // One per watched sensor.
    std::optional<std::vector<OverheatingThreshold>> overheatingThresholds;
    // Colour LEDs on the motion-sensor board; 0 for none.
    uint32_t imuLedCount;
    // An FPGA image in "firmware/" under the installation root; empty for none.
    std::string firmwareFileName;
    // Points (x, y, z in metres) relative to the sensor and the size of a sensor pixel in metres, handed
    // unchanged to the node's depth processing.
    std::vector<std::array<float, 3>> processingPoints;
    float processingFactor = 0.0F;
};

} // namespace Kestravion::Core
