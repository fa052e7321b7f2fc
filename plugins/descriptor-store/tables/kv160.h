// The KV160 camera (USB 0x6D1A:0x0A20, revisions 2000 to 2200): colour, depth and audio functions.
#pragma once

#include "plugins/descriptor-store/DescriptorRows.h"
#include "plugins/descriptor-store/tables/common-lists.h"

#include <cstdint>
#include <iterator>

// clang-format off
namespace Kestravion::Plugin::Tables::KV160 {

inline constexpr GUID productGUID = parseGUID("22e9970e-c470-4a5f-84b9-dc019fdd8eea");
inline constexpr GUID colorNodeGUID = parseGUID("f25b5a8b-5703-4f19-ba30-b90f13120aae");
inline constexpr GUID uvcAudioNodeGUID = parseGUID("1dccf3da-d795-42e7-8f9d-c5a36251ca8d");
inline constexpr GUID kv170v2AudioNodeGUID = parseGUID("130b9a8f-a0d4-4a6d-89bb-745d238e5266");
inline constexpr GUID kv160DepthNodeGUID = parseGUID("32cb39bf-af4c-48e2-8835-45ef83cc70a1");
inline constexpr GUID kv170v2DepthNodeGUID = parseGUID("ed25e8ce-9c17-4353-9d7f-5f175ee9bf42");
inline constexpr GUID videoBackEndGUID = parseGUID("be2102e3-7f31-4d84-bab4-1290e507120c");
inline constexpr GUID audioBackEndGUID = parseGUID("2f960193-8da7-44ef-b207-8de5e6748a5b");

// The colour function: the same in all four revisions but for the two flag words.
inline constexpr CameraControls defaultCameraControls{
    .brightness = 0, .contrast = 16, .saturation = 10, .hue = 0, .gamma = 150, .powerLineFrequency = 2, .whiteBalance = 6500,
    .sharpness = 10, .exposure = 512, .exposureAuto = 2, .whiteBalanceAuto = true, .exposureAutoPriority = false, .gain = 0};

inline constexpr ColorRow color2000{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A20, .revision = 2000, .interface = 0, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV160,
             .productGUID = productGUID, .implType = "KV160", .nodeImplGUID = colorNodeGUID, .avDeviceImplGUID = videoBackEndGUID,
             .backwardCompatible = true, .revisionGranularity = 100},
    .colorFlags = 0x6,
    .cameraControlsFlags = 0x0,
    .defaultCameraControls = defaultCameraControls,
    .defaultConfigurations = everyProfile(ColorConfigurationRow{FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_YUY2}),
    .configurations = Common::ninetyColorConfigurations,
};

inline constexpr ColorRow color2006{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A20, .revision = 2006, .interface = 0, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV160,
             .productGUID = productGUID, .implType = "KV160", .nodeImplGUID = colorNodeGUID, .avDeviceImplGUID = videoBackEndGUID,
             .backwardCompatible = true, .revisionGranularity = 100},
    .colorFlags = 0x6,
    .cameraControlsFlags = 0x0,
    .defaultCameraControls = defaultCameraControls,
    .defaultConfigurations = everyProfile(ColorConfigurationRow{FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_YUY2}),
    .configurations = Common::ninetyColorConfigurations,
};

inline constexpr ColorRow color2100{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A20, .revision = 2100, .interface = 0, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV160,
             .productGUID = productGUID, .implType = "KV160", .nodeImplGUID = colorNodeGUID, .avDeviceImplGUID = videoBackEndGUID,
             .backwardCompatible = true, .revisionGranularity = 100},
    .colorFlags = 0x4,
    .cameraControlsFlags = 0xCFF,
    .defaultCameraControls = defaultCameraControls,
    .defaultConfigurations = everyProfile(ColorConfigurationRow{FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_YUY2}),
    .configurations = Common::ninetyColorConfigurations,
};

inline constexpr ColorRow color2200{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A20, .revision = 2200, .interface = 0, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV160,
             .productGUID = productGUID, .implType = "KV160", .nodeImplGUID = colorNodeGUID, .avDeviceImplGUID = videoBackEndGUID,
             .backwardCompatible = true, .revisionGranularity = 100},
    .colorFlags = 0x4,
    .cameraControlsFlags = 0xCFF,
    .defaultCameraControls = defaultCameraControls,
    .defaultConfigurations = everyProfile(ColorConfigurationRow{FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_YUY2}),
    .configurations = Common::ninetyColorConfigurations,
};

