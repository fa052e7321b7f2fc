// The test row of the CDK node, keyed as the CDK board answers (0x0451:0x9100, revision 0, interface 0): the
// parameter interpreters match those ids themselves, so the row carries them; no product node row uses them.
#pragma once

#include "plugins/descriptor-store/DescriptorRows.h"
#include "plugins/descriptor-store/plugins/test-rows/every-kind.h"

#include <cstdint>

// clang-format off
namespace Kestravion::Test::TestRows::CdkNode {

using namespace Kestravion::Plugin;

inline constexpr uint32_t vendor = 0x0451;
inline constexpr uint32_t product = 0x9100;
inline constexpr uint32_t revision = 0;
inline constexpr int32_t model = 7;

// The FX2 back end over libusb, the node's own flags: the board bit 0x10000 and 0x800.
inline constexpr DepthRow board{
    .node = {.vendorId = vendor, .productId = product, .revision = revision, .interface = 0, .maxParentLevel = 0, .model = model,
             .productGUID = EveryKind::productGUID, .implType = "TESTCDKNODE", .nodeImplGUID = registryGUID("TI_CDK_IMPL"),
             .avDeviceImplGUID = registryGUID("FX2VIDEO_IMPL"), .backwardCompatible = false, .revisionGranularity = 100},
    .depthCapabilities = 0x0,
    .depthFlags = 0x10000 | 0x800,
    .confidenceThresholdRange = {0, 32767, 1, 50},
};

} // namespace Kestravion::Test::TestRows::CdkNode
// clang-format on
