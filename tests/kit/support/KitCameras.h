// The kit cameras as data: one row per camera, read by the kit's descriptor store and by the tests.
#pragma once

#include "camera-model/frames/DepthScene.h"
#include "plugin-framework/configurations/FourCC.h"
#include "plugin-framework/descriptors/DescriptorValueRecords.h"
#include "plugin-framework/descriptors/HardwareIDs.h"
#include "plugin-framework/nodes/DeviceControlValues.h"

#include "include/Kestravion/EnumerationValues.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace Kestravion::Test {

inline constexpr uint32_t kitVendor = 0x7E57;
// The interfaces of a kit camera's functions.
inline constexpr uint32_t kitDepthInterface = 0;
inline constexpr uint32_t kitColorInterface = 2;
inline constexpr uint32_t kitAudioInterface = 3;

// Which sensor set a camera's depth descriptor carries.
enum class KitSensors
{
    // No sensor names, no overheating thresholds, no drift compensation.
    None,
    // Sensors 10 "Temperature Sensor A" and 12 "Temperature Sensor C", a threshold for each, drift
    // compensation on sensor 12.
    TwoWithThresholds,
};

// The range every colour control of a camera reports by default: a negative minimum and a step above 1, as
// cameras have, with both auto modes available and on.
inline constexpr CameraControlRange kitControlRange{.requested = true,
                                                    .available = true,
                                                    .autoAvailable = true,
                                                    .autoDefault = true,
                                                    .min = -10,
                                                    .max = 100,
                                                    .step = 5,
                                                    .defaultValue = 50};

// One camera: three functions (depth, colour, audio) with the same vendor, product and revision, and its
// device descriptor. Every camera lists the same depth, colour and audio configurations (KitDescriptorStore
// documents them); the rows differ in what the support checks of the node servers read.
struct KitCamera
{
    std::string_view name;
    uint32_t productId = 0;
    uint32_t revision = 0;
    int32_t model = 0;
    // Device descriptor: bit 0 video sync; capabilities 0x10 IMU.
    uint64_t deviceFlags = 0;
    uint32_t deviceCapabilities = 0;
    // Depth descriptor.
    uint64_t depthFlags = 0;
    uint64_t depthCapabilities = 0;
    ConfidenceThresholdRange confidence{0, 32767, 1, 50};
    uint32_t imuLedCount = 0;
    KitSensors sensors = KitSensors::TwoWithThresholds;
    // Whether the depth configurations carry a system-state command (modulation frequency, dealiasing on,
    // dealiasing frequency).
    bool systemState = true;
    // Colour descriptor.
    uint64_t colorFlags = 0;
    uint64_t cameraControlsFlags = 0;
    // What the colour device reports for every one of its controls (the colour plug-in's default answer to
    // GetCameraControlRanges).
    CameraControlRange controlRange = kitControlRange;
};

// Every camera control but hue, gamma and sharpness.
inline constexpr uint64_t kitSomeControls = 0x1FFFU & ~((1U << 3) | (1U << 4) | (1U << 7));
inline constexpr uint64_t kitAllControls = 0x1FFF;