inline constexpr AudioRow audio2000{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A20, .revision = 2000, .interface = 3, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV160,
             .productGUID = productGUID, .implType = "KV160", .nodeImplGUID = uvcAudioNodeGUID, .avDeviceImplGUID = audioBackEndGUID,
             .backwardCompatible = true, .revisionGranularity = 100},
    .defaultConfigurations = everyProfile(AudioConfigurationRow{2, 16, 44100}),
    .configurations = Common::fourAudioConfigurations,
};

inline constexpr AudioRow audio2006{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A20, .revision = 2006, .interface = 3, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV160,
             .productGUID = productGUID, .implType = "KV160", .nodeImplGUID = uvcAudioNodeGUID, .avDeviceImplGUID = audioBackEndGUID,
             .backwardCompatible = true, .revisionGranularity = 100},
    .defaultConfigurations = everyProfile(AudioConfigurationRow{2, 16, 44100}),
    .configurations = Common::fourAudioConfigurations,
};

inline constexpr AudioRow audio2100{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A20, .revision = 2100, .interface = 3, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV160,
             .productGUID = productGUID, .implType = "KV160", .nodeImplGUID = kv170v2AudioNodeGUID, .avDeviceImplGUID = audioBackEndGUID,
             .backwardCompatible = true, .revisionGranularity = 100},
    .defaultConfigurations = everyProfile(AudioConfigurationRow{2, 16, 44100}),
    .configurations = Common::twelveAudioConfigurations,
};

inline constexpr AudioRow audio2200{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A20, .revision = 2200, .interface = 3, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV160,
             .productGUID = productGUID, .implType = "KV160", .nodeImplGUID = kv170v2AudioNodeGUID, .avDeviceImplGUID = audioBackEndGUID,
             .backwardCompatible = true, .revisionGranularity = 100},
    .defaultConfigurations = everyProfile(AudioConfigurationRow{2, 16, 44100}),
    .configurations = Common::twelveAudioConfigurations,
};

// The depth function. Revisions 2000 and 2006 are served by the KV160 depth plug-in, 2100 and 2200 by the KV170v2
// one; the four share the sensor names, the extrinsics and the colour intrinsics.
inline constexpr SensorNameRow sensorNames[] = {
    {13, "Temperature Sensor D"},
    {12, "Temperature Sensor C"},
    {11, "Temperature Sensor B"},
    {10, "Temperature Sensor A"},
};

inline constexpr ExtrinsicParametersInternal extrinsics{0.998871F, -0.000328F, 0.0475F,
                                                      -0.000535F, 0.99835F, 0.01815F,
                                                      -0.047499F, -0.018155F, 0.998706F,
                                                      -30.0293F, 1.043F, -14.5504F};

// The XGA and SVGA entries carry the size and parameters of the QCIF and QQVGA ones.
inline constexpr CameraIntrinsics colorIntrinsics[] = {
    {FRAME_FORMAT_WXGA_H, {1280, 720, 789.442F, 808.756F, 640.0F, 360.0F, -0.409039F, 0.277673F, -0.128242F, 0.0F, 0.0F}},
    {FRAME_FORMAT_VGA, {640, 480, 473.598F, 483.013F, 320.0F, 240.0F, -0.409722F, 0.200647F, -0.0530233F, 0.0F, 0.0F}},
    {FRAME_FORMAT_CIF, {352, 288, 316.795F, 323.182F, 176.0F, 144.0F, -0.431296F, 0.240908F, -0.0745047F, 0.0F, 0.0F}},
    {FRAME_FORMAT_QVGA, {320, 240, 290.28F, 296.887F, 160.0F, 120.0F, -0.375338F, 0.0711504F, 0.101335F, 0.0F, 0.0F}},
    {FRAME_FORMAT_QCIF, {176, 144, 157.179F, 160.168F, 88.0F, 72.0F, -0.415168F, 0.158978F, 0.0F, 0.0F, 0.0F}},
    {FRAME_FORMAT_QQVGA, {160, 120, 143.898F, 146.878F, 80.0F, 60.0F, -0.407523F, 0.179593F, 0.0F, 0.0F, 0.0F}},
    {FRAME_FORMAT_XGA, {176, 144, 157.179F, 160.168F, 88.0F, 72.0F, -0.415168F, 0.158978F, 0.0F, 0.0F, 0.0F}},
    {FRAME_FORMAT_SVGA, {160, 120, 143.898F, 146.878F, 80.0F, 60.0F, -0.407523F, 0.179593F, 0.0F, 0.0F, 0.0F}},
};

