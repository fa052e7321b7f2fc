// The KV295 camera at revision 5 (USB 0x6D1A:0x0B95, interface 0): its depth function, served by the KV290
// depth node over the FX2 back end; its configurations carry no commands and name no FPGA image.
#pragma once

#include "plugins/descriptor-store/DescriptorRows.h"
#include "plugins/descriptor-store/tables/kv290b-r5-r6.h"

#include <cstdint>
#include <optional>

// clang-format off
namespace Kestravion::Plugin::Tables::KV295 {

inline constexpr GUID productGUID = parseGUID("cea5083e-5b98-4fdc-b0e1-15acc2a35338");

// Sensor 10 is the laser temperature, 0 the QVGA-D sensor's own.
inline constexpr SensorNameRow sensorNames[] = {
    {10, "Temperature Sensor Laser"},
    {0, "Temperature Sensor QVGAD"},
};

// The HQVGA entry keeps the QVGA focal lengths and distortion, with (112, 80) as its principal point.
inline constexpr CameraIntrinsics depthIntrinsics[] = {
    {FRAME_FORMAT_QQVGA, {160, 120, 112.263F, 112.263F, 80.0F, 60.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F}},
    {FRAME_FORMAT_QVGA, {320, 240, 224.502F, 230.494F, 160.0F, 120.0F, -0.170103F, 0.144064F, -0.0476994F, 0.0F, 0.0F}},
    {FRAME_FORMAT_HQVGA, {240, 160, 224.502F, 230.494F, 112.0F, 80.0F, -0.170103F, 0.144064F, -0.0476994F, 0.0F, 0.0F}},
};

inline constexpr uint16_t calibration0101[] = {0x101};
inline constexpr uint16_t calibration0103[] = {0x103};

// Both are HQVGA, whatever the second name says; neither has commands of its own.
inline constexpr DepthConfigurationRow configurations[] = {
    {.name = "ID_B95_0101_FPS60_HQVGA_SHORTRANGE", .frameFormat = FRAME_FORMAT_HQVGA, .framerate = 60, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_ABAB, .sectionUID = 0x101, .phaseDelayOffset = 0, .frameAccumulationCount = 1, .modulationFrequency1 = 0.0F, .modulationFrequency2 = 0.0F,
     .calibrationUIDs = calibration0101, .lensType = ROM::LENS_TYPE_L7P_QK420915C, .sensorType = ROM::SENSOR_TYPE_X7310,
     .illuminationType = ROM::ILLUMINATION_TYPE_PELI_75X51},
    {.name = "ID_B95_0103_FPS25_QVGA_SHORTRANGE", .frameFormat = FRAME_FORMAT_HQVGA, .framerate = 25, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_ABAB, .sectionUID = 0x103, .phaseDelayOffset = 0, .frameAccumulationCount = 1, .modulationFrequency1 = 0.0F, .modulationFrequency2 = 0.0F,
     .calibrationUIDs = calibration0103, .lensType = ROM::LENS_TYPE_L7P_QK420915C, .sensorType = ROM::SENSOR_TYPE_X7310,
     .illuminationType = ROM::ILLUMINATION_TYPE_PELI_75X51},
};

// The KV290B's stop list without its laser-driver register 34 and line 10 steps, and laser register 7 set to 0.
inline constexpr CommandRow stopCommonSettings[] = {
    uvc(10, 9, 0), uvc(8, 0, 150), uvc(5, 6, 65535), uvc(5, 7, 65535), uvc(5, 8, 65535), uvc(9, 7, 0), // 1-6
    uvc(11, 10, 1), uvc(11, 0, 1), uvc(5, 6, 1), uvc(10, 1, 0), uvc(10, 1, 1), uvc(10, 2, 0), // 7-12
};

inline constexpr DepthRow depth5{
    .node = {.vendorId = 0x6D1A, .productId = 0x0B95, .revision = 5, .interface = 0, .maxParentLevel = 0, .model = DeviceEnumerationValues::MODEL_KV290,
             .productGUID = productGUID, .implType = "KV295", .nodeImplGUID = KV290BR5R6::nodeImplGUID, .avDeviceImplGUID = KV290BR5R6::avDeviceImplGUID,
             .backwardCompatible = false, .revisionGranularity = 100},
    .depthCapabilities = 0x2,
    .depthFlags = 0xB0FC0,
    .romElements = KV290BR5R6::romElements,
    .extrinsics = ExtrinsicParametersInternal{1.0F, 0.0F, 0.0F,
                                              0.0F, 1.0F, 0.0F,
                                              0.0F, 0.0F, 1.0F,
                                              0.0F, 0.0F, 0.0F},
    .confidenceThresholdRange = {0, 65535, 1, 50},
    .sensorNames = sensorNames,
    .driftCompensation = std::nullopt,
    .imuLedCount = 0,
    .firmwareFileName = "",
    .depthIntrinsics = depthIntrinsics,
    .colorIntrinsics = emptyRows,
    .overheatingThresholds = {},
    .processingFactor = 0.0F,
    .processingPoints = {},
    .preCommonSettings = {},
    .configurations = configurations,
    .postCommonSettings = KV290BR5R6::postCommonSettings,
    .stopCommonSettings = stopCommonSettings,
};

} // namespace Kestravion::Plugin::Tables::KV295
// clang-format on
