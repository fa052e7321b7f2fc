// Tests of the names of the public enumeration values, listed or not.
#include <Kestravion/Enumerations.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Kestravion {
namespace {

struct NameCase
{
    const char* function;
    int value;
    std::function<KVR::String(int)> name;
    const char* expected;
};

template <typename E>
std::function<KVR::String(int)> named(KVR::String (*function)(E))
{
    return [function](int value) { return function(static_cast<E>(value)); };
}

const auto frameFormat = named(FrameFormat_toString_p);
const auto model = named(DeviceEnumerations::Model_toString_p);
const auto capabilities = named(DeviceEnumerations::Capabilities_toString_p);
const auto overheating = named(DepthNodeEnumerations::OverheatingStatus_toString_p);
const auto nodeCameraMode = named(DepthNodeEnumerations::CameraMode_toString_p);
const auto sampleCameraMode = named(Depth::CameraMode_toString_p);
const auto button = named(Depth::ButtonID_toString_p);
const auto imuDataType = named(Depth::ImuDataType_toString_p);
const auto laser = named(Laser_toString_p);
const auto coordinateSystem = named(CoordinateSystemType_toString_p);
const auto cameraPlane = named(CameraPlane_toString_p);
const auto powerLineFrequency = named(PowerLineFrequency_toString_p);
const auto exposureAuto = named(ExposureAuto_toString_p);
const auto compression = named(CompressionType_toString_p);

const NameCase nameCases[] = {
        {"FrameFormat", 0, frameFormat, "Unknown"},
        {"FrameFormat", 1, frameFormat, "QQVGA"},
        {"FrameFormat", 2, frameFormat, "QCIF"},
        {"FrameFormat", 3, frameFormat, "HQVGA"},
        {"FrameFormat", 4, frameFormat, "QVGA"},
        {"FrameFormat", 5, frameFormat, "CIF"},
        {"FrameFormat", 6, frameFormat, "HVGA"},
        {"FrameFormat", 7, frameFormat, "VGA"},
        {"FrameFormat", 8, frameFormat, "WXGA_H"},
        {"FrameFormat", 9, frameFormat, "KV150"},
        {"FrameFormat", 10, frameFormat, "XGA"},
        {"FrameFormat", 11, frameFormat, "SVGA"},
        {"FrameFormat", 12, frameFormat, "OVVGA"},
        {"FrameFormat", 13, frameFormat, "WHVGA"},
        {"FrameFormat", 14, frameFormat, "NHD"},
        {"FrameFormat", 15, frameFormat, "STEREOLR"},
        {"FrameFormat", 16, frameFormat, "16"},
        {"FrameFormat", -2147483647 - 1, frameFormat, "-2147483648"},
        {"Device::Model", 0, model, "Unknown"},
        {"Device::Model", 1, model, "KV160"},
        {"Device::Model", 2, model, "KV170"},
        {"Device::Model", 3, model, "KV150"},
        {"Device::Model", 4, model, "GENERIC"},
        {"Device::Model", 5, model, "VR4410"},
        {"Device::Model", 6, model, "6"},
        {"Device::Model", 7, model, "TICDK"},
        {"Device::Model", 8, model, "KV290"},
        {"Device::Model", 9, model, "ZQCDK"},
        {"Device::Model", 10, model, "KV175"},
        {"Device::Model", 11, model, "IMP_KV176"},
        {"Device::Model", 12, model, "KV290A"},
        {"Device::Model", 13, model, "KV290B"},
        {"Device::Model", 14, model, "KV170B"},
        {"Device::Model", 15, model, "15"},
        {"Device::Model", 129, model, "STEREOLR"},
        {"Device::Model", -1, model, "-1"},
        {"Device::Capabilities", 0, capabilities, ""},
        {"Device::Capabilities", 1, capabilities, "Color"},
        {"Device::Capabilities", 3, capabilities, "Color | Depth"},
        {"Device::Capabilities", 10, capabilities, "Depth | Accelerometer"},
        {"Device::Capabilities", 17, capabilities, "Color | IMU"},
        {"Device::Capabilities", 31, capabilities, "Color | Depth | Audio | Accelerometer | IMU"},
        {"Device::Capabilities", 32, capabilities, ""},
        {"Device::Capabilities", 64, capabilities, ""},
        {"Device::Capabilities", 36, capabilities, "Audio"},
        {"Device::Capabilities", -1, capabilities, "Color | Depth | Audio | Accelerometer | IMU"},
        {"DepthNode::OverheatingStatus", 0, overheating, "TEMPERATURE_NORMAL"},
        {"DepthNode::OverheatingStatus", 1, overheating, "SOFT_OVERHEATING"},
        {"DepthNode::OverheatingStatus", 2, overheating, "HARD_OVERHEATING"},
        {"DepthNode::OverheatingStatus", 3, overheating, "3"},
        {"DepthNode::CameraMode", 0, nodeCameraMode, "CloseMode"},
        {"DepthNode::CameraMode", 1, nodeCameraMode, "LongRange"},
        {"DepthNode::CameraMode", -1, nodeCameraMode, "Unknown"},
        {"DepthNode::CameraMode", 2, nodeCameraMode, "2"},
        {"Depth::CameraMode", 0, sampleCameraMode, "CloseMode"},
        {"Depth::CameraMode", 1, sampleCameraMode, "LongRange"},
        {"Depth::CameraMode", -1, sampleCameraMode, "Unknown"},
        {"Depth::CameraMode", 2, sampleCameraMode, "2"},
        {"Depth::ButtonID", 0, button, "BUTTON_0"},
        {"Depth::ButtonID", 1, button, "BUTTON_1"},
        {"Depth::ButtonID", 2, button, "BUTTON_2"},
        {"Depth::ButtonID", 3, button, "BUTTON_3"},
        {"Depth::ButtonID", 4, button, "BUTTON_4"},
        {"Depth::ButtonID", 5, button, "5"},
        {"Depth::ImuDataType", 65, imuDataType, "Accelerometer"},
        {"Depth::ImuDataType", 67, imuDataType, "Compass"},
        {"Depth::ImuDataType", 71, imuDataType, "Gyroscope"},
        {"Depth::ImuDataType", 75, imuDataType, "Calibration"},
        {"Depth::ImuDataType", 81, imuDataType, "Quaternion"},
        {"Depth::ImuDataType", -1, imuDataType, "Unknown"},
        {"Depth::ImuDataType", 0, imuDataType, "0"},
        {"Depth::ImuDataType", 66, imuDataType, "66"},
        {"Laser", 0, laser, "None"},
        {"Laser", 1, laser, "Zero"},
        {"Laser", 2, laser, "One"},
        {"Laser", -2, laser, "-2"},
        {"CoordinateSystemType", 0, coordinateSystem, "LeftHanded"},
        {"CoordinateSystemType", 1, coordinateSystem, "RightHanded"},
        {"CoordinateSystemType", 2, coordinateSystem, "2"},
        {"CameraPlane", 0, cameraPlane, "Color"},
        {"CameraPlane", 1, cameraPlane, "Depth"},
        {"CameraPlane", -1, cameraPlane, "-1"},
        {"PowerLineFrequency", 0, powerLineFrequency, "Disabled"},
        {"PowerLineFrequency", 1, powerLineFrequency, "_50Hz"},
        {"PowerLineFrequency", 2, powerLineFrequency, "_60Hz"},
        {"PowerLineFrequency", 3, powerLineFrequency, "3"},
        {"ExposureAuto", 0, exposureAuto, "Manual"},
        {"ExposureAuto", 1, exposureAuto, "AperturePriority"},
        {"ExposureAuto", 2, exposureAuto, "Auto"},
        {"ExposureAuto", 3, exposureAuto, "ShutterPriority"},
        {"ExposureAuto", 4, exposureAuto, "4"},
        {"CompressionType", 0, compression, "YUY2"},
        {"CompressionType", 1, compression, "MJPEG"},
        {"CompressionType", 2, compression, "2"},
};

TEST(EnumerationNamesTest, EveryValueHasItsNameAndOthersTheirNumber)
{
    for (const NameCase& name : nameCases) {
        const KVR::String text = name.name(name.value);
        EXPECT_EQ(KVR::toStdString(text), name.expected) << name.function << " " << name.value;
        EXPECT_NE(text.c_str(), nullptr);
    }
}

TEST(EnumerationNamesTest, TheStandardFormsGiveTheSameText)
{
    EXPECT_EQ(FrameFormat_toString(FRAME_FORMAT_STEREOLR), "STEREOLR");
    EXPECT_EQ(DeviceEnumerations::Capabilities_toString(DeviceEnumerations::Capabilities(3)),
              "Color | Depth");
    EXPECT_EQ(Depth::ImuDataType_toString(Depth::ImuDataType(66)), "66");
}

} // namespace
} // namespace Kestravion