// Revisions 2000, 2006 and 2200.
inline constexpr CameraIntrinsics depthIntrinsics[] = {
    {FRAME_FORMAT_QVGA, {320, 240, 232.637F, 258.448F, 160.0F, 120.0F, -0.175591F, 0.168395F, -0.028191F, 0.0F, 0.0F}},
};

// Revisions 2000 and 2006 (the KV160 depth plug-in). The ROM elements, entered in the order 6, 5, 4, 3, 2, 0;
// element 2 is defined though the plug-in reads that address directly.
inline constexpr ROMElementRow romElements2000[] = {
    {6, {0xF0A0, 12}},
    {5, {0xF700, 12}},
    {4, {0xEF4C, 255}},
    {3, {0xF600, 255}},
    {2, {0xF100, 160}},
    {0, {0xF000, 16}},
};

// The pre-common lists: blocks of USB back-end writes around the FPGA reset, strobes and TOF controller registers;
// the two revisions differ only in the value of register 68 (the accelerometer scale).
inline constexpr CommandRow preCommonSettings2000[] = {
    uvc(0, 1583177, 0xF9), uvc(0, 1583175, 0x0), uvc(0, 1583175, 0x4), uvc(0, 1583203, 0xB),
    uvc(6, 0, 0x0),
    uvc(0, 1583175, 0x6),
    uvc(5, 26, 0xFFFF), uvc(5, 27, 0xFFFF),
    uvc(1, 19, 0x4), uvc(1, 1003, 0x12C00), uvc(1, 22, 0x0), uvc(1, 23, 0xEF), uvc(1, 24, 0x0), uvc(1, 25, 0x13F),
    uvc(4, 26, 0x400), uvc(4, 26, 0x1000), uvc(4, 27, 0x400), uvc(4, 27, 0x800),
    uvc(1, 28, 0x5), uvc(1, 32, 0x4B0), uvc(1, 39, 0x106), uvc(1, 40, 0x14D), uvc(1, 41, 0xC8), uvc(1, 42, 0x14D), uvc(1, 1004, 0x0),
    uvc(1, 50, 0x0), uvc(1, 60, 0x3C), uvc(1, 61, 0x3E7), uvc(1, 62, 0xF), uvc(1, 63, 0xF), uvc(1, 64, 0x3E8), uvc(1, 67, 0x109),
    uvc(3, 70, 0x8209),
    uvc(1, 68, 0x1E),
    uvc(5, 27, 0x2000),
    uvc(4, 27, 0x4000),
    uvc(1, 69, 0x101), uvc(1, 70, 0x2), uvc(1, 71, 0x30), uvc(1, 47, 0xF0),
};
inline constexpr CommandRow preCommonSettings2006[] = {
    uvc(0, 1583177, 0xF9), uvc(0, 1583175, 0x0), uvc(0, 1583175, 0x4), uvc(0, 1583203, 0xB),
    uvc(6, 0, 0x0),
    uvc(0, 1583175, 0x6),
    uvc(5, 26, 0xFFFF), uvc(5, 27, 0xFFFF),
    uvc(1, 19, 0x4), uvc(1, 1003, 0x12C00), uvc(1, 22, 0x0), uvc(1, 23, 0xEF), uvc(1, 24, 0x0), uvc(1, 25, 0x13F),
    uvc(4, 26, 0x400), uvc(4, 26, 0x1000), uvc(4, 27, 0x400), uvc(4, 27, 0x800),
    uvc(1, 28, 0x5), uvc(1, 32, 0x4B0), uvc(1, 39, 0x106), uvc(1, 40, 0x14D), uvc(1, 41, 0xC8), uvc(1, 42, 0x14D), uvc(1, 1004, 0x0),
    uvc(1, 50, 0x0), uvc(1, 60, 0x3C), uvc(1, 61, 0x3E7), uvc(1, 62, 0xF), uvc(1, 63, 0xF), uvc(1, 64, 0x3E8), uvc(1, 67, 0x109),
    uvc(3, 70, 0x8209),
    uvc(1, 68, 0x1),
    uvc(5, 27, 0x2000),
    uvc(4, 27, 0x4000),
    uvc(1, 69, 0x101), uvc(1, 70, 0x2), uvc(1, 71, 0x30), uvc(1, 47, 0xF0),
};

