// Test rows of USB boards in the product row format, under the test vendor id: depth and colour rows whose
// node flags carry the board bit 0x10000 or not, on interface 0, for the board enumerator's tests.
#pragma once

#include "plugins/descriptor-store/DescriptorRows.h"
#include "plugins/descriptor-store/plugins/test-rows/every-kind.h"

#include <cstdint>

// clang-format off
namespace Kestravion::Test::TestRows::CdkBoards {

using namespace Kestravion::Plugin;

inline constexpr uint32_t vendor = EveryKind::vendor;
inline constexpr uint32_t boardProduct = 0x0C01;
inline constexpr uint32_t hubBoardProduct = 0x0C02;
inline constexpr uint32_t unflaggedProduct = 0x0C03;
inline constexpr uint32_t colorBoardProduct = 0x0C04;
inline constexpr uint32_t revision = 100;

inline constexpr NodeIdentity identity(uint32_t product, int32_t maxParentLevel, GUID node)
{
    return {.vendorId = vendor, .productId = product, .revision = revision, .interface = 0, .maxParentLevel = maxParentLevel,
            .model = DeviceEnumerationValues::MODEL_GENERIC, .productGUID = EveryKind::productGUID, .implType = "TESTBOARDS",
            .nodeImplGUID = node, .avDeviceImplGUID = registryGUID("FX2VIDEO_IMPL"), .backwardCompatible = true, .revisionGranularity = 100};
}

inline constexpr DepthRow board{
    .node = identity(boardProduct, 1, registryGUID("GENERIC_DEPTH_IMPL")),
    .depthCapabilities = 0x0,
    .depthFlags = 0x10000,
    .confidenceThresholdRange = {0, 32767, 1, 50},
};

// The camera's own USB device sits behind a hub of its own.
inline constexpr DepthRow hubBoard{
    .node = identity(hubBoardProduct, 2, registryGUID("GENERIC_DEPTH_IMPL")),
    .depthCapabilities = 0x0,
    .depthFlags = 0x90BC8,
    .confidenceThresholdRange = {0, 32767, 1, 50},
};

// Every bit but the board bit.
inline constexpr DepthRow unflagged{
    .node = identity(unflaggedProduct, 1, registryGUID("GENERIC_DEPTH_IMPL")),
    .depthCapabilities = 0x0,
    .depthFlags = ~uint64_t{0x10000},
    .confidenceThresholdRange = {0, 32767, 1, 50},
};

// A colour node is taken by its colour flags.
inline constexpr ColorRow colorBoard = [] {
    ColorRow row = EveryKind::color;
    row.node = identity(colorBoardProduct, 1, registryGUID("GENERICCOLOR_IMPL"));
    row.colorFlags = 0x10000;
    return row;
}();

} // namespace Kestravion::Test::TestRows::CdkBoards
// clang-format on
