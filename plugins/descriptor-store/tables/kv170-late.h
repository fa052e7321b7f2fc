// The KV170 camera (USB 0x6D1A:0x0A25) and its variant VR4410 (0x3C7E:0x4096) in revisions 2015 to 2108 and
// the KV176 (0x6D1A:0x0A27) in revision 2107: colour on interface 0, depth on 1, audio on 3.
#pragma once

#include "plugins/descriptor-store/DescriptorRows.h"
#include "plugins/descriptor-store/tables/common-lists.h"

// clang-format off
namespace Kestravion::Plugin::Tables::KV170Late {

inline constexpr GUID kv170GUID = parseGUID("7fd15529-ca81-4ee6-82eb-e53c2afac8b1");
inline constexpr GUID vr4410GUID = parseGUID("e82a9717-5a0a-44ca-9384-b3c569fa55dd");
inline constexpr GUID kv176GUID = parseGUID("da10b1d3-0f25-4128-b28e-f37fb283825e");
inline constexpr GUID colorNodeGUID = parseGUID("f25b5a8b-5703-4f19-ba30-b90f13120aae");
inline constexpr GUID depthNodeGUID = parseGUID("ed25e8ce-9c17-4353-9d7f-5f175ee9bf42");
inline constexpr GUID audioNodeGUID = parseGUID("130b9a8f-a0d4-4a6d-89bb-745d238e5266");
inline constexpr GUID videoBackEndGUID = parseGUID("be2102e3-7f31-4d84-bab4-1290e507120c");
inline constexpr GUID audioBackEndGUID = parseGUID("2f960193-8da7-44ef-b207-8de5e6748a5b");

// The colour body. The power-line frequency of the controls travels with them; the configuration's is the
// one written to the camera.
inline constexpr CameraControls defaultCameraControls{
    .brightness = 0, .contrast = 16, .saturation = 10, .hue = 0, .gamma = 150, .powerLineFrequency = 2, .whiteBalance = 6500,
    .sharpness = 10, .exposure = 512, .exposureAuto = 2, .whiteBalanceAuto = true, .exposureAutoPriority = false, .gain = 0};

inline constexpr ColorConfigurationRow defaultColorConfiguration{FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_YUY2};

// The audio bodies: body A lists Common::fourAudioConfigurations, body B Common::twelveAudioConfigurations.
inline constexpr AudioConfigurationRow defaultAudioConfiguration{2, 16, 44100};

// Depth body A (revisions 2015 to 2022) and body B (2100 to 2108, and the KV176): ids 0 phase calibration,
// 2 image registration, 3 production id, 4 serial number, 5 accelerometer calibration, 6 temperature
// calibration, 7 temperature compensation (size 0: body A's cameras keep none), 8 and 9 the two copies of
// the overheating counters, 12 the PRV number.
inline constexpr ROMElementRow romElementsA[] = {
    {7, {0, 0}}, {6, {0xF0A0, 16}}, {5, {0xF700, 12}}, {4, {0xEF4C, 255}}, {3, {0xF600, 255}}, {2, {0xF100, 160}}, {0, {0xF000, 8}},
};

inline constexpr ROMElementRow romElementsB[] = {
    {12, {0xF800, 2}}, {9, {0xFA10, 16}}, {8, {0xFA00, 16}}, {7, {0xF900, 255}}, {6, {0xF0A0, 16}}, {5, {0xF700, 12}}, {4, {0xEF4C, 255}},
    {3, {0xF600, 255}}, {2, {0xF100, 160}}, {0, {0xF000, 8}},
};

inline constexpr SensorNameRow sensorNamesA[] = {
    {13, "Temperature Sensor D"}, {12, "Temperature Sensor C"}, {11, "Temperature Sensor B"}, {10, "Temperature Sensor A"},
};

inline constexpr SensorNameRow sensorNamesB[] = {
    {12, "Temperature Sensor C"}, {11, "Temperature Sensor B"}, {10, "Temperature Sensor A"},
};

// The translation in millimetres.
inline constexpr ExtrinsicParametersInternal extrinsics{0.9994F, -0.00104556F, -0.0346171F,
                                                        0.00147481F, 0.999922F, 0.0123769F,
                                                        0.0346015F, -0.0124205F, 0.999324F,
                                                        24.4921F, 0.507992F, -0.862588F};

inline constexpr CameraIntrinsics depthIntrinsics[] = {
    {FRAME_FORMAT_QVGA, {320, 240, 224.502F, 230.494F, 160.0F, 120.0F, -0.170103F, 0.144064F, -0.0476994F, 0.0F, 0.0F}},
};

inline constexpr CameraIntrinsics colorIntrinsics[] = {
    {FRAME_FORMAT_WXGA_H, {1280, 720, 963.394F, 986.95F, 640.0F, 360.0F, 0.0268254F, -0.218165F, 0.250179F, 0.0F, 0.0F}},
    {FRAME_FORMAT_VGA, {640, 480, 583.079F, 596.203F, 320.0F, 240.0F, 0.0225752F, -0.162668F, 0.186138F, 0.0F, 0.0F}},
    {FRAME_FORMAT_QVGA, {320, 240, 295.426F, 302.333F, 160.0F, 120.0F, 0.055852F, -0.358273F, 0.495973F, 0.0F, 0.0F}},
    {FRAME_FORMAT_QQVGA, {160, 120, 148.298F, 168.167F, 80.0F, 60.0F, -0.009089F, -0.096683F, 0.0F, 0.0F, 0.0F}},
    {FRAME_FORMAT_XGA, {1024, 768, 941.263F, 963.648F, 512.0F, 384.0F, 0.020357F, -0.139283F, 0.147668F, 0.0F, 0.0F}},
    {FRAME_FORMAT_SVGA, {800, 600, 737.57F, 755.361F, 400.0F, 300.0F, 0.033756F, -0.229915F, 0.286655F, 0.0F, 0.0F}},
    {FRAME_FORMAT_NHD, {640, 360, 485.937F, 497.384F, 320.0F, 180.0F, 0.021184F, -0.14972F, 0.15292F, 0.0F, 0.0F}},
};

// Body B only: sensor C ("Temperature Sensor C") cools down at 52, overheats at 55 and shuts down at 65 degrees.
inline constexpr OverheatingThreshold overheatingThresholds[] = {{12, 52.0F, 55.0F, 65.0F}};

// Body A drives the FPGA reset through the USB bridge (registers 0x182847 to 0x182863, then prefix 6);
// entries 17 and 36 clear bits of register 27 that are already clear, and register 70 is the ADC address of
// entry 34 and the register of entry 39. Register 28 = 5 is the DVP frame mode, 68 = 30 the accelerometer
// divisor.
inline constexpr CommandRow preCommonSettingsA[] = {
    uvc(0, 0x182849, 0xF9),
    uvc(0, 0x182847, 0),
    uvc(0, 0x182847, 4),
    uvc(0, 0x182863, 11),
    uvc(6, 0, 0),
    uvc(0, 0x182847, 6),
    uvc(5, 26, 0xFFFF),
    uvc(5, 27, 0xFFFF),
    uvc(1, 19, 4),
    uvc(1, 1003, 76800),
    uvc(1, 22, 0),
    uvc(1, 23, 239),
    uvc(1, 24, 0),
    uvc(1, 25, 319),
    uvc(4, 26, 0x0400),
    uvc(4, 27, 0x0100),
    uvc(5, 27, 0x0200),
    uvc(4, 27, 0x0400),
    uvc(4, 27, 0x0800),
    uvc(1, 28, 5),
    uvc(1, 32, 1200),
    uvc(1, 39, 262),
    uvc(1, 40, 333),
    uvc(1, 41, 250),
    uvc(1, 42, 333),
    uvc(1, 1004, 0),
    uvc(1, 50, 0),
    uvc(1, 60, 60),
    uvc(1, 61, 999),
    uvc(1, 62, 15),
    uvc(1, 63, 15),
    uvc(1, 64, 1000),
    uvc(1, 67, 265),
    uvc(3, 70, 0x8209),
    uvc(1, 68, 30),
    uvc(5, 27, 0x2000),
    uvc(4, 27, 0x4000),
    uvc(1, 69, 257),
    uvc(1, 70, 2),
    uvc(1, 71, 48),
    uvc(1, 47, 96),
};

// Body B synchronises with the FPGA (prefix 7) in place of body A's first six entries, drops its entry 17
// and writes 41 = 240 and 60 = 47.
inline constexpr CommandRow preCommonSettingsB[] = {
    uvc(7, 0, 0),
    uvc(5, 26, 0xFFFF),
    uvc(5, 27, 0xFFFF),
    uvc(1, 19, 4),
    uvc(1, 1003, 0x12C00),
    uvc(1, 22, 0),
    uvc(1, 23, 239),
    uvc(1, 24, 0),
    uvc(1, 25, 319),
    uvc(4, 26, 0x400),
    uvc(4, 27, 0x100),
    uvc(4, 27, 0x400),
    uvc(4, 27, 0x800),
    uvc(1, 28, 5),
    uvc(1, 32, 1200),
    uvc(1, 39, 262),
    uvc(1, 40, 333),
    uvc(1, 41, 240),
    uvc(1, 42, 333),
    uvc(1, 1004, 0),
    uvc(1, 50, 0),
    uvc(1, 60, 47),
    uvc(1, 61, 999),
    uvc(1, 62, 15),
    uvc(1, 63, 15),
    uvc(1, 64, 1000),
    uvc(1, 67, 265),
    uvc(3, 70, 0x8209),
    uvc(1, 68, 30),
    uvc(5, 27, 0x2000),
    uvc(4, 27, 0x4000),
    uvc(1, 69, 257),
    uvc(1, 70, 2),
    uvc(1, 71, 48),
    uvc(1, 47, 96),
};

// The nine commands of a configuration: the modulation frequency (meta 1005), register 2, meta 1000 to 1002,
// registers 17 and 18 (4 at 25 and 30 frames per second, 2 at 50 and 60), bit 0x1000 of register 26 and meta
// 1006 (0x270F0 at 30 and 60, 0x3A980 at 25 and 50). Saturation is set by the depth plug-in, not by a list.
inline constexpr CommandRow commands30[] = {uvc(1, 1005, 0x0C0C), uvc(1, 2, 0), uvc(1, 1000, 0xEA60), uvc(1, 1001, 0x4740), uvc(1, 1002, 0), uvc(1, 17, 480), uvc(1, 18, 4), uvc(4, 26, 0x1000), uvc(1, 1006, 0x270F0)};

inline constexpr CommandRow commands25[] = {uvc(1, 1005, 0x0C0C), uvc(1, 2, 0), uvc(1, 1000, 0xEA60), uvc(1, 1001, 0x4740), uvc(1, 1002, 0), uvc(1, 17, 480), uvc(1, 18, 4), uvc(4, 26, 0x1000), uvc(1, 1006, 0x3A980)};

inline constexpr CommandRow commands60[] = {uvc(1, 1005, 0x0C0C), uvc(1, 2, 0), uvc(1, 1000, 0xEA60), uvc(1, 1001, 0x4740), uvc(1, 1002, 0), uvc(1, 17, 480), uvc(1, 18, 2), uvc(4, 26, 0x1000), uvc(1, 1006, 0x270F0)};

inline constexpr CommandRow commands50[] = {uvc(1, 1005, 0x0C0C), uvc(1, 2, 0), uvc(1, 1000, 0xEA60), uvc(1, 1001, 0x4740), uvc(1, 1002, 0), uvc(1, 17, 480), uvc(1, 18, 2), uvc(4, 26, 0x1000), uvc(1, 1006, 0x3A980)};

// Both bodies. Dealiasing and autoswitch off, one frame accumulated, no modulation frequencies, no lens, sensor
// or illumination type and an empty calibration: the rows' defaults. Every profile starts in the first.
inline constexpr DepthConfigurationRow configurations[] = {
    {.name = "DEFF4FR30CM0S1D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = commands30, .isDefault = true},
    {.name = "DEFF4FR25CM0S1D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 25, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = commands25},
    {.name = "DEFF4FR60CM0S1D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 60, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = commands60},
    {.name = "DEFF4FR50CM0S1D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 50, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = commands50},
    {.name = "DEFF4FR30CM0S0D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = false,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = commands30},
    {.name = "DEFF4FR25CM0S0D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 25, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = false,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = commands25},
    {.name = "DEFF4FR60CM0S0D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 60, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = false,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = commands60},
    {.name = "DEFF4FR50CM0S0D0A1", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 50, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = false,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = commands50},
};

inline constexpr CommandRow postCommonSettings[] = {uvc(4, 26, 0x0040)};

inline constexpr CommandRow stopCommonSettings[] = {uvc(5, 26, 0xFFFF), uvc(5, 27, 0xFFFF), uvc(5, 75, 0xFFFF)};

// Revisions 2020, 2015 and 2022 in the order they are called, then 2100 and 2101. Colour flag bits 1 and 2 and
// depth capability 0x10 are read by nobody and kept; revision 2020 lacks the capability. Body A has no
// overheating thresholds.
inline constexpr ColorRow kv170Color2020{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A25, .revision = 2020, .interface = 0, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV170,
             .productGUID = kv170GUID, .implType = "KV170", .nodeImplGUID = colorNodeGUID, .avDeviceImplGUID = videoBackEndGUID, .backwardCompatible = true, .revisionGranularity = 100},
    .colorFlags = 0x6, .cameraControlsFlags = 0x0, .defaultCameraControls = defaultCameraControls,
    .defaultConfigurations = everyProfile(defaultColorConfiguration), .configurations = Common::ninetyColorConfigurations};

inline constexpr DepthRow kv170Depth2020{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A25, .revision = 2020, .interface = 1, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV170,
             .productGUID = kv170GUID, .implType = "KV170", .nodeImplGUID = depthNodeGUID, .avDeviceImplGUID = videoBackEndGUID, .backwardCompatible = true, .revisionGranularity = 100},
    .depthCapabilities = 0x6, .depthFlags = 0x2, .romElements = romElementsA, .extrinsics = extrinsics, .confidenceThresholdRange = {0, 32767, 1, 50},
    .sensorNames = sensorNamesA, .driftCompensation = DriftCompensation{12, 0.0068F}, .imuLedCount = 0, .firmwareFileName = "", .depthIntrinsics = depthIntrinsics,
    .colorIntrinsics = colorIntrinsics, .overheatingThresholds = {}, .processingFactor = 0.0F, .processingPoints = {}, .preCommonSettings = preCommonSettingsA,
    .configurations = configurations, .postCommonSettings = postCommonSettings, .stopCommonSettings = stopCommonSettings};

inline constexpr AudioRow kv170Audio2020{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A25, .revision = 2020, .interface = 3, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV170,
             .productGUID = kv170GUID, .implType = "KV170", .nodeImplGUID = audioNodeGUID, .avDeviceImplGUID = audioBackEndGUID, .backwardCompatible = true, .revisionGranularity = 100},
    .defaultConfigurations = everyProfile(defaultAudioConfiguration), .configurations = Common::fourAudioConfigurations};

// Revisions 2015 and 2022 differ from 2020 in the revision alone, but for the depth capability.
inline constexpr ColorRow kv170Color2015 = withRevision(kv170Color2020, 2015);

inline constexpr DepthRow kv170Depth2015{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A25, .revision = 2015, .interface = 1, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV170,
             .productGUID = kv170GUID, .implType = "KV170", .nodeImplGUID = depthNodeGUID, .avDeviceImplGUID = videoBackEndGUID, .backwardCompatible = true, .revisionGranularity = 100},
    .depthCapabilities = 0x16, .depthFlags = 0x2, .romElements = romElementsA, .extrinsics = extrinsics, .confidenceThresholdRange = {0, 32767, 1, 50},
    .sensorNames = sensorNamesA, .driftCompensation = DriftCompensation{12, 0.0068F}, .imuLedCount = 0, .firmwareFileName = "", .depthIntrinsics = depthIntrinsics,
    .colorIntrinsics = colorIntrinsics, .overheatingThresholds = {}, .processingFactor = 0.0F, .processingPoints = {}, .preCommonSettings = preCommonSettingsA,
    .configurations = configurations, .postCommonSettings = postCommonSettings, .stopCommonSettings = stopCommonSettings};

inline constexpr AudioRow kv170Audio2015 = withRevision(kv170Audio2020, 2015);
inline constexpr ColorRow kv170Color2022 = withRevision(kv170Color2020, 2022);
inline constexpr DepthRow kv170Depth2022 = withRevision(kv170Depth2015, 2022);
inline constexpr AudioRow kv170Audio2022 = withRevision(kv170Audio2020, 2022);

inline constexpr ColorRow vr4410Color2022{
    .node = {.vendorId = 0x3C7E, .productId = 0x4096, .revision = 2022, .interface = 0, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_VR4410,
             .productGUID = vr4410GUID, .implType = "VR4410", .nodeImplGUID = colorNodeGUID, .avDeviceImplGUID = videoBackEndGUID, .backwardCompatible = true, .revisionGranularity = 100},
    .colorFlags = 0x6, .cameraControlsFlags = 0x0, .defaultCameraControls = defaultCameraControls,
    .defaultConfigurations = everyProfile(defaultColorConfiguration), .configurations = Common::ninetyColorConfigurations};

inline constexpr DepthRow vr4410Depth2022{
    .node = {.vendorId = 0x3C7E, .productId = 0x4096, .revision = 2022, .interface = 1, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_VR4410,
             .productGUID = vr4410GUID, .implType = "VR4410", .nodeImplGUID = depthNodeGUID, .avDeviceImplGUID = videoBackEndGUID, .backwardCompatible = true, .revisionGranularity = 100},
    .depthCapabilities = 0x16, .depthFlags = 0x2, .romElements = romElementsA, .extrinsics = extrinsics, .confidenceThresholdRange = {0, 32767, 1, 50},
    .sensorNames = sensorNamesA, .driftCompensation = DriftCompensation{12, 0.0068F}, .imuLedCount = 0, .firmwareFileName = "", .depthIntrinsics = depthIntrinsics,
    .colorIntrinsics = colorIntrinsics, .overheatingThresholds = {}, .processingFactor = 0.0F, .processingPoints = {}, .preCommonSettings = preCommonSettingsA,
    .configurations = configurations, .postCommonSettings = postCommonSettings, .stopCommonSettings = stopCommonSettings};

inline constexpr AudioRow vr4410Audio2022{
    .node = {.vendorId = 0x3C7E, .productId = 0x4096, .revision = 2022, .interface = 3, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_VR4410,
             .productGUID = vr4410GUID, .implType = "VR4410", .nodeImplGUID = audioNodeGUID, .avDeviceImplGUID = audioBackEndGUID, .backwardCompatible = true, .revisionGranularity = 100},
    .defaultConfigurations = everyProfile(defaultAudioConfiguration), .configurations = Common::fourAudioConfigurations};

// From revision 2100 on the colour node offers every control but exposure, its auto mode and gain.
inline constexpr ColorRow kv170Color2100{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A25, .revision = 2100, .interface = 0, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV170,
             .productGUID = kv170GUID, .implType = "KV170", .nodeImplGUID = colorNodeGUID, .avDeviceImplGUID = videoBackEndGUID, .backwardCompatible = true, .revisionGranularity = 100},
    .colorFlags = 0x4, .cameraControlsFlags = 0xCFF, .defaultCameraControls = defaultCameraControls,
    .defaultConfigurations = everyProfile(defaultColorConfiguration), .configurations = Common::ninetyColorConfigurations};

inline constexpr DepthRow kv170Depth2100{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A25, .revision = 2100, .interface = 1, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV170,
             .productGUID = kv170GUID, .implType = "KV170", .nodeImplGUID = depthNodeGUID, .avDeviceImplGUID = videoBackEndGUID, .backwardCompatible = true, .revisionGranularity = 100},
    .depthCapabilities = 0x16, .depthFlags = 0x18A, .romElements = romElementsB, .extrinsics = extrinsics, .confidenceThresholdRange = {0, 32767, 1, 50},
    .sensorNames = sensorNamesB, .driftCompensation = DriftCompensation{12, 0.0068F}, .imuLedCount = 0, .firmwareFileName = "", .depthIntrinsics = depthIntrinsics,
    .colorIntrinsics = colorIntrinsics, .overheatingThresholds = overheatingThresholds, .processingFactor = 0.0F, .processingPoints = {}, .preCommonSettings = preCommonSettingsB,
    .configurations = configurations, .postCommonSettings = postCommonSettings, .stopCommonSettings = stopCommonSettings};

inline constexpr AudioRow kv170Audio2100{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A25, .revision = 2100, .interface = 3, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV170,
             .productGUID = kv170GUID, .implType = "KV170", .nodeImplGUID = audioNodeGUID, .avDeviceImplGUID = audioBackEndGUID, .backwardCompatible = true, .revisionGranularity = 100},
    .defaultConfigurations = everyProfile(defaultAudioConfiguration), .configurations = Common::twelveAudioConfigurations};

inline constexpr ColorRow vr4410Color2100{
    .node = {.vendorId = 0x3C7E, .productId = 0x4096, .revision = 2100, .interface = 0, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_VR4410,
             .productGUID = vr4410GUID, .implType = "VR4410", .nodeImplGUID = colorNodeGUID, .avDeviceImplGUID = videoBackEndGUID, .backwardCompatible = true, .revisionGranularity = 100},
    .colorFlags = 0x4, .cameraControlsFlags = 0xCFF, .defaultCameraControls = defaultCameraControls,
    .defaultConfigurations = everyProfile(defaultColorConfiguration), .configurations = Common::ninetyColorConfigurations};

inline constexpr DepthRow vr4410Depth2100{
    .node = {.vendorId = 0x3C7E, .productId = 0x4096, .revision = 2100, .interface = 1, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_VR4410,
             .productGUID = vr4410GUID, .implType = "VR4410", .nodeImplGUID = depthNodeGUID, .avDeviceImplGUID = videoBackEndGUID, .backwardCompatible = true, .revisionGranularity = 100},
    .depthCapabilities = 0x16, .depthFlags = 0x18A, .romElements = romElementsB, .extrinsics = extrinsics, .confidenceThresholdRange = {0, 32767, 1, 50},
    .sensorNames = sensorNamesB, .driftCompensation = DriftCompensation{12, 0.0068F}, .imuLedCount = 0, .firmwareFileName = "", .depthIntrinsics = depthIntrinsics,
    .colorIntrinsics = colorIntrinsics, .overheatingThresholds = overheatingThresholds, .processingFactor = 0.0F, .processingPoints = {}, .preCommonSettings = preCommonSettingsB,
    .configurations = configurations, .postCommonSettings = postCommonSettings, .stopCommonSettings = stopCommonSettings};

inline constexpr AudioRow vr4410Audio2100{
    .node = {.vendorId = 0x3C7E, .productId = 0x4096, .revision = 2100, .interface = 3, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_VR4410,
             .productGUID = vr4410GUID, .implType = "VR4410", .nodeImplGUID = audioNodeGUID, .avDeviceImplGUID = audioBackEndGUID, .backwardCompatible = true, .revisionGranularity = 100},
    .defaultConfigurations = everyProfile(defaultAudioConfiguration), .configurations = Common::twelveAudioConfigurations};

// Revision 2101 is revision 2100 under its own number.
inline constexpr ColorRow kv170Color2101 = withRevision(kv170Color2100, 2101);
inline constexpr DepthRow kv170Depth2101 = withRevision(kv170Depth2100, 2101);
inline constexpr AudioRow kv170Audio2101 = withRevision(kv170Audio2100, 2101);
inline constexpr ColorRow vr4410Color2101 = withRevision(vr4410Color2100, 2101);
inline constexpr DepthRow vr4410Depth2101 = withRevision(vr4410Depth2100, 2101);
inline constexpr AudioRow vr4410Audio2101 = withRevision(vr4410Audio2100, 2101);

// Revision 2108 and the KV176 revision 2107: body B. The KV170 and VR4410 colour nodes also offer exposure and
// its auto mode, the KV176 does not.
inline constexpr ColorRow kv170Color2108{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A25, .revision = 2108, .interface = 0, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_KV170,
             .productGUID = kv170GUID, .implType = "KV170", .nodeImplGUID = colorNodeGUID, .avDeviceImplGUID = videoBackEndGUID, .backwardCompatible = true, .revisionGranularity = 100},
    .colorFlags = 0x4, .cameraControlsFlags = 0xFFF, .defaultCameraControls = defaultCameraControls,
    .defaultConfigurations = everyProfile(defaultColorConfiguration), .configurations = Common::ninetyColorConfigurations};

