// Test rows of the KV1xx depth nodes in the product row format, under the test vendor id: a KV170v2 camera
// in both accelerometer kinds and the two KV160 revisions, for the tests of those nodes before their
// product rows are in use.
#pragma once

#include "plugins/descriptor-store/DescriptorRows.h"

#include <cstdint>

// clang-format off
namespace Kestravion::Test::TestRows::KV1xxDepth {

using namespace Kestravion::Plugin;

inline constexpr uint32_t vendor = 0x7E5D;
inline constexpr uint32_t kv170v2Product = 0x0170;
inline constexpr uint32_t kv160Product = 0x0160;
// The KV170v2 with the digital accelerometer (capability 0x1) and with the calibrated per-axis one (0x2).
inline constexpr uint32_t kv170v2DigitalRevision = 2100;
inline constexpr uint32_t kv170v2PerAxisRevision = 2200;
// The KV160 revisions: 2000 per axis with divisor 30, 2006 digital with divisor 1.
inline constexpr uint32_t kv160PerAxisRevision = 2000;
inline constexpr uint32_t kv160DigitalRevision = 2006;
inline constexpr GUID productGUID = parseGUID("7e57d500-0000-4000-8000-0000000001a0");

inline constexpr NodeIdentity identity(uint32_t product, uint32_t revision, GUID node)
{
    return {.vendorId = vendor, .productId = product, .revision = revision, .interface = 0, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_GENERIC,
            .productGUID = productGUID, .implType = "TESTROWS", .nodeImplGUID = node, .avDeviceImplGUID = registryGUID("V4L2VIDEO_IMPL"),
            .backwardCompatible = false, .revisionGranularity = 100};
}

inline constexpr ROMElementRow kv170v2Elements[] = {
    {0, {0x0100, 16}}, {3, {0x0200, 64}}, {4, {0x0300, 64}}, {5, {0x0400, 12}}, {6, {0x0500, 48}},
    {7, {0x0600, 64}}, {8, {0x0700, 16}}, {9, {0x0800, 16}}, {12, {0x0900, 2}},
};
inline constexpr ROMElementRow kv160Elements[] = {
    {0, {0x0100, 16}}, {3, {0x0200, 64}}, {4, {0x0300, 64}}, {5, {0x0400, 12}}, {6, {0x0500, 48}},
};
inline constexpr SensorNameRow sensorNames[] = {
    {10, "Temperature Sensor A"}, {11, "Temperature Sensor B"}, {12, "Temperature Sensor C"}, {13, "Temperature Sensor D"},
};
inline constexpr CameraIntrinsics depthIntrinsics[] = {{FRAME_FORMAT_QVGA, {320, 240, 224.0F, 224.0F, 160.0F, 120.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F}},
                                                       {FRAME_FORMAT_OVVGA, {636, 480, 445.0F, 445.0F, 318.0F, 240.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F}}};
inline constexpr CameraIntrinsics colorIntrinsics[] = {{FRAME_FORMAT_VGA, {640, 480, 590.0F, 590.0F, 320.0F, 240.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F}}};

// Register 28 the DVP frame mode (4: 12), 68 the accelerometer divisor, 1005 the modulation (0x0A0A: 2.498 m).
inline constexpr CommandRow kv170v2PreCommon[] = {uvc(1, 28, 4), uvc(1, 68, 120), uvc(1, 1005, 0x0A0A)};
inline constexpr CommandRow kv160PerAxisPreCommon[] = {uvc(1, 28, 4), uvc(1, 68, 30), uvc(1, 1005, 0x0A0A)};
inline constexpr CommandRow kv160DigitalPreCommon[] = {uvc(1, 28, 4), uvc(1, 68, 1), uvc(1, 1005, 0x0A0A)};
inline constexpr CommandRow closeModeCommands[] = {uvc(1, 9, 0x0010)};
inline constexpr CommandRow longRangeCommands[] = {uvc(1, 9, 0x0020)};
inline constexpr CommandRow postCommon[] = {uvc(1, 2, 1)};
inline constexpr CommandRow stopCommon[] = {uvc(1, 2, 0)};

inline constexpr DepthConfigurationRow configurations[] = {
    {.name = "ID_7E5D_0170_CLOSE", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = false,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 5, .calibrationUIDs = {}, .commands = closeModeCommands, .isDefault = true},
    {.name = "ID_7E5D_0170_LONG", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 60, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_M8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = -2, .calibrationUIDs = {}, .commands = longRangeCommands},
};
// The KV160 streams its DVP size (register 28 = 4: OVVGA), whose rate flag 0x2 fixes at 30 frames a second.
inline constexpr DepthConfigurationRow kv160Configurations[] = {
    {.name = "ID_7E5D_0160_CLOSE", .frameFormat = FRAME_FORMAT_OVVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = false,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 5, .calibrationUIDs = {}, .commands = closeModeCommands, .isDefault = true},
    {.name = "ID_7E5D_0160_LONG", .frameFormat = FRAME_FORMAT_OVVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = -2, .calibrationUIDs = {}, .commands = longRangeCommands},
};

// The two cameras differ in node, flags (0x8: the power handshake), ROM elements, lists and configurations.
inline constexpr DepthRow row(uint32_t product, uint32_t revision, GUID node, uint64_t flags, uint64_t capabilities,
                              RowList<ROMElementRow> elements, RowList<CommandRow> preCommon,
                              RowList<DepthConfigurationRow> depthConfigurations)
{
    return {
        .node = identity(product, revision, node),
        .depthCapabilities = capabilities,
        .depthFlags = flags,
        .romElements = elements,
        .extrinsics = ExtrinsicParametersInternal{1, 0, 0, 0, 1, 0, 0, 0, 1, 25.0F, 0, 0},
        .confidenceThresholdRange = {0, 65535, 1, 50},
        .sensorNames = sensorNames,
        .depthIntrinsics = depthIntrinsics,
        .colorIntrinsics = colorIntrinsics,
        .preCommonSettings = preCommon,
        .configurations = depthConfigurations,
        .postCommonSettings = postCommon,
        .stopCommonSettings = stopCommon,
    };
}

inline constexpr DepthRow kv170v2Digital = row(kv170v2Product, kv170v2DigitalRevision, registryGUID("KV170V2_IMPL"), 0x8, 0x1, kv170v2Elements, kv170v2PreCommon, configurations);
inline constexpr DepthRow kv170v2PerAxis = row(kv170v2Product, kv170v2PerAxisRevision, registryGUID("KV170V2_IMPL"), 0x8, 0x2, kv170v2Elements, kv170v2PreCommon, configurations);
inline constexpr DepthRow kv160PerAxis = row(kv160Product, kv160PerAxisRevision, registryGUID("KV160_IMPL"), 0x102, 0x2, kv160Elements, kv160PerAxisPreCommon, kv160Configurations);
inline constexpr DepthRow kv160Digital = row(kv160Product, kv160DigitalRevision, registryGUID("KV160_IMPL"), 0x102, 0x1, kv160Elements, kv160DigitalPreCommon, kv160Configurations);

} // namespace Kestravion::Test::TestRows::KV1xxDepth
// clang-format on
