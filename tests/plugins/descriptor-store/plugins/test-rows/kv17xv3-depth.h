// Test rows of the KV17Xv3 depth node in the product row format, under the test vendor id: one camera with
// the illumination drivers initialised, section UIDs written and the IMU LED table (flags 0x1000 and 0x4000,
// auto exposure by capability 0x20), and one that lacks all three (flag 0x2000, capability 0).
#pragma once

#include "plugins/descriptor-store/DescriptorRows.h"

#include <cstdint>

// clang-format off
namespace Kestravion::Test::TestRows::KV17Xv3Depth {

using namespace Kestravion::Plugin;

inline constexpr uint32_t vendor = 0x7E5D;
inline constexpr uint32_t product = 0x017A;
inline constexpr uint32_t fullRevision = 3000;
inline constexpr uint32_t plainRevision = 3100;
inline constexpr GUID productGUID = parseGUID("7e57d500-0000-4000-8000-0000000001a3");
// The section UIDs of the configurations: the emulated camera's ROM holds 10 and 11, not 12 and 13.
inline constexpr uint16_t romSection = 10;
inline constexpr uint16_t secondRomSection = 11;
inline constexpr uint16_t descriptorSection = 12;
inline constexpr uint16_t fastSection = 13;

inline constexpr ROMElementRow elements[] = {{4, {0x0300, 64}}};
inline constexpr SensorNameRow sensorNames[] = {
    {10, "Temperature Sensor A"}, {11, "Temperature Sensor B"}, {12, "Temperature Sensor C"}, {13, "Temperature Sensor D"},
};
inline constexpr OverheatingThreshold thresholds[] = {{10, 60.0F, 70.0F, 80.0F}, {12, 62.0F, 72.0F, 82.0F}};
inline constexpr CameraIntrinsics depthIntrinsics[] = {{FRAME_FORMAT_QVGA, {320, 240, 224.0F, 224.0F, 160.0F, 120.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F}}};
inline constexpr CameraIntrinsics colorIntrinsics[] = {{FRAME_FORMAT_VGA, {640, 480, 590.0F, 590.0F, 320.0F, 240.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F}}};

// Every list writes the DVP size (33 = 640, 35 = 240: QVGA), the modulation (74 = 0x0A0A: 2.498 m) and
// registers 100-129; the second list differs from the first in five of them, the third in 24.
inline constexpr CommandRow baseCommands[] = {
    uvc(1, 33, 640), uvc(1, 35, 240), uvc(1, 74, 0x0A0A), uvc(1, 100, 0), uvc(1, 101, 1), uvc(1, 102, 2),
    uvc(1, 103, 3), uvc(1, 104, 4), uvc(1, 105, 5), uvc(1, 106, 6), uvc(1, 107, 7), uvc(1, 108, 8), uvc(1, 109, 9),
    uvc(1, 110, 10), uvc(1, 111, 11), uvc(1, 112, 12), uvc(1, 113, 13), uvc(1, 114, 14), uvc(1, 115, 15),
    uvc(1, 116, 16), uvc(1, 117, 17), uvc(1, 118, 18), uvc(1, 119, 19), uvc(1, 120, 20), uvc(1, 121, 21),
    uvc(1, 122, 22), uvc(1, 123, 23), uvc(1, 124, 24), uvc(1, 125, 25), uvc(1, 126, 26), uvc(1, 127, 27),
    uvc(1, 128, 28), uvc(1, 129, 29)
};
inline constexpr CommandRow fiveChangedCommands[] = {
    uvc(1, 33, 640), uvc(1, 35, 240), uvc(1, 74, 0x0A0A), uvc(1, 100, 500), uvc(1, 101, 501), uvc(1, 102, 502),
    uvc(1, 103, 503), uvc(1, 104, 504), uvc(1, 105, 5), uvc(1, 106, 6), uvc(1, 107, 7), uvc(1, 108, 8),
    uvc(1, 109, 9), uvc(1, 110, 10), uvc(1, 111, 11), uvc(1, 112, 12), uvc(1, 113, 13), uvc(1, 114, 14),
    uvc(1, 115, 15), uvc(1, 116, 16), uvc(1, 117, 17), uvc(1, 118, 18), uvc(1, 119, 19), uvc(1, 120, 20),
    uvc(1, 121, 21), uvc(1, 122, 22), uvc(1, 123, 23), uvc(1, 124, 24), uvc(1, 125, 25), uvc(1, 126, 26),
    uvc(1, 127, 27), uvc(1, 128, 28), uvc(1, 129, 29)
};
inline constexpr CommandRow manyChangedCommands[] = {
    uvc(1, 33, 640), uvc(1, 35, 240), uvc(1, 74, 0x0A0A), uvc(1, 100, 500), uvc(1, 101, 501), uvc(1, 102, 502),
    uvc(1, 103, 503), uvc(1, 104, 504), uvc(1, 105, 505), uvc(1, 106, 506), uvc(1, 107, 507), uvc(1, 108, 508),
    uvc(1, 109, 509), uvc(1, 110, 510), uvc(1, 111, 511), uvc(1, 112, 512), uvc(1, 113, 513), uvc(1, 114, 514),
    uvc(1, 115, 515), uvc(1, 116, 516), uvc(1, 117, 517), uvc(1, 118, 518), uvc(1, 119, 519), uvc(1, 120, 520),
    uvc(1, 121, 521), uvc(1, 122, 522), uvc(1, 123, 523), uvc(1, 124, 24), uvc(1, 125, 25), uvc(1, 126, 26),
    uvc(1, 127, 27), uvc(1, 128, 28), uvc(1, 129, 29)
};
inline constexpr CommandRow postCommon[] = {uvc(1, 2, 1)};
inline constexpr CommandRow stopCommon[] = {uvc(1, 2, 0)};

inline constexpr DepthConfigurationRow configurations[] = {
    {.name = "ID_7E5D_017A_BASE", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = false,
     .fourCC = Core::FOURCC_M8IQ, .sectionUID = romSection, .phaseDelayOffset = 0, .calibrationUIDs = {}, .commands = baseCommands, .isDefault = true},
    {.name = "ID_7E5D_017A_FIVE", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = false,
     .fourCC = Core::FOURCC_M8IQ, .sectionUID = secondRomSection, .phaseDelayOffset = 0, .calibrationUIDs = {}, .commands = fiveChangedCommands},
    {.name = "ID_7E5D_017A_MANY", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = false,
     .fourCC = Core::FOURCC_M8IQ, .sectionUID = descriptorSection, .phaseDelayOffset = 0, .calibrationUIDs = {}, .commands = manyChangedCommands},
    {.name = "ID_7E5D_017A_FAST", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 60, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = false,
     .fourCC = Core::FOURCC_M8IQ, .sectionUID = fastSection, .phaseDelayOffset = 0, .calibrationUIDs = {}, .commands = fiveChangedCommands},
};

inline constexpr DepthRow row(uint32_t revision, uint64_t flags, uint64_t capabilities)
{
    return {
        .node = {.vendorId = vendor, .productId = product, .revision = revision, .interface = 0, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_GENERIC,
                 .productGUID = productGUID, .implType = "TESTROWS", .nodeImplGUID = registryGUID("KV17XV3_DEPTH_IMPL"), .avDeviceImplGUID = registryGUID("V4L2VIDEO_IMPL"),
                 .backwardCompatible = false, .revisionGranularity = 100},
        .depthCapabilities = capabilities,
        .depthFlags = flags,
        .romElements = elements,
        .extrinsics = ExtrinsicParametersInternal{1, 0, 0, 0, 1, 0, 0, 0, 1, 25.0F, 0, 0},
        .confidenceThresholdRange = {0, 65535, 1, 50},
        .sensorNames = sensorNames,
        .imuLedCount = 3,
        .depthIntrinsics = depthIntrinsics,
        .colorIntrinsics = colorIntrinsics,
        .overheatingThresholds = thresholds,
        .configurations = configurations,
        .postCommonSettings = postCommon,
        .stopCommonSettings = stopCommon,
    };
}

inline constexpr DepthRow full = row(fullRevision, 0x5000, 0x20);
inline constexpr DepthRow plain = row(plainRevision, 0x2000, 0x0);

} // namespace Kestravion::Test::TestRows::KV17Xv3Depth
// clang-format on
