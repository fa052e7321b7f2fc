// The KV290A camera at revision 1500 (USB 0x6D1A:0x0B91, interface 0): its depth function, served by the
// KV290 depth node over the FX2 back end. Its first nine configurations command the camera as in 1005.
#pragma once

#include "plugins/descriptor-store/DescriptorRows.h"
#include "plugins/descriptor-store/tables/kv290a-1005.h"

#include <cstdint>
#include <optional>

// clang-format off
namespace Kestravion::Plugin::Tables::KV290A1500 {

using KV290A1005::firmwareImage;

// The tenth configuration, 0425: the 0420 list with one micro-frame of 600000 pixel counts and the late timing
// 105024 counts later, and strobe bit 0x8 of word 6 cleared in the tail. Rows count from 0.

inline constexpr CommandRow configuration0425Commands[] = {
    uvc(12, 10, 0), uvc(10, 2, 0), uvc(10, 9, 0), uvc(8, 0, 50), uvc(10, 2, 1), uvc(8, 0, 150), uvc(10, 3, 0), uvc(10, 3, 1), // 0-7
    firmwareUpload(firmwareImage), uvc(5, 6, 65535), uvc(5, 7, 65535), uvc(5, 8, 65535), uvc(4, 6, 8192), uvc(11, 15, 1), uvc(1, 0, 4), uvc(1, 1, 4), // 8-15
    uvc(1, 2, 38400), uvc(1, 3, 0), uvc(1, 4, 160), uvc(1, 5, 240), uvc(1, 7, 0), uvc(1, 8, 0), uvc(1, 9, 11264), uvc(1, 10, 1), // 16-23
    uvc(1, 11, 960), uvc(1, 12, 222), uvc(1, 13, 160), uvc(1, 14, 5), uvc(1, 15, 2), uvc(1, 48, 30), uvc(1, 35, 30), uvc(1, 21, 0), // 24-31
    uvc(1, 22, 257), uvc(1, 23, 2), uvc(1, 24, 3), uvc(1, 0, 1), uvc(1, 1, 8), uvc(1, 9, 22528), uvc(1, 10, 2), uvc(1, 11, 960), // 32-39
    uvc(1, 13, 320), uvc(1, 12, 222), uvc(1, 14, 5), uvc(1, 15, 2), uvc(4, 7, 64), uvc(11, 253, 1), uvc(11, 250, 2), uvc(11, 244, 0), // 40-47
    uvc(11, 104, 1), uvc(11, 76, 48), uvc(11, 77, 0), uvc(11, 78, 0), uvc(11, 84, 40), uvc(11, 86, 199), uvc(11, 87, 24), uvc(11, 90, 143), // 48-55
    uvc(11, 85, 40), uvc(11, 89, 199), uvc(11, 88, 24), uvc(11, 91, 143), uvc(11, 268, 121), uvc(11, 269, 121), uvc(11, 93, 0), uvc(11, 92, 0), // 56-63
    uvc(11, 257, 600000), uvc(11, 260, 0), uvc(11, 261, 0), uvc(11, 35, 1), uvc(11, 258, 8), uvc(11, 259, 1), uvc(11, 31, 2), uvc(11, 32, 2), // 64-71
    uvc(11, 33, 2), uvc(11, 34, 4), uvc(11, 21, 18), uvc(11, 23, 20), uvc(11, 20, 49152), uvc(11, 22, 54613), uvc(11, 353, 0), uvc(11, 341, 2), // 72-79
    uvc(11, 344, 2), uvc(11, 347, 2), uvc(11, 349, 2), uvc(11, 342, 0), uvc(11, 343, 0), uvc(11, 345, 1), uvc(11, 346, 1), uvc(11, 348, 1), // 80-87
    uvc(11, 350, 2), uvc(11, 351, 1), uvc(11, 352, 5), uvc(11, 41, 1), uvc(11, 43, 0), uvc(11, 44, 1), uvc(11, 45, 2), uvc(11, 46, 3), // 88-95
    uvc(11, 47, 0), uvc(11, 48, 0), uvc(11, 49, 0), uvc(11, 50, 0), uvc(11, 51, 0), uvc(11, 52, 0), uvc(11, 53, 0), uvc(11, 54, 0), // 96-103
    uvc(11, 55, 0), uvc(11, 56, 1), uvc(11, 57, 2), uvc(11, 58, 3), uvc(11, 300, 9), uvc(11, 326, 9), uvc(11, 339, 9), uvc(11, 430, 9), // 104-111
    uvc(11, 287, 9), uvc(11, 60, 1), uvc(11, 61, 2), uvc(11, 62, 2), uvc(11, 82, 0), uvc(11, 160, 0), uvc(11, 112, 1), uvc(11, 335, 3), // 112-119
    uvc(11, 322, 3), uvc(11, 332, 1), uvc(11, 319, 1), uvc(11, 13, 1), uvc(11, 14, 1), uvc(11, 98, 0), uvc(11, 99, 0), uvc(11, 100, 0), // 120-127
    uvc(11, 101, 0), uvc(11, 13, 0), uvc(11, 14, 0), uvc(11, 276, 3), uvc(11, 279, 723), uvc(11, 289, 240), uvc(11, 292, 456), uvc(11, 315, 24), // 128-135
    uvc(11, 318, 216), uvc(11, 321, 819), uvc(11, 323, 120819), uvc(11, 328, 24), uvc(11, 331, 216), uvc(11, 334, 819), uvc(11, 336, 120819), uvc(11, 270, 121779), // 136-143
    uvc(11, 271, 141260), uvc(11, 419, 121779), uvc(11, 422, 121787), uvc(11, 418, 1), uvc(11, 117, 1), uvc(11, 121, 1), uvc(11, 314, 1), uvc(11, 302, 1), // 144-151
    uvc(11, 305, 141740), uvc(11, 303, 0), uvc(11, 304, 1), uvc(11, 309, 1), uvc(11, 312, 1), uvc(11, 61, 2), uvc(11, 62, 2), uvc(11, 60, 1), // 152-159
    uvc(11, 141, 1), uvc(11, 316, 0), uvc(11, 244, 1), uvc(11, 253, 0), uvc(1, 22, 4112), uvc(1, 24, 3), uvc(5, 6, 128), uvc(4, 7, 32), // 160-167
    uvc(4, 6, 256), uvc(5, 6, 8), uvc(4, 6, 2), uvc(11, 78, 0), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), // 168-175
    uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), // 176-183
    uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), // 184-191
    uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), // 192-199
    uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), // 200-207
    uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), // 208-215
    uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), // 216-223
    uvc(11, 78, 0), uvc(11, 82, 2), uvc(11, 82, 0), uvc(11, 15, 0), uvc(11, 15, 1), uvc(11, 78, 3), uvc(11, 78, 0), uvc(11, 82, 2), // 224-231
    uvc(11, 82, 0), uvc(11, 10, 1), uvc(8, 0, 50), uvc(11, 10, 0), uvc(10, 9, 1), uvc(9, 6, 128), uvc(9, 19, 128), uvc(9, 22, 128), // 232-239
    uvc(9, 35, 128), uvc(9, 38, 128), uvc(9, 51, 128), uvc(9, 54, 128), uvc(9, 34, 126), uvc(9, 7, 3), // 240-245
};