inline constexpr DepthRow kv170Depth2108 = withRevision(kv170Depth2100, 2108);
inline constexpr AudioRow kv170Audio2108 = withRevision(kv170Audio2100, 2108);

inline constexpr ColorRow vr4410Color2108{
    .node = {.vendorId = 0x3C7E, .productId = 0x4096, .revision = 2108, .interface = 0, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_VR4410,
             .productGUID = vr4410GUID, .implType = "VR4410", .nodeImplGUID = colorNodeGUID, .avDeviceImplGUID = videoBackEndGUID, .backwardCompatible = true, .revisionGranularity = 100},
    .colorFlags = 0x4, .cameraControlsFlags = 0xFFF, .defaultCameraControls = defaultCameraControls,
    .defaultConfigurations = everyProfile(defaultColorConfiguration), .configurations = Common::ninetyColorConfigurations};

inline constexpr DepthRow vr4410Depth2108 = withRevision(vr4410Depth2100, 2108);
inline constexpr AudioRow vr4410Audio2108 = withRevision(vr4410Audio2100, 2108);

inline constexpr ColorRow kv176Color2107{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A27, .revision = 2107, .interface = 0, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_IMP_KV176,
             .productGUID = kv176GUID, .implType = "IMP_KV176", .nodeImplGUID = colorNodeGUID, .avDeviceImplGUID = videoBackEndGUID, .backwardCompatible = true, .revisionGranularity = 100},
    .colorFlags = 0x4, .cameraControlsFlags = 0xCFF, .defaultCameraControls = defaultCameraControls,
    .defaultConfigurations = everyProfile(defaultColorConfiguration), .configurations = Common::ninetyColorConfigurations};

