// The KV150 camera: its depth function (USB 0x6D1A:0x0A11, revisions 709 and 708) and its colour and audio
// functions (0x6D1A:0x8000, revision 1).
#pragma once

#include "plugins/descriptor-store/DescriptorRows.h"
#include "plugins/descriptor-store/tables/common-lists.h"

// clang-format off
namespace Kestravion::Plugin::Tables::KV150 {

inline constexpr GUID productGUID = registryGUID("KV150");

inline constexpr ROMElementRow romElements[] = {
    {4, {0x0210, 0xFF}}, // serial number
    {3, {0x0D70, 0xFF}}, // production id
    {2, {0x0F00, 0xA0}}, // image-registration calibration
    {0, {0x0FFE, 0x02}}, // a two-byte value of the bridge configuration
};

inline constexpr CameraIntrinsics depthIntrinsics[] = {
    {FRAME_FORMAT_QQVGA, {160, 120, 166.53F, 166.146F, 80.0F, 60.0F, -0.434847F, 0.113637F, 0.22369F, 0.0F, 0.0F}},
};

inline constexpr CameraIntrinsics colorIntrinsics[] = {
    {FRAME_FORMAT_VGA, {640, 480, 780.857F, 771.206F, 320.0F, 240.0F, 0.240843F, -1.06988F, 1.98313F, 0.0F, 0.0F}},
};

inline constexpr CommandRow preCommonSettings[] = {
    uvc(5, 13, 14),
    uvc(5, 13, 120),
    uvc(1, 4, 0),
    uvc(1, 17, 0),
    uvc(1, 5, 0),
    uvc(1, 6, 159),
    uvc(1, 7, 0),
    uvc(1, 8, 119),
    uvc(1, 1002, 19200),
    uvc(4, 13, 120),
    uvc(4, 13, 4),
    uvc(4, 13, 20),
    uvc(4, 13, 6),
    uvc(4, 13, 10),
    uvc(4, 13, 2),
    uvc(5, 13, 30),
};

// The seven commands of each configuration: strobe 13 bit 32 set (long range) or reset (close mode), register
// 2, meta commands 1000, 1001, 1003 and 1005 (the modulation frequency), the micro-frame count (39).
inline constexpr CommandRow configuration1Commands[] = {uvc(4, 13, 32), uvc(1, 2, 1), uvc(1, 1000, 37500), uvc(1, 1001, 24193), uvc(1, 1003, 24358), uvc(1, 1005, 18070), uvc(1, 39, 4)};
inline constexpr CommandRow configuration2Commands[] = {uvc(4, 13, 32), uvc(1, 2, 1), uvc(1, 1000, 31250), uvc(1, 1001, 20097), uvc(1, 1003, 20262), uvc(1, 1005, 14998), uvc(1, 39, 4)};
inline constexpr CommandRow configuration3Commands[] = {uvc(4, 13, 32), uvc(1, 2, 1), uvc(1, 1000, 37500), uvc(1, 1001, 24975), uvc(1, 1003, 25140), uvc(1, 1005, 18582), uvc(1, 39, 2)};
inline constexpr CommandRow configuration4Commands[] = {uvc(4, 13, 32), uvc(1, 2, 1), uvc(1, 1000, 31245), uvc(1, 1001, 20197), uvc(1, 1003, 20362), uvc(1, 1005, 14998), uvc(1, 39, 2)};
inline constexpr CommandRow configuration5Commands[] = {uvc(5, 13, 32), uvc(1, 2, 0), uvc(1, 1000, 75000), uvc(1, 1001, 2007), uvc(1, 1003, 2172), uvc(1, 1005, 2860), uvc(1, 39, 4)};
inline constexpr CommandRow configuration6Commands[] = {uvc(5, 13, 32), uvc(1, 2, 0), uvc(1, 1000, 62500), uvc(1, 1001, 2007), uvc(1, 1003, 2172), uvc(1, 1005, 2860), uvc(1, 39, 4)};
inline constexpr CommandRow configuration7Commands[] = {uvc(5, 13, 32), uvc(1, 2, 0), uvc(1, 1000, 37500), uvc(1, 1001, 2200), uvc(1, 1003, 2365), uvc(1, 1005, 2886), uvc(1, 39, 4)};
inline constexpr CommandRow configuration8Commands[] = {uvc(5, 13, 32), uvc(1, 2, 0), uvc(1, 1000, 62490), uvc(1, 1001, 2200), uvc(1, 1003, 2365), uvc(1, 1005, 2886), uvc(1, 39, 2)};

inline constexpr DepthConfigurationRow configurations[] = {
    {.name = "DEFF1FR25CM1S1D0A1", .frameFormat = FRAME_FORMAT_QQVGA, .framerate = 25, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_PIQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration1Commands},
    {.name = "DEFF1FR30CM1S1D0A1", .frameFormat = FRAME_FORMAT_QQVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_PIQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration2Commands},
    {.name = "DEFF1FR50CM1S1D0A1", .frameFormat = FRAME_FORMAT_QQVGA, .framerate = 50, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_PIQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration3Commands},
    {.name = "DEFF1FR60CM1S1D0A1", .frameFormat = FRAME_FORMAT_QQVGA, .framerate = 60, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_PIQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration4Commands},
    {.name = "DEFF1FR25CM0S1D0A1", .frameFormat = FRAME_FORMAT_QQVGA, .framerate = 25, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_PIQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration5Commands},
    {.name = "DEFF1FR30CM0S1D0A1", .frameFormat = FRAME_FORMAT_QQVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_PIQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration6Commands,
     .isDefault = true},
    {.name = "DEFF1FR50CM0S1D0A1", .frameFormat = FRAME_FORMAT_QQVGA, .framerate = 50, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_PIQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration7Commands},
    {.name = "DEFF1FR60CM0S1D0A1", .frameFormat = FRAME_FORMAT_QQVGA, .framerate = 60, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = true,
     .fourCC = Core::FOURCC_PIQ, .sectionUID = 0xFFFF, .phaseDelayOffset = 0, .calibrationUIDs = Common::noSectionCalibrationUIDs, .commands = configuration8Commands},
};

inline constexpr CommandRow postCommonSettings[] = {uvc(1, 41, 0), uvc(1, 41, 1920), uvc(1, 48, 3000), uvc(4, 13, 36), uvc(4, 13, 14)};

inline constexpr CommandRow stopCommonSettings[] = {uvc(5, 13, 14)};

inline constexpr DepthRow depth709{
    .node = {.vendorId = 0x6D1A, .productId = 0x0A11, .revision = 709, .interface = 0, .maxParentLevel = 2, .model = DeviceEnumerationValues::MODEL_KV150,
             .productGUID = productGUID, .implType = "KV150", .nodeImplGUID = registryGUID("KV150_IMPL"), .avDeviceImplGUID = registryGUID("V4L2VIDEO_IMPL"),
             .backwardCompatible = false, .revisionGranularity = 100},
    .depthCapabilities = 0x4,
    .depthFlags = 0x2,
    .romElements = romElements,
    .extrinsics = ExtrinsicParametersInternal{0.999608F, 0.00158188F, 0.0279543F,
                                              0.000265331F, 0.997823F, -0.0659527F,
                                              -0.0279977F, 0.0659342F, 0.997431F,
                                              17.4576F, 0.572615F, 204.308F},
    .confidenceThresholdRange = {0, 32767, 1, 50},
    .depthIntrinsics = depthIntrinsics,
    .colorIntrinsics = colorIntrinsics,
    .preCommonSettings = preCommonSettings,
    .configurations = configurations,
    .postCommonSettings = postCommonSettings,
    .stopCommonSettings = stopCommonSettings,
};

inline constexpr DepthRow depth708 = withRevision(depth709, 708);

inline constexpr ColorConfigurationRow colorConfigurations[] = {
    {FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2},
    {FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_YUY2},
};

inline constexpr ColorRow color1{
    .node = {.vendorId = 0x6D1A, .productId = 0x8000, .revision = 1, .interface = 0, .maxParentLevel = 2, .model = DeviceEnumerationValues::MODEL_KV150,
             .productGUID = productGUID, .implType = "KV150", .nodeImplGUID = registryGUID("GENERICCOLOR_IMPL"), .avDeviceImplGUID = registryGUID("V4L2VIDEO_IMPL"),
             .backwardCompatible = false, .revisionGranularity = 100},
    .colorFlags = 0x0,
    .cameraControlsFlags = 0x2F,
    .defaultCameraControls = {.brightness = 0, .contrast = 16, .saturation = 10, .hue = 0, .gamma = 150, .powerLineFrequency = 1, .whiteBalance = 6500,
                              .sharpness = 10, .exposure = 512, .exposureAuto = 2, .whiteBalanceAuto = true, .exposureAutoPriority = false, .gain = 0},
    .defaultConfigurations = everyProfile(ColorConfigurationRow{FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_YUY2}),
    .configurations = colorConfigurations,
};

inline constexpr AudioRow audio1{
    .node = {.vendorId = 0x6D1A, .productId = 0x8000, .revision = 1, .interface = 2, .maxParentLevel = 2, .model = DeviceEnumerationValues::MODEL_KV150,
             .productGUID = productGUID, .implType = "KV150", .nodeImplGUID = registryGUID("GENERICAUDIO_IMPL"), .avDeviceImplGUID = registryGUID("ALSAAUDIO_IMPL"),
             .backwardCompatible = false, .revisionGranularity = 100},
    .defaultConfigurations = everyProfile(AudioConfigurationRow{2, 16, 44100}),
    .configurations = Common::fourAudioConfigurations,
};

} // namespace Kestravion::Plugin::Tables::KV150
// clang-format on
