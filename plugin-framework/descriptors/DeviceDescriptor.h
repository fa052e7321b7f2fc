// The device descriptor: what one camera revision as a whole offers.
#pragma once

#include "foundation/counting/Refcounted.h"
#include "plugin-framework/descriptors/HardwareIDs.h"

#include <cstdint>

namespace Kestravion::Core {

// Built by a descriptor-store plug-in, held in Utils::SmartPtr made by its makeSmartPtr, read-only once
// handed out; the class is defined in libKestravionPlugins (destructor out of line).
class DeviceDescriptor : public Utils::Refcounted
{
public:
    enum DeviceFlag : uint64_t
    {
        // The depth stream can be synchronised to the colour stream.
        DEVICE_FLAG_DEPTH_COLOR_SYNC = 0x1,
    };

    enum DeviceCapability : uint32_t
    {
        DEVICE_CAPABILITY_COLOR = 0x1,
        DEVICE_CAPABILITY_DEPTH = 0x2,
        DEVICE_CAPABILITY_AUDIO = 0x4,
        DEVICE_CAPABILITY_ACCELEROMETER = 0x8,
        DEVICE_CAPABILITY_IMU = 0x10,
    };

    DeviceDescriptor(DeviceHardwareIDs hardwareIDs, uint64_t deviceFlags, uint32_t deviceCapabilities,
                     bool backwardCompatible, uint32_t revisionGranularity);
    // The constructor's arguments by name; what is left out is zero.
    struct Fields
    {
        DeviceHardwareIDs hardwareIDs{};
        uint64_t deviceFlags = 0;
        uint32_t deviceCapabilities = 0;
        bool backwardCompatible = false;
        uint32_t revisionGranularity = 0;
    };

    explicit DeviceDescriptor(const Fields& fields);
    // Copies every field; the copy is a new record with one reference.
    DeviceDescriptor(const DeviceDescriptor& other);
    ~DeviceDescriptor() override;
    DeviceDescriptor& operator=(const DeviceDescriptor&) = delete;

    DeviceHardwareIDs hardwareIDs;
    uint64_t deviceFlags;
    uint32_t deviceCapabilities;
    // As for node descriptors.
    bool backwardCompatible;
    uint32_t revisionGranularity;
};

} // namespace Kestravion::Core
