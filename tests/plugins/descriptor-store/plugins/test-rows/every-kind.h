// Test rows of every node kind in the product row format, under the test vendor id: between them they give
// every field a descriptor table can give, so that the builders' whole work shows in the records.
#pragma once

#include "plugins/descriptor-store/DescriptorRows.h"
#include "plugins/descriptor-store/tables/common-lists.h"

#include <array>
#include <cstdint>

// clang-format off
namespace Kestravion::Test::TestRows::EveryKind {

using namespace Kestravion::Plugin;

// The test vendor of the test descriptor store; the camera kit's is another.
inline constexpr uint32_t vendor = 0x7E5D;
// The depth, colour and audio rows share this id and differ by interface. The test store's device
// row uses it too, so the two have to change together.
inline constexpr uint32_t product = 0x0001;
// The placeholder sits on interface 0 like the colour row, so it needs a product id of its own to
// be told apart from it.
inline constexpr uint32_t placeholderProduct = 0x0002;
inline constexpr GUID productGUID = parseGUID("7e57d500-0000-4000-8000-0000000000ca");

// Builds the identity shared by the depth, colour and audio rows; the interface and the two
// implementation GUIDs are what differ. Being backward compatible with a granularity of 100,
// revision 2100 also serves 2150, which the tests ask for.
inline constexpr NodeIdentity identity(uint32_t interface, GUID node, GUID device)
{
    return {.vendorId = vendor, .productId = product, .revision = 2100, .interface = interface, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_GENERIC,
            .productGUID = productGUID, .implType = "TESTROWS", .nodeImplGUID = node, .avDeviceImplGUID = device,
            .backwardCompatible = true, .revisionGranularity = 100};
}

// Each row is an id followed by its address and a second number. The ids are not positions: 4 is
// the second row.
inline constexpr ROMElementRow romElements[] = {{2, {0x3000, 0x200}}, {4, {0x3200, 16}}};
// Sensor 12 is also the one named by the drift compensation and the overheating threshold below,
// so its id has to stay the same in all three.
inline constexpr SensorNameRow sensorNames[] = {{12, "Temperature Sensor C"}, {10, "Temperature Sensor A"}};
inline constexpr CameraIntrinsics depthIntrinsics[] = {{FRAME_FORMAT_QVGA, {320, 240, 232.637F, 258.448F, 160.0F, 120.0F, -0.175591F, 0.168395F, -0.028191F, 0.0F, 0.0F}}};
// The sensor id comes first and the temperatures rise from there; the last, 65, is the one the
// tests read as the shutdown temperature.
inline constexpr OverheatingThreshold overheatingThresholds[] = {{12, 52.0F, 55.0F, 65.0F}};
// The two points differ just in the sign of the first coordinate, so a lost sign or a repeated
// point can be noticed.
inline constexpr std::array<float, 3> processingPoints[] = {{0.0135F, 0.0F, 0.01124F}, {-0.0135F, 0.0F, 0.01124F}};

// The tests read these commands by position, so a new one belongs at the end and also changes the
// expected count of 4. The last command gives 1005 a value that a configuration can replace.
inline constexpr CommandRow preCommonSettings[] = {
    uvc(0, 1583177, 0xF9),
    i2c(39, 0x10, 0x1234, 1, 2),
    firmwareUpload("kv285_3_0_build79_EP4CE15M8.pse"),
    uvc(1, 1005, 0x1E1E),
};
// Writes 1005 with a value other than the pre-common 0x1E1E, so that a lookup shows which list it
// came from.
inline constexpr CommandRow longRangeCommands[] = {uvc(1, 1005, 0xC0C), uvc(4, 26, 0x1000)};
// Has no UVC command, so selecting this configuration gives 1005 no value of its own. Its I2C
// write has a value length of 4, where the pre-common one has 2.
inline constexpr CommandRow dealiasedCommands[] = {firmwareUpload("dealiased.pse"), i2c(39, 0x2A, 7, 2, 4)};
// Prefix 5 clears bits where prefix 4 sets them: after the long range list has set 0x1000 in the
// word of register 26, this mask brings its low 16 bits back to 0.
inline constexpr CommandRow stopCommonSettings[] = {uvc(5, 26, 0xFFFF)};

inline constexpr uint16_t longRangeUIDs[] = {0x0101};
// Two ids, the first equal to the configuration's section UID, so that a list cut to one entry or
// reordered is noticed.
inline constexpr uint16_t dealiasedUIDs[] = {0x0202, 0x0203};
// Four different values, one of them negative, so a dropped, swapped or unsigned coefficient
// shows.
inline constexpr float cyclicCoefficients[] = {0.25F, -0.5F, 1.0F, 2.0F};

// The rows complement each other: the first gives the cyclic correction and leaves out dealiasing,
// the second frequency and the lens, sensor and illumination types, which the second row gives.
// The default is deliberately not the first row, and the tests use both positions.
inline constexpr DepthConfigurationRow configurations[] = {
    {.name = "ID_7E5D_0101_LONG", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = true,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0x0101, .phaseDelayOffset = -3, .calibrationUIDs = longRangeUIDs,
     .cyclicErrorCorrection1 = {ROM::CYCLIC_ERROR_C2S2C4S4, cyclicCoefficients}, .commands = longRangeCommands},
    {.name = "ID_7E5D_0202_DEALIASED", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 25, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, .saturation = false,
     .fourCC = Core::FOURCC_D8IQ, .sectionUID = 0x0202, .phaseDelayOffset = 12, .dealiasing = true, .autoswitch = true, .frameAccumulationCount = 2,
     .modulationFrequency1 = 80.0F, .modulationFrequency2 = 16.0F, .calibrationUIDs = dealiasedUIDs, .lensType = ROM::LENS_TYPE_NEWMAX_KV_8365A,
     .sensorType = ROM::SENSOR_TYPE_OPT8241, .illuminationType = ROM::ILLUMINATION_TYPE_RUNA_59X45, .commands = dealiasedCommands, .isDefault = true},
};

// Leaves out the post-common list, which the tests expect to come back as null, while
// colorIntrinsics is given but empty. The firmware name is the same as in the pre-common upload
// command.
inline constexpr DepthRow depth{
    .node = identity(1, registryGUID("GENERIC_DEPTH_IMPL"), registryGUID("V4L2VIDEO_IMPL")),
    .depthCapabilities = 0x16,
    .depthFlags = 0x1C8,
    .romElements = romElements,
    .extrinsics = ExtrinsicParametersInternal{},
    .confidenceThresholdRange = {0, 65535, 1, 50},
    .sensorNames = sensorNames,
    .driftCompensation = DriftCompensation{12, 0.0068F},
    .imuLedCount = 3,
    .firmwareFileName = "kv285_3_0_build79_EP4CE15M8.pse",
    .depthIntrinsics = depthIntrinsics,
    .colorIntrinsics = emptyRows,
    .overheatingThresholds = overheatingThresholds,
    .processingFactor = 1.5e-05F,
    .processingPoints = processingPoints,
    .preCommonSettings = preCommonSettings,
    .configurations = configurations,
    .stopCommonSettings = stopCommonSettings,
};

// A default of its own for each profile.
inline constexpr ColorRow color{
    .node = identity(0, registryGUID("GENERICCOLOR_IMPL"), registryGUID("V4L2VIDEO_IMPL")),
    .colorFlags = 0x4,
    .cameraControlsFlags = 0xCFF,
    .defaultCameraControls = {.brightness = 0, .contrast = 16, .saturation = 10, .hue = 0, .gamma = 150, .powerLineFrequency = 2, .whiteBalance = 6500,
                              .sharpness = 10, .exposure = 512, .exposureAuto = 2, .whiteBalanceAuto = true, .exposureAutoPriority = false, .gain = 1},
    .defaultConfigurations = {{{FRAME_FORMAT_QVGA, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_YUY2},
                               {FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_MJPEG},
                               {FRAME_FORMAT_WXGA_H, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_MJPEG}}},
    .configurations = Plugin::Tables::Common::ninetyColorConfigurations,
};

// One default serves each profile here, unlike the colour row. It matches the fifth of the twelve
// common entries, AUCH2BPS16SR44100.
inline constexpr AudioRow audio{
    .node = identity(3, registryGUID("GENERICAUDIO_IMPL"), registryGUID("ALSAAUDIO_IMPL")),
    .defaultConfigurations = everyProfile(AudioConfigurationRow{2, 16, 44100}),
    .configurations = Plugin::Tables::Common::twelveAudioConfigurations,
};

// Carries an identity and nothing else. It is written out in full because identity() fixes the
// other product id, revision 2100 and backward compatibility, none of which apply here.
inline constexpr UnsupportedRow placeholder{
    .node = {.vendorId = vendor, .productId = placeholderProduct, .revision = 0, .interface = 0, .maxParentLevel = 1, .model = DeviceEnumerationValues::MODEL_GENERIC,
             .productGUID = productGUID, .implType = "TESTROWS", .nodeImplGUID = registryGUID("UNSUPPORTED_IMPL"), .avDeviceImplGUID = registryGUID("NULL_IMPL"),
             .backwardCompatible = false, .revisionGranularity = 100}};

} // namespace Kestravion::Test::TestRows::EveryKind
// clang-format on
