// The values of the public enumerations, apart from the functions that name them: the base library and the
// plug-ins use the values, and only libKestravion defines the names.
#pragma once

#include <cstdint>

namespace Kestravion {

// Every enumeration is a signed 32-bit integer in memory and on the wire, and its values never change.

enum FrameFormat : std::int32_t
{
    FRAME_FORMAT_UNKNOWN = 0,
    FRAME_FORMAT_QQVGA = 1,
    FRAME_FORMAT_QCIF = 2,
    FRAME_FORMAT_HQVGA = 3,
    FRAME_FORMAT_QVGA = 4,
    FRAME_FORMAT_CIF = 5,
    FRAME_FORMAT_HVGA = 6,
    FRAME_FORMAT_VGA = 7,
    FRAME_FORMAT_WXGA_H = 8,
    FRAME_FORMAT_KV150 = 9,
    FRAME_FORMAT_XGA = 10,
    FRAME_FORMAT_SVGA = 11,
    FRAME_FORMAT_OVVGA = 12,
    FRAME_FORMAT_WHVGA = 13,
    FRAME_FORMAT_NHD = 14,
    FRAME_FORMAT_STEREOLR = 15,
};

enum Laser : std::int32_t
{
    LASER_NONE = 0,
    LASER_ZERO = 1,
    LASER_ONE = 2,
};

enum CoordinateSystemType : std::int32_t
{
    COORDINATE_SYSTEM_TYPE_LEFT_HANDED = 0,
    COORDINATE_SYSTEM_TYPE_RIGHT_HANDED = 1,
};

enum CameraPlane : std::int32_t
{
    CAMERA_PLANE_COLOR = 0,
    CAMERA_PLANE_DEPTH = 1,
};

enum PowerLineFrequency : std::int32_t
{
    POWER_LINE_FREQUENCY_DISABLED = 0,
    POWER_LINE_FREQUENCY_50HZ = 1,
    POWER_LINE_FREQUENCY_60HZ = 2,
};

enum ExposureAuto : std::int32_t
{
    EXPOSURE_AUTO_MANUAL = 0,
    EXPOSURE_AUTO_APERTURE_PRIORITY = 1,
    EXPOSURE_AUTO_AUTO = 2,
    EXPOSURE_AUTO_SHUTTER_PRIORITY = 3,
};

enum CompressionType : std::int32_t
{
    COMPRESSION_TYPE_YUY2 = 0,
    COMPRESSION_TYPE_MJPEG = 1,
};

namespace Depth {

enum CameraMode : std::int32_t
{
    CAMERA_MODE_UNKNOWN = -1,
    CAMERA_MODE_CLOSE_MODE = 0,
    CAMERA_MODE_LONG_RANGE = 1,
};

enum ButtonID : std::int32_t
{
    BUTTON_0 = 0,
    BUTTON_1 = 1,
    BUTTON_2 = 2,
    BUTTON_3 = 3,
    BUTTON_4 = 4,
};

// The values are the character codes of the record letters of the inertial sensor.
enum ImuDataType : std::int32_t
{
    IMU_DATA_TYPE_UNKNOWN = -1,
    IMU_DATA_TYPE_ACCELEROMETER = 'A',
    IMU_DATA_TYPE_COMPASS = 'C',
    IMU_DATA_TYPE_GYROSCOPE = 'G',
    IMU_DATA_TYPE_CALIBRATION = 'K',
    IMU_DATA_TYPE_QUATERNION = 'Q',
};

} // namespace Depth

// The values of the Device handle's enumerations; DeviceEnumerations adds their names.
struct DeviceEnumerationValues
{
    enum Model : std::int32_t
    {
        MODEL_UNKNOWN = 0,
        MODEL_KV160 = 1,
        MODEL_KV170 = 2,
        MODEL_KV150 = 3,
        MODEL_GENERIC = 4,
        MODEL_VR4410 = 5,
        MODEL_TICDK = 7,
        MODEL_KV290 = 8,
        MODEL_ZQCDK = 9,
        MODEL_KV175 = 10,
        MODEL_IMP_KV176 = 11,
        MODEL_KV290A = 12,
        MODEL_KV290B = 13,
        MODEL_KV170B = 14,
        MODEL_STEREOLR = 129,
    };

    // A set of flags.
    enum Capabilities : std::int32_t
    {
        CAPABILITIES_COLOR = 1,
        CAPABILITIES_DEPTH = 2,
        CAPABILITIES_AUDIO = 4,
        CAPABILITIES_ACCELEROMETER = 8,
        CAPABILITIES_IMU = 16,
    };
};

// The values of the DepthNode handle's enumerations; DepthNodeEnumerations adds their names.
struct DepthNodeEnumerationValues
{
    enum OverheatingStatus : std::int32_t
    {
        TEMPERATURE_NORMAL = 0,
        SOFT_OVERHEATING = 1,
        HARD_OVERHEATING = 2,
    };

    enum CameraMode : std::int32_t
    {
        CAMERA_MODE_UNKNOWN = -1,
        CAMERA_MODE_CLOSE_MODE = 0,
        CAMERA_MODE_LONG_RANGE = 1,
    };
};

} // namespace Kestravion