// The first row is the main camera, the one the fake enumerator finds at start.
inline constexpr std::array kitCameras = {
        KitCamera{.name = "main",
                  .productId = 0x0170,
                  .revision = 2101,
                  .model = 2,
                  .deviceFlags = 0x1,
                  .deviceCapabilities = 0x1F,
                  .depthCapabilities = 0x1,
                  .imuLedCount = 3,
                  .cameraControlsFlags = kitSomeControls},
        KitCamera{.name = "bare",
                  .productId = 0x0171,
                  .revision = 2101,
                  .model = 1,
                  .deviceCapabilities = 0x0F,
                  .sensors = KitSensors::None,
                  .systemState = false,
                  .colorFlags = 0x10000,
                  .cameraControlsFlags = kitAllControls},
        KitCamera{.name = "nofan", .productId = 0x0172, .revision = 2101, .model = 2, .depthFlags = 0x1},
        KitCamera{.name = "highsensitivity",
                  .productId = 0x0173,
                  .revision = 2101,
                  .model = 2,
                  .depthFlags = 0x100},
        KitCamera{
                .name = "nodvpmode", .productId = 0x0174, .revision = 2101, .model = 2, .depthFlags = 0x800},
        KitCamera{.name = "sectionuid",
                  .productId = 0x0175,
                  .revision = 2101,
                  .model = 2,
                  .depthFlags = 0x1000},
        KitCamera{.name = "nouv", .productId = 0x0176, .revision = 2101, .model = 2, .depthFlags = 0x80000},
        KitCamera{.name = "bits7and15",
                  .productId = 0x0177,
                  .revision = 2101,
                  .model = 2,
                  .depthFlags = 0x8080},
        KitCamera{.name = "accelerometer2",
                  .productId = 0x0178,
                  .revision = 2101,
                  .model = 5,
                  .depthCapabilities = 0x2},
        KitCamera{.name = "illumination",
                  .productId = 0x0179,
                  .revision = 2101,
                  .model = 10,
                  .depthCapabilities = 0x4},
        KitCamera{.name = "narrowconfidence",
                  .productId = 0x017A,
                  .revision = 2101,
                  .model = 42,
                  .confidence = {100, 2000, 5, 300}},
        KitCamera{.name = "wideconfidence",
                  .productId = 0x017B,
                  .revision = 2101,
                  .model = 2,
                  .confidence = {0, 65535, 1, 50}},
        // Colour devices that support no control, none of the auto modes, or report other ranges: 0 to 10
        // in steps of 2, and a step of 0, which takes every value of the range.
        KitCamera{.name = "nocontrols",
                  .productId = 0x017C,
                  .revision = 2101,
                  .model = 2,
                  .controlRange = {.requested = true}},
        KitCamera{.name = "steptwo",
                  .productId = 0x017D,
                  .revision = 2101,
                  .model = 2,
                  .controlRange = {.requested = true,
                                   .available = true,
                                   .min = 0,
                                   .max = 10,
                                   .step = 2,
                                   .defaultValue = 4}},
        KitCamera{.name = "stepzero",
                  .productId = 0x017E,
                  .revision = 2101,
                  .model = 2,
                  .controlRange = {.requested = true,
                                   .available = true,
                                   .autoAvailable = true,
                                   .autoDefault = false,
                                   .min = 0,
                                   .max = 10,
                                   .step = 0,
                                   .defaultValue = 5}},
};

inline constexpr const KitCamera& mainCamera = kitCameras[0];

// The row of a name or of a product id; null for none.
constexpr const KitCamera* findKitCamera(std::string_view name)
{
    for (const KitCamera& camera : kitCameras) {
        if (camera.name == name)
            return &camera;
    }
    return nullptr;
}

constexpr const KitCamera* findKitCamera(uint32_t productId)
{
    for (const KitCamera& camera : kitCameras) {
        if (camera.productId == productId)
            return &camera;
    }
    return nullptr;
}

// A recognised camera that cannot be driven: its placeholder (type 4, revision 0, interface 0) covers every
// revision of its depth function; it has no device descriptor.
inline constexpr uint32_t kitUnsupportedProduct = 0x01FF;

// The depth configurations every camera lists, in this order. Each is named by its identifying fields
// (DepthConfiguration), has the section UID as its one calibration UID, and carries as commands a
// system-state command (when the camera's row says so) and one controller-register write (address 0x40,
// value the section UID).
struct KitDepthConfiguration
{
    FrameFormat frameFormat = FRAME_FORMAT_UNKNOWN;
    int framerate = 0;
    DepthNodeEnumerationValues::CameraMode cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE;
    Core::FourCCs fourCC = Core::FOURCC_UNKNOWN;
    uint16_t sectionUID = 0;
    int16_t phaseDelayOffset = 0;
    // System-state parameters 6 (modulation frequency, MHz), 7 (dealiasing on) and 8 (dealiasing frequency).
    float modulationFrequency = 0.0F;
    bool dealiasing = false;
    float dealiasingFrequency = 0.0F;
};

