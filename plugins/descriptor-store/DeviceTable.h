// The device table: one device descriptor row for each camera revision the system knows.
#pragma once

#include "plugin-framework/descriptors/DeviceDescriptor.h"

#include <array>

namespace Kestravion::Plugin {

// In the order getDeviceDescriptors appends them. Flags: bit 0 depth-to-colour video sync; capabilities:
// 0x1 colour, 0x2 depth, 0x4 audio, 0x8 accelerometer, 0x10 IMU.
// clang-format off
inline constexpr std::array<Core::DeviceDescriptor::Fields, 38> deviceTable{{
    {.hardwareIDs = {0x6D1A, 0x0A11, 708}, .deviceFlags = 0x0, .deviceCapabilities = 0x07, .backwardCompatible = false, .revisionGranularity = 100}, // KV150
    {.hardwareIDs = {0x6D1A, 0x0A11, 709}, .deviceFlags = 0x0, .deviceCapabilities = 0x07, .backwardCompatible = false, .revisionGranularity = 100}, // KV150
    {.hardwareIDs = {0x6D1A, 0x8000, 1}, .deviceFlags = 0x0, .deviceCapabilities = 0x07, .backwardCompatible = false, .revisionGranularity = 100}, // KV150 colour and audio interfaces
    {.hardwareIDs = {0x6D1A, 0x0A20, 2000}, .deviceFlags = 0x1, .deviceCapabilities = 0x0F, .backwardCompatible = true, .revisionGranularity = 100}, // KV160
    {.hardwareIDs = {0x6D1A, 0x0A20, 2100}, .deviceFlags = 0x1, .deviceCapabilities = 0x0F, .backwardCompatible = true, .revisionGranularity = 100}, // KV160
    {.hardwareIDs = {0x6D1A, 0x0A20, 2200}, .deviceFlags = 0x1, .deviceCapabilities = 0x0F, .backwardCompatible = true, .revisionGranularity = 100}, // KV160
    {.hardwareIDs = {0x6D1A, 0x0A25, 100}, .deviceFlags = 0x0, .deviceCapabilities = 0x0F, .backwardCompatible = false, .revisionGranularity = 100}, // KV170
    {.hardwareIDs = {0x6D1A, 0x0A25, 130}, .deviceFlags = 0x0, .deviceCapabilities = 0x0F, .backwardCompatible = false, .revisionGranularity = 100}, // KV170
    {.hardwareIDs = {0x6D1A, 0x0A25, 131}, .deviceFlags = 0x0, .deviceCapabilities = 0x0F, .backwardCompatible = false, .revisionGranularity = 100}, // KV170
    {.hardwareIDs = {0x6D1A, 0x8001, 102}, .deviceFlags = 0x0, .deviceCapabilities = 0x0F, .backwardCompatible = false, .revisionGranularity = 100}, // KV170V1 colour and audio interfaces
    {.hardwareIDs = {0x6D1A, 0x0A25, 202}, .deviceFlags = 0x0, .deviceCapabilities = 0x0F, .backwardCompatible = false, .revisionGranularity = 100}, // KV170
    {.hardwareIDs = {0x6D1A, 0x0A25, 210}, .deviceFlags = 0x0, .deviceCapabilities = 0x0F, .backwardCompatible = false, .revisionGranularity = 100}, // KV170
    {.hardwareIDs = {0x6D1A, 0x0A25, 2011}, .deviceFlags = 0x0, .deviceCapabilities = 0x0F, .backwardCompatible = true, .revisionGranularity = 100}, // KV170
    {.hardwareIDs = {0x6D1A, 0x0A25, 2028}, .deviceFlags = 0x1, .deviceCapabilities = 0x0F, .backwardCompatible = true, .revisionGranularity = 100}, // KV170
    {.hardwareIDs = {0x6D1A, 0x0A25, 2100}, .deviceFlags = 0x1, .deviceCapabilities = 0x0F, .backwardCompatible = true, .revisionGranularity = 100}, // KV170
    {.hardwareIDs = {0x6D1A, 0x0A25, 2101}, .deviceFlags = 0x1, .deviceCapabilities = 0x0F, .backwardCompatible = true, .revisionGranularity = 100}, // KV170
    {.hardwareIDs = {0x3C7E, 0x4096, 2012}, .deviceFlags = 0x0, .deviceCapabilities = 0x0F, .backwardCompatible = true, .revisionGranularity = 100}, // VR4410
    {.hardwareIDs = {0x3C7E, 0x4096, 2028}, .deviceFlags = 0x1, .deviceCapabilities = 0x0F, .backwardCompatible = true, .revisionGranularity = 100}, // VR4410
    {.hardwareIDs = {0x3C7E, 0x4096, 2100}, .deviceFlags = 0x1, .deviceCapabilities = 0x0F, .backwardCompatible = true, .revisionGranularity = 100}, // VR4410
    {.hardwareIDs = {0x3C7E, 0x4096, 2101}, .deviceFlags = 0x1, .deviceCapabilities = 0x0F, .backwardCompatible = true, .revisionGranularity = 100}, // VR4410
    {.hardwareIDs = {0x6D1A, 0x0A26, 1}, .deviceFlags = 0x1, .deviceCapabilities = 0x17, .backwardCompatible = true, .revisionGranularity = 100}, // KV175
    {.hardwareIDs = {0x6D1A, 0x0A2B, 3}, .deviceFlags = 0x1, .deviceCapabilities = 0x07, .backwardCompatible = true, .revisionGranularity = 100}, // KV170B
    {.hardwareIDs = {0x6D1A, 0x0A27, 2107}, .deviceFlags = 0x1, .deviceCapabilities = 0x0F, .backwardCompatible = true, .revisionGranularity = 100}, // KV176
    {.hardwareIDs = {0x04B4, 0x1003, 0}, .deviceFlags = 0x0, .deviceCapabilities = 0x02, .backwardCompatible = false, .revisionGranularity = 100}, // KV290 on an FX2 board
    {.hardwareIDs = {0x04B4, 0x1003, 2}, .deviceFlags = 0x0, .deviceCapabilities = 0x02, .backwardCompatible = false, .revisionGranularity = 100}, // KV290 on an FX2 board
    {.hardwareIDs = {0x04B4, 0x1003, 3}, .deviceFlags = 0x0, .deviceCapabilities = 0x02, .backwardCompatible = false, .revisionGranularity = 100}, // KV290 on an FX2 board
    {.hardwareIDs = {0x04B4, 0x1003, 4}, .deviceFlags = 0x0, .deviceCapabilities = 0x02, .backwardCompatible = false, .revisionGranularity = 100}, // KV290 on an FX2 board
    {.hardwareIDs = {0x6D1A, 0x0B90, 5}, .deviceFlags = 0x0, .deviceCapabilities = 0x02, .backwardCompatible = true, .revisionGranularity = 100}, // KV290
    {.hardwareIDs = {0x6D1A, 0x0B91, 5}, .deviceFlags = 0x0, .deviceCapabilities = 0x02, .backwardCompatible = true, .revisionGranularity = 100}, // KV290A
    {.hardwareIDs = {0x6D1A, 0x0B91, 1005}, .deviceFlags = 0x0, .deviceCapabilities = 0x02, .backwardCompatible = true, .revisionGranularity = 100}, // KV290A
    {.hardwareIDs = {0x6D1A, 0x0B91, 1500}, .deviceFlags = 0x0, .deviceCapabilities = 0x02, .backwardCompatible = false, .revisionGranularity = 100}, // KV290A
    {.hardwareIDs = {0x6D1A, 0x0B92, 5}, .deviceFlags = 0x0, .deviceCapabilities = 0x02, .backwardCompatible = true, .revisionGranularity = 100}, // KV290B
    {.hardwareIDs = {0x6D1A, 0x0B92, 1005}, .deviceFlags = 0x0, .deviceCapabilities = 0x02, .backwardCompatible = true, .revisionGranularity = 100}, // KV290B
    {.hardwareIDs = {0x6D1A, 0x0B95, 5}, .deviceFlags = 0x0, .deviceCapabilities = 0x02, .backwardCompatible = true, .revisionGranularity = 100}, // KV295
    {.hardwareIDs = {0x0451, 0x9100, 0}, .deviceFlags = 0x0, .deviceCapabilities = 0x02, .backwardCompatible = false, .revisionGranularity = 100}, // TI CDK board
    {.hardwareIDs = {0x04B4, 0x1004, 0}, .deviceFlags = 0x0, .deviceCapabilities = 0x02, .backwardCompatible = false, .revisionGranularity = 100}, // FX2 board
    {.hardwareIDs = {0x04B4, 0x1004, 1}, .deviceFlags = 0x0, .deviceCapabilities = 0x02, .backwardCompatible = false, .revisionGranularity = 100}, // FX2 board
    {.hardwareIDs = {0x6D1A, 0x0002, 0}, .deviceFlags = 0x0, .deviceCapabilities = 0x02, .backwardCompatible = false, .revisionGranularity = 100}, // CDK board with the Molbrin sensor
}};
// clang-format on

} // namespace Kestravion::Plugin