// Each configuration's list: 1005 (the modulation setting M), 2, 1000, 1001, 1002, 17, 18, the strobe set 26=0x1000
// in the close-mode ones, 1006, then the strobes 27=0x100 and 27=0x200 (set in long range, reset in close mode).
inline constexpr CommandRow configuration1Commands2000[] = {uvc(1, 1005, 0x1E1E), uvc(1, 2, 0x0), uvc(1, 1000, 0x3A980), uvc(1, 1001, 0x30840), uvc(1, 1002, 0x0), uvc(1, 17, 0x1E0), uvc(1, 18, 0x2), uvc(1, 1006, 0x0), uvc(4, 27, 0x100), uvc(4, 27, 0x200)};
inline constexpr CommandRow configuration2Commands2000[] = {uvc(1, 1005, 0x1E1E), uvc(1, 2, 0x0), uvc(1, 1000, 0x30D40), uvc(1, 1001, 0x26C10), uvc(1, 1002, 0x0), uvc(1, 17, 0x1E0), uvc(1, 18, 0x2), uvc(1, 1006, 0x0), uvc(4, 27, 0x100), uvc(4, 27, 0x200)};
inline constexpr CommandRow configuration3Commands2000[] = {uvc(1, 1005, 0xC0C), uvc(1, 2, 0x0), uvc(1, 1000, 0xEA60), uvc(1, 1001, 0x4740), uvc(1, 1002, 0x0), uvc(1, 17, 0x1E0), uvc(1, 18, 0x4), uvc(4, 26, 0x1000), uvc(1, 1006, 0x270F0), uvc(4, 27, 0x100), uvc(5, 27, 0x200)};
inline constexpr CommandRow configuration4Commands2000[] = {uvc(1, 1005, 0xC0C), uvc(1, 2, 0x0), uvc(1, 1000, 0xEA60), uvc(1, 1001, 0x4740), uvc(1, 1002, 0x0), uvc(1, 17, 0x1E0), uvc(1, 18, 0x4), uvc(4, 26, 0x1000), uvc(1, 1006, 0x3A980), uvc(4, 27, 0x100), uvc(5, 27, 0x200)};
inline constexpr CommandRow configuration5Commands2000[] = {uvc(1, 1005, 0xC0C), uvc(1, 2, 0x0), uvc(1, 1000, 0x131A0), uvc(1, 1001, 0x8E80), uvc(1, 1002, 0x0), uvc(1, 17, 0x1E0), uvc(1, 18, 0x4), uvc(4, 26, 0x1000), uvc(1, 1006, 0x76EC0), uvc(4, 27, 0x100), uvc(5, 27, 0x200)};
inline constexpr CommandRow configuration6Commands2000[] = {uvc(1, 1005, 0xC0C), uvc(1, 2, 0x0), uvc(1, 1000, 0x131A0), uvc(1, 1001, 0x8E80), uvc(1, 1002, 0x0), uvc(1, 17, 0x1E0), uvc(1, 18, 0x4), uvc(4, 26, 0x1000), uvc(1, 1006, 0x9DF80), uvc(4, 27, 0x100), uvc(5, 27, 0x200)};

