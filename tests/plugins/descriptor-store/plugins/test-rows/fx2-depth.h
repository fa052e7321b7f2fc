// Test rows of the FX2 depth nodes in the product row format, under the test vendor id: a KV290 (laser sensor
// 10), a KV290A-like camera (sensor 274, the accelerometer with register 48 = 30) and a ZQCDK-like board,
// with their products' depth flags (0xB0FC0, 0x90BC8), configurations of which some carry the lens, sensor
// and illumination types of the emulated ROM (1, 1, 3), and lists that use the command kinds the nodes
// execute. The KV290's kept configurations program the frames they name: I8IQ at 20 MHz, and D8IQ at 20 and
// 16 MHz, dealiased.
#pragma once

#include "plugins/descriptor-store/DescriptorRows.h"

#include <cstdint>

// clang-format off
namespace Kestravion::Test::TestRows::FX2Depth {

using namespace Kestravion::Plugin;

inline constexpr uint32_t vendor = 0x7E5D;
inline constexpr uint32_t kv290Product = 0x0290;
inline constexpr uint32_t kv290aProduct = 0x0291;
inline constexpr uint32_t boardProduct = 0x0C0D;
inline constexpr uint32_t revision = 500;
inline constexpr GUID productGUID = parseGUID("7e57d500-0000-4000-8000-000000000290");
inline constexpr const char* kv290Image = "kv285_3_2_build58_EP4CE15M8.pse";
inline constexpr const char* boardImage = "molb_0_11_3_0_0_2_build8_5CGXFC7C7F23.fpp";

// The serial number record, as the descriptors place it.
inline constexpr ROMElementRow elements[] = {{4, {0x133, 255}}};
inline constexpr SensorNameRow laserSensors[] = {{10, "Temperature Sensor Laser"}, {0, "Temperature Sensor QVGAD"}};
inline constexpr SensorNameRow laser112Sensors[] = {{274, "Temperature Sensor 112"}, {0, "Temperature Sensor QVGAD"}};
inline constexpr CameraIntrinsics depthIntrinsics[] = {{FRAME_FORMAT_QVGA, {320, 240, 224.0F, 224.0F, 160.0F, 120.0F, 0.0F, 0.0F, 0.0F, 0.0F, 0.0F}}};

// The FPGA reset and image first; then strobes, a pause, the laser driver, a pin, a sensor field, a pin
// control and an I2C write to the controller.
inline constexpr CommandRow kv290Commands[] = {
    uvc(6, 0, 0), firmwareUpload("kv285_3_2_build58_EP4CE15M8.pse"), uvc(4, 7, 0x0001), uvc(5, 7, 0x0001), uvc(8, 0, 1),
    uvc(9, 0x05, 0x34), uvc(10, 2, 1), uvc(11, 287, 5), uvc(12, 9, 1), i2c(0x21, 24, 0x5800, 1, 2),
};
// The same, then the frames as the product rows program them: the controller's bytes a pixel (4, or 8 for
// both frequencies' I/Q words), height and width, and the sensor PLLs' input, feedback dividers,
// decimations and fractions (24 MHz x 10 / 12 = 20 MHz, x 8 / 12 = 16 MHz).
inline constexpr CommandRow kv290LongCommands[] = {
    uvc(6, 0, 0), firmwareUpload("kv285_3_2_build58_EP4CE15M8.pse"), uvc(4, 7, 0x0001), uvc(5, 7, 0x0001), uvc(8, 0, 1),
    uvc(9, 0x05, 0x34), uvc(10, 2, 1), uvc(11, 287, 5), uvc(12, 9, 1), i2c(0x21, 24, 0x5800, 1, 2),
    uvc(1, 1, 4), uvc(1, 4, 240), uvc(1, 5, 320),
    uvc(11, 31, 2), uvc(11, 32, 2), uvc(11, 33, 2), uvc(11, 34, 2), uvc(11, 21, 10), uvc(11, 23, 10), uvc(11, 20, 0), uvc(11, 22, 0),
};
inline constexpr CommandRow kv290DualCommands[] = {
    uvc(6, 0, 0), firmwareUpload("kv285_3_2_build58_EP4CE15M8.pse"), uvc(4, 7, 0x0001), uvc(5, 7, 0x0001), uvc(8, 0, 1),
    uvc(9, 0x05, 0x34), uvc(10, 2, 1), uvc(11, 287, 5), uvc(12, 9, 1), i2c(0x21, 24, 0x5800, 1, 2),
    uvc(1, 1, 8), uvc(1, 4, 240), uvc(1, 5, 320),
    uvc(11, 31, 2), uvc(11, 32, 2), uvc(11, 33, 2), uvc(11, 34, 2), uvc(11, 21, 10), uvc(11, 23, 8), uvc(11, 20, 0), uvc(11, 22, 0),
};
inline constexpr CommandRow kv290PreCommon[] = {uvc(1, 26, 0x0101)};
inline constexpr CommandRow kv290aPreCommon[] = {uvc(1, 26, 0x0101), uvc(1, 48, 30)};
inline constexpr CommandRow kv290PostCommon[] = {uvc(1, 27, 1)};
inline constexpr CommandRow kv290StopCommon[] = {uvc(1, 27, 0)};
inline constexpr uint16_t uids103[] = {0x0103};
inline constexpr uint16_t uids303[] = {0x0303, 0x0103};
inline constexpr uint16_t uids105[] = {0x0105};

inline constexpr DepthConfigurationRow kv290Configurations[] = {
    {.name = "ID_7E5D_0290_LONG", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = false,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0x0103, .phaseDelayOffset = 0, .modulationFrequency1 = 20.0F, .calibrationUIDs = uids103,
     .lensType = ROM::LENS_TYPE_NEWMAX_KV_8365A, .sensorType = ROM::SENSOR_TYPE_OPT8241, .illuminationType = ROM::ILLUMINATION_TYPE_RUNA_59X45, .commands = kv290LongCommands, .isDefault = true},
    {.name = "ID_7E5D_0290_DUAL", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 15, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = false,
     .fourCC = Core::FOURCC_D8IQ, .sectionUID = 0x0303, .phaseDelayOffset = 0, .dealiasing = true, .modulationFrequency1 = 20.0F, .modulationFrequency2 = 16.0F,
     .calibrationUIDs = uids303, .lensType = ROM::LENS_TYPE_NEWMAX_KV_8365A, .sensorType = ROM::SENSOR_TYPE_OPT8241, .illuminationType = ROM::ILLUMINATION_TYPE_RUNA_59X45,
     .commands = kv290DualCommands},
    // Another lens and another illumination: never kept on the emulated ROM.
    {.name = "ID_7E5D_0290_OTHER_LENS", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = false,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0x0105, .phaseDelayOffset = 0, .modulationFrequency1 = 20.0F, .calibrationUIDs = uids105,
     .lensType = ROM::LENS_TYPE_L7P_QK420915C, .sensorType = ROM::SENSOR_TYPE_OPT8241, .illuminationType = ROM::ILLUMINATION_TYPE_RUNA_59X45, .commands = kv290Commands},
    {.name = "ID_7E5D_0290_OTHER_LIGHT", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = false,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0x0107, .phaseDelayOffset = 0, .modulationFrequency1 = 20.0F, .calibrationUIDs = uids105,
     .lensType = ROM::LENS_TYPE_NEWMAX_KV_8365A, .sensorType = ROM::SENSOR_TYPE_OPT8241, .illuminationType = ROM::ILLUMINATION_TYPE_PELI_75X51, .commands = kv290Commands},
};

inline constexpr DepthRow kv290Row(uint32_t product, uint64_t capabilities, RowList<SensorNameRow> sensors, RowList<CommandRow> preCommon)
{
    return {
        .node = {.vendorId = vendor, .productId = product, .revision = revision, .interface = 0, .maxParentLevel = 0, .model = DeviceEnumerationValues::MODEL_GENERIC,
                 .productGUID = productGUID, .implType = "TESTROWS", .nodeImplGUID = registryGUID("KV290_IMPL"), .avDeviceImplGUID = registryGUID("FX2VIDEO_IMPL"),
                 .backwardCompatible = false, .revisionGranularity = 100},
        .depthCapabilities = capabilities,
        .depthFlags = 0xB0FC0,
        .romElements = elements,
        .extrinsics = ExtrinsicParametersInternal{1, 0, 0, 0, 1, 0, 0, 0, 1, 25.0F, 0, 0},
        .confidenceThresholdRange = {0, 32767, 1, 50},
        .sensorNames = sensors,
        .depthIntrinsics = depthIntrinsics,
        .preCommonSettings = preCommon,
        .configurations = kv290Configurations,
        .postCommonSettings = kv290PostCommon,
        .stopCommonSettings = kv290StopCommon,
    };
}

inline constexpr DepthRow kv290 = kv290Row(kv290Product, 0x0, laserSensors, kv290PreCommon);
inline constexpr DepthRow kv290a = kv290Row(kv290aProduct, 0x2, laser112Sensors, kv290aPreCommon);

// The board's list: pin 3 low and high, the image, the register window, the board device 0x27 and the
// controller.
inline constexpr CommandRow boardCommands[] = {
    uvc(10, 3, 0), uvc(10, 3, 1), firmwareUpload("molb_0_11_3_0_0_2_build8_5CGXFC7C7F23.fpp"), uvc(9, 0x85, 0x34),
    i2c(0x27, 9, 0xABCDEF, 1, 3), uvc(1, 16, 0x0102),
};
inline constexpr CommandRow boardStopCommon[] = {uvc(1, 17, 0)};

inline constexpr DepthConfigurationRow boardConfigurations[] = {
    {.name = "ID_7E5D_0C0D_DEFAULT", .frameFormat = FRAME_FORMAT_QVGA, .framerate = 30, .cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, .saturation = false,
     .fourCC = Core::FOURCC_I8IQ, .sectionUID = 0x0101, .phaseDelayOffset = 0, .modulationFrequency1 = 48.0F, .calibrationUIDs = {}, .commands = boardCommands, .isDefault = true},
};

inline constexpr DepthRow board{
    .node = {.vendorId = vendor, .productId = boardProduct, .revision = revision, .interface = 0, .maxParentLevel = 0, .model = DeviceEnumerationValues::MODEL_GENERIC,
             .productGUID = productGUID, .implType = "ZQCDK", .nodeImplGUID = registryGUID("MOLBRIN_DEPTH_IMPL"), .avDeviceImplGUID = registryGUID("FX2VIDEO_IMPL"),
             .backwardCompatible = false, .revisionGranularity = 100},
    .depthCapabilities = 0x0,
    .depthFlags = 0x90BC8,
    .confidenceThresholdRange = {0, 32767, 1, 50},
    .depthIntrinsics = depthIntrinsics,
    .configurations = boardConfigurations,
    .stopCommonSettings = boardStopCommon,
};

} // namespace Kestravion::Test::TestRows::FX2Depth
// clang-format on