inline constexpr uint16_t calibration0425[] = {0x425};

inline constexpr DepthConfigurationRow configurations[] = {
    {.name = "ID_0B91_0301_FPS60_QVGA_SHORTRANGE", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 60, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_I8CP, .sectionUID = 0x301, .phaseDelayOffset = 0, .frameAccumulationCount = 1, .modulationFrequency1 = 48.0F, .modulationFrequency2 = 0.0F,
     .calibrationUIDs = KV290A1005::calibration0301, .lensType = ROM::LENS_TYPE_L7P_QK420915C, .sensorType = ROM::SENSOR_TYPE_X7310,
     .illuminationType = ROM::ILLUMINATION_TYPE_RUNA_75X51_4W, .commands = KV290A1005::configuration0301Commands},
    {.name = "ID_0B91_0302_FPS30_QVGA_SHORTRANGE", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_I8CP, .sectionUID = 0x302, .phaseDelayOffset = 0, .frameAccumulationCount = 1, .modulationFrequency1 = 48.0F, .modulationFrequency2 = 0.0F,
     .calibrationUIDs = KV290A1005::calibration0302, .lensType = ROM::LENS_TYPE_L7P_QK420915C, .sensorType = ROM::SENSOR_TYPE_X7310,
     .illuminationType = ROM::ILLUMINATION_TYPE_RUNA_75X51_4W, .commands = KV290A1005::configuration0302Commands},
    {.name = "ID_0B91_0303_FPS25_QVGA_SHORTRANGE", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 25, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_I8CP, .sectionUID = 0x303, .phaseDelayOffset = 0, .frameAccumulationCount = 1, .modulationFrequency1 = 48.0F, .modulationFrequency2 = 0.0F,
     .calibrationUIDs = KV290A1005::calibration0303, .lensType = ROM::LENS_TYPE_L7P_QK420915C, .sensorType = ROM::SENSOR_TYPE_X7310,
     .illuminationType = ROM::ILLUMINATION_TYPE_RUNA_75X51_4W, .commands = KV290A1005::configuration0303Commands},
    {.name = "ID_0B91_0304_FPS50_QVGA_SHORTRANGE", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 50, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_I8CP, .sectionUID = 0x304, .phaseDelayOffset = 0, .frameAccumulationCount = 1, .modulationFrequency1 = 48.0F, .modulationFrequency2 = 0.0F,
     .calibrationUIDs = KV290A1005::calibration0304, .lensType = ROM::LENS_TYPE_L7P_QK420915C, .sensorType = ROM::SENSOR_TYPE_X7310,
     .illuminationType = ROM::ILLUMINATION_TYPE_RUNA_75X51_4W, .commands = KV290A1005::configuration0304Commands},
    {.name = "ID_0B91_0420_FPS5_HQVGA_LONGRANGE_DEALIAS_SENSITIVE", .frameFormat = FRAME_FORMAT_HQVGA, .framerate = 5, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_D8IQ, .sectionUID = 0x420, .phaseDelayOffset = 0, .dealiasing = true, .frameAccumulationCount = 2, .modulationFrequency1 = 37.0F, .modulationFrequency2 = 25.0F,
     .calibrationUIDs = KV290A1005::calibration0424, .lensType = ROM::LENS_TYPE_L7P_QK420915C, .sensorType = ROM::SENSOR_TYPE_X7310,
     .illuminationType = ROM::ILLUMINATION_TYPE_RUNA_75X51_4W, .commands = KV290A1005::configuration0420Commands},
    {.name = "ID_0B91_0421_FPS5_HQVGA_LONGRANGE_DEALIAS_ROBUST", .frameFormat = FRAME_FORMAT_HQVGA, .framerate = 5, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_D8IQ, .sectionUID = 0x421, .phaseDelayOffset = 0, .dealiasing = true, .frameAccumulationCount = 6, .modulationFrequency1 = 37.0F, .modulationFrequency2 = 25.0F,
     .calibrationUIDs = KV290A1005::calibration0423, .lensType = ROM::LENS_TYPE_L7P_QK420915C, .sensorType = ROM::SENSOR_TYPE_X7310,
     .illuminationType = ROM::ILLUMINATION_TYPE_RUNA_75X51_4W, .commands = KV290A1005::configuration0421Commands},
    {.name = "ID_0B91_0422_FPS5_HQVGA_LONGRANGE_DEALIAS_AUTO", .frameFormat = FRAME_FORMAT_HQVGA, .framerate = 5, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_D8IQ, .sectionUID = 0x422, .phaseDelayOffset = 0, .dealiasing = true, .autoswitch = true, .frameAccumulationCount = 2, .modulationFrequency1 = 37.0F, .modulationFrequency2 = 25.0F,
     .calibrationUIDs = KV290A1005::calibration0422, .lensType = ROM::LENS_TYPE_L7P_QK420915C, .sensorType = ROM::SENSOR_TYPE_X7310,
     .illuminationType = ROM::ILLUMINATION_TYPE_RUNA_75X51_4W, .commands = KV290A1005::configuration0422Commands},
    {.name = "ID_0B91_0423_FPS30_HQVGA_LONGRANGE_DEALIAS", .frameFormat = FRAME_FORMAT_HQVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_D8IQ, .sectionUID = 0x423, .phaseDelayOffset = 0, .dealiasing = true, .frameAccumulationCount = 1, .modulationFrequency1 = 37.0F, .modulationFrequency2 = 25.0F,
     .calibrationUIDs = KV290A1005::calibration0423, .lensType = ROM::LENS_TYPE_L7P_QK420915C, .sensorType = ROM::SENSOR_TYPE_X7310,
     .illuminationType = ROM::ILLUMINATION_TYPE_RUNA_75X51_4W, .commands = KV290A1005::configuration0421Commands},
    {.name = "ID_0B91_0424_FPS10_HQVGA_LONGRANGE_DEALIAS", .frameFormat = FRAME_FORMAT_HQVGA, .framerate = 10, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_D8IQ, .sectionUID = 0x424, .phaseDelayOffset = 0, .dealiasing = true, .frameAccumulationCount = 1, .modulationFrequency1 = 37.0F, .modulationFrequency2 = 25.0F,
     .calibrationUIDs = KV290A1005::calibration0424, .lensType = ROM::LENS_TYPE_L7P_QK420915C, .sensorType = ROM::SENSOR_TYPE_X7310,
     .illuminationType = ROM::ILLUMINATION_TYPE_RUNA_75X51_4W, .commands = KV290A1005::configuration0420Commands},
    {.name = "ID_0B91_0425_FPS5_HQVGA_LONGRANGE_DEALIAS_XP_SENSITIVE", .frameFormat = FRAME_FORMAT_HQVGA, .framerate = 5, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_D8IQ, .sectionUID = 0x425, .phaseDelayOffset = 0, .dealiasing = true, .frameAccumulationCount = 2, .modulationFrequency1 = 37.0F, .modulationFrequency2 = 25.0F,
     .calibrationUIDs = calibration0425, .lensType = ROM::LENS_TYPE_L7P_QK420915C, .sensorType = ROM::SENSOR_TYPE_X7310,
     .illuminationType = ROM::ILLUMINATION_TYPE_RUNA_75X51_4W, .commands = configuration0425Commands},
};

