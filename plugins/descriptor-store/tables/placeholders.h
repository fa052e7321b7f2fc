// The unsupported-node placeholders: cameras the system recognises by vendor and product but cannot drive at
// a revision that has no descriptor of its own (KV150, KV170, VR4410), at all (KV140), or before their
// firmware is loaded (an FX2 board with the chip's own ids, USB 0x04B4:0x8613). The lookups ignore their
// revision.
#pragma once

#include "plugins/descriptor-store/DescriptorRows.h"

// clang-format off
namespace Kestravion::Plugin::Tables::Placeholders {

inline constexpr UnsupportedRow kv150{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A11, .revision = 0, .interface = 0, .maxParentLevel = 2, .model = DeviceEnumerationValues::MODEL_KV150,
             .productGUID = registryGUID("KV150"), .implType = "KV150", .nodeImplGUID = registryGUID("UNSUPPORTED_IMPL"), .avDeviceImplGUID = registryGUID("NULL_IMPL"),
             .backwardCompatible = false, .revisionGranularity = 100}};

// The model enumeration has no KV140: the placeholder reports the KV150's model with the KV140's
// implementation id.
inline constexpr UnsupportedRow kv140{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A10, .revision = 0, .interface = 0, .maxParentLevel = 2, .model = DeviceEnumerationValues::MODEL_KV150,
             .productGUID = registryGUID("KV140"), .implType = "KV140", .nodeImplGUID = registryGUID("UNSUPPORTED_IMPL"), .avDeviceImplGUID = registryGUID("NULL_IMPL"),
             .backwardCompatible = false, .revisionGranularity = 100}};

inline constexpr UnsupportedRow kv170{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A25, .revision = 0, .interface = 0, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV170,
             .productGUID = registryGUID("KV170"), .implType = "KV170", .nodeImplGUID = registryGUID("UNSUPPORTED_IMPL"), .avDeviceImplGUID = registryGUID("NULL_IMPL"),
             .backwardCompatible = false, .revisionGranularity = 100}};

// The VR4410's own model with the KV170's implementation id (its descriptors carry a VR4410 one).
inline constexpr UnsupportedRow vr4410{
    .node = {.vendorId = 0x3C7E, .productId = 0x4096, .revision = 0, .interface = 0, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_VR4410,
             .productGUID = registryGUID("KV170"), .implType = "KV170", .nodeImplGUID = registryGUID("UNSUPPORTED_IMPL"), .avDeviceImplGUID = registryGUID("NULL_IMPL"),
             .backwardCompatible = false, .revisionGranularity = 100}};

// An FX2 board whose firmware is not loaded yet; it names the FX2 back end as its device.
inline constexpr UnsupportedRow kv290{
    .node = {.vendorId = 0x04B4, .productId = 0x8613, .revision = 0, .interface = 0, .maxParentLevel = 0, .model = DeviceEnumerationValues::MODEL_KV290,
             .productGUID = registryGUID("KV290"), .implType = "KV290", .nodeImplGUID = registryGUID("UNSUPPORTED_IMPL"), .avDeviceImplGUID = registryGUID("FX2VIDEO_IMPL"),
             .backwardCompatible = false, .revisionGranularity = 100}};

} // namespace Kestravion::Plugin::Tables::Placeholders
// clang-format on