inline constexpr std::array kitDepthConfigurations = {
        KitDepthConfiguration{FRAME_FORMAT_QVGA, 30, DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE,
                              Core::FOURCC_M8IQ, 1, 120, 80.0F, true, 60.0F},
        KitDepthConfiguration{FRAME_FORMAT_QVGA, 15, DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE,
                              Core::FOURCC_M8IQ, 2, -40, 100.0F, false, 0.0F},
        KitDepthConfiguration{FRAME_FORMAT_QQVGA, 25, DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE,
                              Core::FOURCC_PIQ, 3, 0, 40.0F, true, 30.0F},
        KitDepthConfiguration{FRAME_FORMAT_VGA, 30, DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE,
                              Core::FOURCC_I8IQ, 4, 10, 80.0F, false, 0.0F},
        // The first again, with another section UID: the same configuration by name and type words.
        KitDepthConfiguration{FRAME_FORMAT_QVGA, 30, DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE,
                              Core::FOURCC_M8IQ, 5, 120, 80.0F, true, 60.0F},
};

// The index in kitDepthConfigurations of the default of profiles 0, 1 and 2.
inline constexpr std::array<std::size_t, 3> kitDefaultDepthConfiguration = {1, 2, 0};

struct KitColorConfiguration
{
    FrameFormat frameFormat = FRAME_FORMAT_UNKNOWN;
    int framerate = 0;
    PowerLineFrequency powerLineFrequency = POWER_LINE_FREQUENCY_DISABLED;
    CompressionType compressionType = COMPRESSION_TYPE_YUY2;
};

inline constexpr std::array kitColorConfigurations = {
        KitColorConfiguration{FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2},
        KitColorConfiguration{FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_YUY2},
        KitColorConfiguration{FRAME_FORMAT_VGA, 15, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2},
        KitColorConfiguration{FRAME_FORMAT_WXGA_H, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_MJPEG},
        KitColorConfiguration{FRAME_FORMAT_WXGA_H, 15, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_MJPEG},
        KitColorConfiguration{FRAME_FORMAT_WXGA_H, 25, POWER_LINE_FREQUENCY_DISABLED, COMPRESSION_TYPE_MJPEG},
};

// Objects of their own, not listed ones, as the descriptors hold them; profiles 0, 1, 2.
inline constexpr std::array kitDefaultColorConfigurations = {
        KitColorConfiguration{FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2},
        KitColorConfiguration{FRAME_FORMAT_WXGA_H, 15, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_MJPEG},
        KitColorConfiguration{FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_YUY2},
};

inline constexpr CameraControls kitDefaultCameraControls{.brightness = 50,
                                                         .contrast = 32,
                                                         .saturation = 64,
                                                         .hue = 0,
                                                         .gamma = 100,
                                                         .powerLineFrequency = 1,
                                                         .whiteBalance = 4600,
                                                         .sharpness = 3,
                                                         .exposure = 156,
                                                         .exposureAuto = 3,
                                                         .whiteBalanceAuto = true,
                                                         .exposureAutoPriority = false,
                                                         .gain = 0};

struct KitAudioConfiguration
{
    int channels = 0;
    int bitsPerSample = 0;
    int sampleRate = 0;
};

inline constexpr std::array kitAudioConfigurations = {
        KitAudioConfiguration{2, 16, 48000},
        KitAudioConfiguration{2, 16, 44100},
        KitAudioConfiguration{1, 16, 16000},
};

// Profiles 0, 1, 2.
inline constexpr std::array kitDefaultAudioConfigurations = {
        KitAudioConfiguration{2, 16, 48000},
        KitAudioConfiguration{1, 16, 16000},
        KitAudioConfiguration{2, 16, 48000},
};

