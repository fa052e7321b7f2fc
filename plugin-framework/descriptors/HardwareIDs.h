// The USB identifiers that key the node and device descriptors.
#pragma once

#include <cstdint>

namespace Kestravion {

// One function (interface) of one camera: the key of a node descriptor. revision holds the digits of the
// USB bcdDevice attribute read as a decimal number (bcdDevice 0x2107 gives 2107).
struct HardwareIDs
{
    uint32_t vendorId = 0;
    uint32_t productId = 0;
    uint32_t revision = 0;
    uint32_t interface = 0;

    friend constexpr bool operator==(const HardwareIDs&, const HardwareIDs&) = default;
};

namespace Core {

// One camera (USB device): the key of a device descriptor.
struct DeviceHardwareIDs
{
    uint32_t vendorId = 0;
    uint32_t productId = 0;
    uint32_t revision = 0;

    friend constexpr bool operator==(const DeviceHardwareIDs&, const DeviceHardwareIDs&) = default;
};

} // namespace Core
} // namespace Kestravion