inline constexpr DepthRow depth1500{
    .node = {.vendorId = 0x6D1A, .productId = 0x0B91, .revision = 1500, .interface = 0, .maxParentLevel = 0, .model = DeviceEnumerationValues::MODEL_KV290A,
             .productGUID = KV290A1005::productGUID, .implType = "KV290A", .nodeImplGUID = KV290A1005::nodeImplGUID, .avDeviceImplGUID = KV290A1005::avDeviceImplGUID,
             .backwardCompatible = false, .revisionGranularity = 100},
    .depthCapabilities = 0x0,
    .depthFlags = 0xB0FC0,
    .romElements = KV290A1005::romElements,
    .extrinsics = ExtrinsicParametersInternal{1.0F, 0.0F, 0.0F,
                                              0.0F, 1.0F, 0.0F,
                                              0.0F, 0.0F, 1.0F,
                                              0.0F, 0.0F, 0.0F},
    .confidenceThresholdRange = {0, 32767, 1, 50},
    .sensorNames = KV290A1005::sensorNames,
    .driftCompensation = std::nullopt,
    .imuLedCount = 0,
    .firmwareFileName = "",
    .depthIntrinsics = KV290A1005::depthIntrinsics,
    .colorIntrinsics = emptyRows,
    .overheatingThresholds = KV290A1005::overheatingThresholds,
    .processingFactor = 0.0F,
    .processingPoints = {},
    .preCommonSettings = {},
    .configurations = configurations,
    .postCommonSettings = KV290A1005::postCommonSettings,
    .stopCommonSettings = KV290A1005::stopCommonSettings,
};

} // namespace Kestravion::Plugin::Tables::KV290A1500
// clang-format on