inline constexpr DepthRow kv176Depth2107{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A27, .revision = 2107, .interface = 1, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_IMP_KV176,
             .productGUID = kv176GUID, .implType = "IMP_KV176", .nodeImplGUID = depthNodeGUID, .avDeviceImplGUID = videoBackEndGUID, .backwardCompatible = true, .revisionGranularity = 100},
    .depthCapabilities = 0x16, .depthFlags = 0x18A, .romElements = romElementsB, .extrinsics = extrinsics, .confidenceThresholdRange = {0, 32767, 1, 50},
    .sensorNames = sensorNamesB, .driftCompensation = DriftCompensation{12, 0.0068F}, .imuLedCount = 0, .firmwareFileName = "", .depthIntrinsics = depthIntrinsics,
    .colorIntrinsics = colorIntrinsics, .overheatingThresholds = overheatingThresholds, .processingFactor = 0.0F, .processingPoints = {}, .preCommonSettings = preCommonSettingsB,
    .configurations = configurations, .postCommonSettings = postCommonSettings, .stopCommonSettings = stopCommonSettings};

inline constexpr AudioRow kv176Audio2107{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A27, .revision = 2107, .interface = 3, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_IMP_KV176,
             .productGUID = kv176GUID, .implType = "IMP_KV176", .nodeImplGUID = audioNodeGUID, .avDeviceImplGUID = audioBackEndGUID, .backwardCompatible = true, .revisionGranularity = 100},
    .defaultConfigurations = everyProfile(defaultAudioConfiguration), .configurations = Common::twelveAudioConfigurations};

} // namespace Kestravion::Plugin::Tables::KV170Late
// clang-format on