inline constexpr DepthConfigurationRow configurations2000[] = {
    {.name = "DEFF4FR25CM1S1D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 25, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration1Commands2000,
     .isDefault = true},
    {.name = "DEFF4FR30CM1S1D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration2Commands2000},
    {.name = "DEFF4FR30CM0S1D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration3Commands2000},
    {.name = "DEFF4FR25CM0S1D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 25, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration4Commands2000},
    {.name = "DEFF4FR60CM0S1D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 60, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration5Commands2000},
    {.name = "DEFF4FR50CM0S1D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 50, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration6Commands2000},
};

inline constexpr CommandRow postCommonSettings2000[] = {uvc(4, 26, 0x40)};
inline constexpr CommandRow postCommonSettings2006[] = {uvc(4, 75, 0x100), uvc(4, 26, 0x40)};
inline constexpr CommandRow stopCommonSettings2000[] = {uvc(5, 26, 0xFFFF), uvc(5, 27, 0xFFFF)};

inline constexpr DepthRow depth2000{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A20, .revision = 2000, .interface = 1, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV160,
             .productGUID = productGUID, .implType = "KV160", .nodeImplGUID = kv160DepthNodeGUID, .avDeviceImplGUID = videoBackEndGUID,
             .backwardCompatible = true, .revisionGranularity = 100},
    .depthCapabilities = 0x2,
    .depthFlags = 0x102,
    .romElements = romElements2000,
    .extrinsics = extrinsics,
    .confidenceThresholdRange = {0, 32767, 1, 50},
    .sensorNames = sensorNames,
    .driftCompensation = DriftCompensation{12, 0.0068F},
    .imuLedCount = 0,
    .firmwareFileName = "",
    .depthIntrinsics = depthIntrinsics,
    .colorIntrinsics = colorIntrinsics,
    .overheatingThresholds = {},
    .processingFactor = 0.0F,
    .processingPoints = {},
    .preCommonSettings = preCommonSettings2000,
    .configurations = configurations2000,
    .postCommonSettings = postCommonSettings2000,
    .stopCommonSettings = stopCommonSettings2000,
};

inline constexpr DepthRow depth2006{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A20, .revision = 2006, .interface = 1, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV160,
             .productGUID = productGUID, .implType = "KV160", .nodeImplGUID = kv160DepthNodeGUID, .avDeviceImplGUID = videoBackEndGUID,
             .backwardCompatible = true, .revisionGranularity = 100},
    .depthCapabilities = 0x1,
    .depthFlags = 0x102,
    .romElements = romElements2000,
    .extrinsics = extrinsics,
    .confidenceThresholdRange = {0, 32767, 1, 50},
    .sensorNames = sensorNames,
    .driftCompensation = DriftCompensation{12, 0.0068F},
    .imuLedCount = 0,
    .firmwareFileName = "",
    .depthIntrinsics = depthIntrinsics,
    .colorIntrinsics = colorIntrinsics,
    .overheatingThresholds = {},
    .processingFactor = 0.0F,
    .processingPoints = {},
    .preCommonSettings = preCommonSettings2006,
    .configurations = configurations2000,
    .postCommonSettings = postCommonSettings2006,
    .stopCommonSettings = stopCommonSettings2000,
};

// Revisions 2100 and 2200 (the KV170v2 depth plug-in). The ROM elements, entered in the order 9 to 2, then 0.
inline constexpr ROMElementRow romElements2100[] = {
    {9, {0xFA10, 16}},
    {8, {0xFA00, 16}},
    {7, {0xF900, 255}},
    {6, {0xF0A0, 48}},
    {5, {0xF700, 12}},
    {4, {0xEF4C, 255}},
    {3, {0xF600, 255}},
    {2, {0xF100, 160}},
    {0, {0xF000, 16}},
};

inline constexpr CameraIntrinsics depthIntrinsics2100[] = {
    {FRAME_FORMAT_QVGA, {320, 240, 139.238F, 139.484F, 151.583F, 130.386F, -0.170672F, 0.0162F, 0.0F, 0.0F, 0.0F}},
};

inline constexpr OverheatingThreshold overheatingThresholds2100[] = {{12, 57.0F, 60.0F, 65.0F}};

// The pre-common list of both revisions: the FPGA synchronisation, then strobes and TOF controller registers.
inline constexpr CommandRow preCommonSettings2100[] = {
    uvc(7, 0, 0x0),
    uvc(5, 26, 0xFFFF), uvc(5, 27, 0xFFFF),
    uvc(1, 19, 0x4), uvc(1, 1003, 0x12C00), uvc(1, 22, 0x0), uvc(1, 23, 0xEF), uvc(1, 24, 0x0), uvc(1, 25, 0x13F),
    uvc(4, 26, 0x400), uvc(4, 27, 0x400), uvc(4, 27, 0x800),
    uvc(1, 28, 0x5), uvc(1, 32, 0x4B0), uvc(1, 39, 0x106), uvc(1, 40, 0x14D), uvc(1, 41, 0xF0), uvc(1, 42, 0x14D), uvc(1, 1004, 0x0),
    uvc(1, 50, 0x0), uvc(1, 60, 0x2F), uvc(1, 61, 0x3E7), uvc(1, 62, 0xF), uvc(1, 63, 0xF), uvc(1, 64, 0x3E8), uvc(1, 67, 0x109),
    uvc(3, 70, 0x8209),
    uvc(1, 68, 0x1E),
    uvc(5, 27, 0x2000),
    uvc(4, 27, 0x4000),
    uvc(1, 69, 0x101), uvc(1, 70, 0x2), uvc(1, 71, 0x30), uvc(1, 47, 0x60),
};

// Each configuration's list: 1005 (M), 2, 1000, 1001, 1002, 17, 18, the strobe set 26=0x1000 where marked, 1006, then
// the strobe sets 27=0x100 and 27=0x200.
inline constexpr CommandRow configuration1Commands2100[] = {uvc(1, 1005, 0xC0C), uvc(1, 2, 0x0), uvc(1, 1000, 0xFA00), uvc(1, 1001, 0x56E0), uvc(1, 1002, 0x0), uvc(1, 17, 0x1E0), uvc(1, 18, 0x2), uvc(4, 26, 0x1000), uvc(1, 1006, 0x23280), uvc(4, 27, 0x100), uvc(4, 27, 0x200)};
inline constexpr CommandRow configuration2Commands2100[] = {uvc(1, 1005, 0xC0C), uvc(1, 2, 0x0), uvc(1, 1000, 0xE740), uvc(1, 1001, 0x4420), uvc(1, 1002, 0x0), uvc(1, 17, 0x1E0), uvc(1, 18, 0x2), uvc(1, 1006, 0x27D80), uvc(4, 27, 0x100), uvc(4, 27, 0x200)};
inline constexpr CommandRow configuration3Commands2100[] = {uvc(1, 1005, 0xC0C), uvc(1, 2, 0x0), uvc(1, 1000, 0x11F80), uvc(1, 1001, 0x7C60), uvc(1, 1002, 0x0), uvc(1, 17, 0x1E0), uvc(1, 18, 0x2), uvc(4, 26, 0x1000), uvc(1, 1006, 0x19C80), uvc(4, 27, 0x100), uvc(4, 27, 0x200)};
inline constexpr CommandRow configuration4Commands2100[] = {uvc(1, 1005, 0xC0C), uvc(1, 2, 0x0), uvc(1, 1000, 0x10CC0), uvc(1, 1001, 0x69A0), uvc(1, 1002, 0x0), uvc(1, 17, 0x1E0), uvc(1, 18, 0x2), uvc(4, 26, 0x1000), uvc(1, 1006, 0x1E780), uvc(4, 27, 0x100), uvc(4, 27, 0x200)};
inline constexpr CommandRow configuration5Commands2100[] = {uvc(1, 1005, 0xC0C), uvc(1, 2, 0x0), uvc(1, 1000, 0x14500), uvc(1, 1001, 0xA1E0), uvc(1, 1002, 0x0), uvc(1, 17, 0x1E0), uvc(1, 18, 0x2), uvc(4, 26, 0x1000), uvc(1, 1006, 0x10680), uvc(4, 27, 0x100), uvc(4, 27, 0x200)};
inline constexpr CommandRow configuration6Commands2100[] = {uvc(1, 1005, 0xC0C), uvc(1, 2, 0x0), uvc(1, 1000, 0x13240), uvc(1, 1001, 0x8F20), uvc(1, 1002, 0x0), uvc(1, 17, 0x1E0), uvc(1, 18, 0x2), uvc(4, 26, 0x1000), uvc(1, 1006, 0x15180), uvc(4, 27, 0x100), uvc(4, 27, 0x200)};
inline constexpr CommandRow configuration7Commands2100[] = {uvc(1, 1005, 0xC0C), uvc(1, 2, 0x0), uvc(1, 1000, 0x16A80), uvc(1, 1001, 0xC760), uvc(1, 1002, 0x0), uvc(1, 17, 0x1E0), uvc(1, 18, 0x2), uvc(4, 26, 0x1000), uvc(1, 1006, 0x7080), uvc(4, 27, 0x100), uvc(4, 27, 0x200)};
inline constexpr CommandRow configuration8Commands2100[] = {uvc(1, 1005, 0xC0C), uvc(1, 2, 0x0), uvc(1, 1000, 0x157C0), uvc(1, 1001, 0xB4A0), uvc(1, 1002, 0x0), uvc(1, 17, 0x1E0), uvc(1, 18, 0x2), uvc(4, 26, 0x1000), uvc(1, 1006, 0xBB80), uvc(4, 27, 0x100), uvc(4, 27, 0x200)};

inline constexpr DepthConfigurationRow configurations2100[] = {
    {.name = "DEFF4FR30CM1S1D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration1Commands2100},
    {.name = "DEFF4FR25CM1S1D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 25, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration2Commands2100,
     .isDefault = true},
    {.name = "DEFF4FR60CM1S1D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 60, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration3Commands2100},
    {.name = "DEFF4FR50CM1S1D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 50, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration4Commands2100},
    {.name = "DEFF4FR30CM1S0D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = false,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration5Commands2100},
    {.name = "DEFF4FR25CM1S0D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 25, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = false,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration6Commands2100},
    {.name = "DEFF4FR60CM1S0D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 60, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = false,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration7Commands2100},
    {.name = "DEFF4FR50CM1S0D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 50, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = false,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration8Commands2100},
};

inline constexpr CommandRow postCommonSettings2100[] = {uvc(4, 26, 0x40)};
inline constexpr CommandRow stopCommonSettings2100[] = {uvc(5, 26, 0xFFFF), uvc(5, 27, 0xFFFF)};

inline constexpr DepthRow depth2100{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A20, .revision = 2100, .interface = 1, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV160,
             .productGUID = productGUID, .implType = "KV160", .nodeImplGUID = kv170v2DepthNodeGUID, .avDeviceImplGUID = videoBackEndGUID,
             .backwardCompatible = true, .revisionGranularity = 100},
    .depthCapabilities = 0xA,
    .depthFlags = 0x108,
    .romElements = romElements2100,
    .extrinsics = extrinsics,
    .confidenceThresholdRange = {0, 32767, 1, 50},
    .sensorNames = sensorNames,
    .driftCompensation = DriftCompensation{12, 0.0046F},
    .imuLedCount = 0,
    .firmwareFileName = "",
    .depthIntrinsics = depthIntrinsics2100,
    .colorIntrinsics = colorIntrinsics,
    .overheatingThresholds = overheatingThresholds2100,
    .processingFactor = 0.0F,
    .processingPoints = {},
    .preCommonSettings = preCommonSettings2100,
    .configurations = configurations2100,
    .postCommonSettings = postCommonSettings2100,
    .stopCommonSettings = stopCommonSettings2100,
};

// Revision 2200: the lists of 2100 but for the configurations; configurations 9 to 12 carry the lists of 5 to 8.
inline constexpr CommandRow configuration1Commands2200[] = {uvc(1, 1005, 0x1E1E), uvc(1, 2, 0x0), uvc(1, 1000, 0x3A980), uvc(1, 1001, 0x30840), uvc(1, 1002, 0x0), uvc(1, 17, 0x1E0), uvc(1, 18, 0x2), uvc(4, 26, 0x1000), uvc(1, 1006, 0x0), uvc(4, 27, 0x100), uvc(4, 27, 0x200)};
inline constexpr CommandRow configuration2Commands2200[] = {uvc(1, 1005, 0x1E1E), uvc(1, 2, 0x0), uvc(1, 1000, 0x30D40), uvc(1, 1001, 0x26A20), uvc(1, 1002, 0x0), uvc(1, 17, 0x1E0), uvc(1, 18, 0x2), uvc(1, 1006, 0x0), uvc(4, 27, 0x100), uvc(4, 27, 0x200)};
inline constexpr CommandRow configuration3Commands2200[] = {uvc(1, 1005, 0x1E1E), uvc(1, 2, 0x0), uvc(1, 1000, 0x1D4C0), uvc(1, 1001, 0x131A0), uvc(1, 1002, 0x0), uvc(1, 17, 0x1E0), uvc(1, 18, 0x2), uvc(1, 1006, 0x0), uvc(4, 27, 0x100), uvc(4, 27, 0x200)};
inline constexpr CommandRow configuration4Commands2200[] = {uvc(1, 1005, 0x1414), uvc(1, 2, 0x0), uvc(1, 1000, 0x30D40), uvc(1, 1001, 0x26C00), uvc(1, 1002, 0x0), uvc(1, 17, 0x1E0), uvc(1, 18, 0x4), uvc(1, 1006, 0x0), uvc(4, 27, 0x100), uvc(4, 27, 0x200)};
inline constexpr CommandRow configuration5Commands2200[] = {uvc(1, 1005, 0xC0C), uvc(1, 2, 0x0), uvc(1, 1000, 0xEA60), uvc(1, 1001, 0x4740), uvc(1, 1002, 0x0), uvc(1, 17, 0x1E0), uvc(1, 18, 0x4), uvc(4, 26, 0x1000), uvc(1, 1006, 0x270F0), uvc(4, 27, 0x100), uvc(4, 27, 0x200)};
inline constexpr CommandRow configuration6Commands2200[] = {uvc(1, 1005, 0xC0C), uvc(1, 2, 0x0), uvc(1, 1000, 0xEA60), uvc(1, 1001, 0x4740), uvc(1, 1002, 0x0), uvc(1, 17, 0x1E0), uvc(1, 18, 0x4), uvc(4, 26, 0x1000), uvc(1, 1006, 0x3A980), uvc(4, 27, 0x100), uvc(4, 27, 0x200)};
inline constexpr CommandRow configuration7Commands2200[] = {uvc(1, 1005, 0xC0C), uvc(1, 2, 0x0), uvc(1, 1000, 0xEA60), uvc(1, 1001, 0x4740), uvc(1, 1002, 0x0), uvc(1, 17, 0x1E0), uvc(1, 18, 0x2), uvc(4, 26, 0x1000), uvc(1, 1006, 0x270F0), uvc(4, 27, 0x100), uvc(4, 27, 0x200)};
inline constexpr CommandRow configuration8Commands2200[] = {uvc(1, 1005, 0xC0C), uvc(1, 2, 0x0), uvc(1, 1000, 0xEA60), uvc(1, 1001, 0x4740), uvc(1, 1002, 0x0), uvc(1, 17, 0x1E0), uvc(1, 18, 0x2), uvc(4, 26, 0x1000), uvc(1, 1006, 0x3A980), uvc(4, 27, 0x100), uvc(4, 27, 0x200)};

inline constexpr float configuration4CyclicErrorCoefficients2200[] = {-0.00409423F, 0.00150735F, -0.0313861F, 0.00424216F};

inline constexpr DepthConfigurationRow configurations2200[] = {
    {.name = "DEFF4FR25CM1S1D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 25, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration1Commands2200,
     .isDefault = true},
    {.name = "DEFF4FR30CM1S1D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration2Commands2200},
    {.name = "DEFF4FR50CM1S1D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 50, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration3Commands2200},
    {.name = "DEFF4FR60CM1S1D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 60, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs,
     .cyclicErrorCorrection1 = {ROM::CYCLIC_ERROR_C2S2C4S4, configuration4CyclicErrorCoefficients2200}, .commands = configuration4Commands2200},
    {.name = "DEFF4FR30CM0S1D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration5Commands2200},
    {.name = "DEFF4FR25CM0S1D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 25, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration6Commands2200},
    {.name = "DEFF4FR60CM0S1D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 60, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration7Commands2200},
    {.name = "DEFF4FR50CM0S1D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 50, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration8Commands2200},
    {.name = "DEFF4FR30CM0S0D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = false,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration5Commands2200},
    {.name = "DEFF4FR25CM0S0D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 25, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = false,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration6Commands2200},
    {.name = "DEFF4FR60CM0S0D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 60, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = false,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration7Commands2200},
    {.name = "DEFF4FR50CM0S0D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 50, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = false,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration8Commands2200},
};

inline constexpr DepthRow depth2200{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A20, .revision = 2200, .interface = 1, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV160,
             .productGUID = productGUID, .implType = "KV160", .nodeImplGUID = kv170v2DepthNodeGUID, .avDeviceImplGUID = videoBackEndGUID,
             .backwardCompatible = true, .revisionGranularity = 100},
    .depthCapabilities = 0xA,
    .depthFlags = 0x108,
    .romElements = romElements2100,
    .extrinsics = extrinsics,
    .confidenceThresholdRange = {0, 32767, 1, 50},
    .sensorNames = sensorNames,
    .driftCompensation = DriftCompensation{12, 0.0039F},
    .imuLedCount = 0,
    .firmwareFileName = "",
    .depthIntrinsics = depthIntrinsics,
    .colorIntrinsics = colorIntrinsics,
    .overheatingThresholds = overheatingThresholds2100,
    .processingFactor = 0.0F,
    .processingPoints = {},
    .preCommonSettings = preCommonSettings2100,
    .configurations = configurations2200,
    .postCommonSettings = postCommonSettings2100,
    .stopCommonSettings = stopCommonSettings2100,
};

} // namespace Kestravion::Plugin::Tables::KV160
// clang-format on
