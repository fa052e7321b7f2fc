// The node descriptor of a colour function: its flags, default camera controls and configurations.
#pragma once

#include "foundation/counting/SmartPtr.h"
#include "plugin-framework/configurations/ColorConfiguration.h"
#include "plugin-framework/descriptors/DescriptorValueRecords.h"
#include "plugin-framework/descriptors/NodeDescriptor.h"

#include <cstdint>
#include <vector>

namespace Kestravion::Core {

// The default colour configuration of one profile: an object of its own, not one of the listed ones.
struct DefaultColorConfiguration
{
    Profile profile = PROFILE_DISCOVERY;
    Utils::SmartPtr<ColorConfiguration> configuration;
};

// Type 2. Both lists are held in the record and start empty. Copies share the configurations.
class ColorNodeDescriptor : public NodeDescriptor
{
public:
    // The bits of cameraControlsFlags, one per camera control the camera offers.
    enum CameraControlFlag : uint64_t
    {
        CAMERA_CONTROL_BRIGHTNESS = 1U << 0,
        CAMERA_CONTROL_CONTRAST = 1U << 1,
        CAMERA_CONTROL_SATURATION = 1U << 2,
        CAMERA_CONTROL_HUE = 1U << 3,
        CAMERA_CONTROL_GAMMA = 1U << 4,
        CAMERA_CONTROL_POWER_LINE_FREQUENCY = 1U << 5,
        CAMERA_CONTROL_WHITE_BALANCE = 1U << 6,
        CAMERA_CONTROL_SHARPNESS = 1U << 7,
        CAMERA_CONTROL_EXPOSURE = 1U << 8,
        CAMERA_CONTROL_EXPOSURE_AUTO = 1U << 9,
        CAMERA_CONTROL_WHITE_BALANCE_AUTO = 1U << 10,
        CAMERA_CONTROL_EXPOSURE_AUTO_PRIORITY = 1U << 11,
        CAMERA_CONTROL_GAIN = 1U << 12,
    };

    ColorNodeDescriptor(uint32_t vendorId, uint32_t productId, uint32_t revision, uint32_t interface,
                        int32_t maxParentLevel, int32_t model, const ImplementationID& implementationID,
                        GUID nodeImplGUID, GUID avDeviceImplGUID, bool backwardCompatible,
                        uint32_t revisionGranularity, uint64_t colorFlags, uint64_t cameraControlsFlags,
                        CameraControls defaultCameraControls);

    // The constructor's arguments by name.
    struct Fields
    {
        NodeDescriptor::Fields node{};
        uint64_t colorFlags = 0;
        uint64_t cameraControlsFlags = 0;
        CameraControls defaultCameraControls{};
    };

    explicit ColorNodeDescriptor(const Fields& fields);
    ColorNodeDescriptor(const ColorNodeDescriptor& other);
    ~ColorNodeDescriptor() override;

    uint64_t colorFlags;
    uint64_t cameraControlsFlags;
    CameraControls defaultCameraControls;
    std::vector<DefaultColorConfiguration> defaultConfigurations;
    std::vector<Utils::SmartPtr<ColorConfiguration>> configurations;
};

} // namespace Kestravion::Core