// Depth intrinsics for three frame formats, colour intrinsics for two, and the extrinsics.
inline constexpr std::array kitDepthIntrinsics = {
        CameraIntrinsics{FRAME_FORMAT_QQVGA,
                         {160, 120, 112.5F, 112.5F, 80.2F, 60.1F, -0.17F, 0.11F, 0.0F, 0.001F, -0.002F}},
        CameraIntrinsics{FRAME_FORMAT_QVGA,
                         {320, 240, 225.0F, 225.0F, 160.4F, 120.2F, -0.17F, 0.11F, 0.0F, 0.001F, -0.002F}},
        CameraIntrinsics{FRAME_FORMAT_VGA,
                         {640, 480, 450.0F, 450.0F, 320.8F, 240.4F, -0.17F, 0.11F, 0.0F, 0.001F, -0.002F}},
};
inline constexpr std::array kitColorIntrinsics = {
        CameraIntrinsics{FRAME_FORMAT_VGA,
                         {640, 480, 587.1F, 587.3F, 318.0F, 241.0F, 0.03F, -0.1F, 0.0F, 0.0F, 0.0F}},
        CameraIntrinsics{FRAME_FORMAT_WXGA_H,
                         {1280, 720, 1174.2F, 1174.6F, 636.0F, 362.0F, 0.03F, -0.1F, 0.0F, 0.0F, 0.0F}},
};

// Metres one turn of phase stands for in every configuration of a kit camera (its depth node's GetRange).
inline constexpr float kitRange = 7.5F;
// Metres from a kit camera to the plane it streams by itself (CameraKit.h).
inline constexpr double kitPlaneDistance = 1.0;

// What a kit camera sees in frames of the given format: a plane perpendicular to its optical axis at distance
// metres, through the lens of its depth intrinsics for that format, measured at the frequency whose
// unambiguous range is kitRange, with an echo strong enough to read within a millimetre. Frames of it
// (RawDepthFrames.h) come out of the kit camera's depth node at that distance at every pixel.
inline DepthScene kitDepthScene(FrameFormat format, double distance = kitPlaneDistance)
{
    DepthScene scene;
    scene.distance = distance;
    scene.amplitude = 8000;
    scene.frequency1 = 149896224.0F / (kitRange * 1000000.0F);
    for (const CameraIntrinsics& intrinsics : kitDepthIntrinsics) {
        if (intrinsics.frameFormat != format)
            continue;
        const IntrinsicParametersInternal& lens = intrinsics.parameters;
        scene.focalLengthX = lens.fx;
        scene.focalLengthY = lens.fy;
        scene.principalPointX = lens.cx;
        scene.principalPointY = lens.cy;
        scene.k1 = lens.k1;
        scene.k2 = lens.k2;
        scene.k3 = lens.k3;
        scene.p1 = lens.p1;
        scene.p2 = lens.p2;
    }
    return scene;
}

inline constexpr ExtrinsicParametersInternal kitExtrinsics{0.9999F, 0.0012F,  -0.0080F, -0.0013F,
                                                           0.9999F, -0.0041F, 0.0080F,  0.0041F,
                                                           0.9999F, 25.9F,    -0.3F,    1.2F};

inline constexpr std::array<std::array<float, 3>, 2> kitProcessingPoints = {{
        {0.0135F, 0.0F, 0.01124F},
        {-0.0135F, 0.0F, 0.01124F},
}};
inline constexpr float kitProcessingFactor = 1.5e-05F;

// The sensors of KitSensors::TwoWithThresholds, their limits {sensor, cool-down, soft, hard} and the drift
// compensation.
inline constexpr std::array kitOverheatingThresholds = {
        OverheatingThreshold{10, 52.0F, 55.0F, 65.0F},
        OverheatingThreshold{12, 60.0F, 63.0F, 70.0F},
};
inline constexpr DriftCompensation kitDriftCompensation{12, 0.0068F};

// The key of one function of a camera.
constexpr HardwareIDs kitFunction(const KitCamera& camera, uint32_t interface)
{
    return {kitVendor, camera.productId, camera.revision, interface};
}

// The camera (device descriptor key) of a row.
constexpr Core::DeviceHardwareIDs kitDevice(const KitCamera& camera)
{
    return {kitVendor, camera.productId, camera.revision};
}

} // namespace Kestravion::Test
