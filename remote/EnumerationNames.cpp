// The names of the public enumeration values: one table per enumeration, read by one lookup.
#include <Kestravion/Enumerations.h>

#include "foundation/messages/Format.h"

#include <cstdint>
#include <string>

namespace Kestravion {

namespace {

// One row of a name table. The value is signed because some tables list -1, and the name points to
// a string literal, which lives as long as the program.
struct ValueName
{
    std::int32_t value;
    const char* name;
};

constexpr ValueName frameFormatNames[] = {
        {0, "Unknown"}, {1, "QQVGA"},  {2, "QCIF"},   {3, "HQVGA"},     {4, "QVGA"}, {5, "CIF"},
        {6, "HVGA"},    {7, "VGA"},    {8, "WXGA_H"}, {9, "KV150"},     {10, "XGA"}, {11, "SVGA"},
        {12, "OVVGA"},  {13, "WHVGA"}, {14, "NHD"},   {15, "STEREOLR"},
};

// The values have gaps: 6 and 15 to 128 are not listed, so model 6 reads as "6", while 129 reads
// as "STEREOLR". Rows are found by value, not by position, so a gap needs no filler row.
constexpr ValueName modelNames[] = {
        {0, "Unknown"},    {1, "KV160"},   {2, "KV170"},   {3, "KV150"},   {4, "GENERIC"},
        {5, "VR4410"},     {7, "TICDK"},   {8, "KV290"},   {9, "ZQCDK"},   {10, "KV175"},
        {11, "IMP_KV176"}, {12, "KV290A"}, {13, "KV290B"}, {14, "KV170B"}, {129, "STEREOLR"},
};

// Flags in the order their names are joined.
constexpr ValueName capabilityNames[] = {
        {1, "Color"}, {2, "Depth"}, {4, "Audio"}, {8, "Accelerometer"}, {16, "IMU"},
};

constexpr ValueName overheatingStatusNames[] = {
        {0, "TEMPERATURE_NORMAL"},
        {1, "SOFT_OVERHEATING"},
        {2, "HARD_OVERHEATING"},
};

// Shared by the CameraMode of Depth and that of DepthNodeEnumerations, so a change here shows in
// both. -1 has a row and reads as "Unknown", but an unlisted 2 reads as "2".
constexpr ValueName cameraModeNames[] = {{0, "CloseMode"}, {1, "LongRange"}, {-1, "Unknown"}};

// Without a row for -1, that value reads as "-1" here.
constexpr ValueName buttonNames[] = {
        {0, "BUTTON_0"}, {1, "BUTTON_1"}, {2, "BUTTON_2"}, {3, "BUTTON_3"}, {4, "BUTTON_4"},
};

// The keys are character codes: 'A' (65 in ASCII) reads as "Accelerometer", while 66 has no row
// and reads as "66".
constexpr ValueName imuDataTypeNames[] = {
        {'A', "Accelerometer"}, {'C', "Compass"},    {'G', "Gyroscope"},
        {'K', "Calibration"},   {'Q', "Quaternion"}, {-1, "Unknown"},
};

// The names run one behind the values: 1 reads as "Zero" and 2 as "One".
constexpr ValueName laserNames[] = {{0, "None"}, {1, "Zero"}, {2, "One"}};
constexpr ValueName coordinateSystemTypeNames[] = {{0, "LeftHanded"}, {1, "RightHanded"}};
constexpr ValueName cameraPlaneNames[] = {{0, "Color"}, {1, "Depth"}};
// The underscore is part of the returned text: 1 reads as "_50Hz".
constexpr ValueName powerLineFrequencyNames[] = {{0, "Disabled"}, {1, "_50Hz"}, {2, "_60Hz"}};
constexpr ValueName exposureAutoNames[] = {
        {0, "Manual"},
        {1, "AperturePriority"},
        {2, "Auto"},
        {3, "ShutterPriority"},
};
constexpr ValueName compressionTypeNames[] = {{0, "YUY2"}, {1, "MJPEG"}};

// The listed name of the value, or its signed decimal number.
template <std::size_t N>
KVR::String nameOf(const ValueName (&names)[N], std::int32_t value)
{
    // The first row with the value wins, so a duplicate further down a table would never be
    // reached.
    for (const ValueName& entry : names) {
        if (entry.value == value)
            return KVR::String(entry.name);
    }
    // An unlisted value is not an error: -7 comes back as "-7", so a value without a row still
    // gives a readable text.
    return KVR::String(std::string(Utils::Format("%") % static_cast<int>(value)));
}

} // namespace

// The enumeration converts implicitly to the std::int32_t that nameOf() compares, here and in the
// functions below that use it.
KVR::String FrameFormat_toString_p(FrameFormat value)
{
    return nameOf(frameFormatNames, value);
}

KVR::String Laser_toString_p(Laser value)
{
    return nameOf(laserNames, value);
}

KVR::String CoordinateSystemType_toString_p(CoordinateSystemType value)
{
    return nameOf(coordinateSystemTypeNames, value);
}

KVR::String CameraPlane_toString_p(CameraPlane value)
{
    return nameOf(cameraPlaneNames, value);
}

KVR::String PowerLineFrequency_toString_p(PowerLineFrequency value)
{
    return nameOf(powerLineFrequencyNames, value);
}

KVR::String ExposureAuto_toString_p(ExposureAuto value)
{
    return nameOf(exposureAutoNames, value);
}

KVR::String CompressionType_toString_p(CompressionType value)
{
    return nameOf(compressionTypeNames, value);
}

KVR::String Depth::CameraMode_toString_p(CameraMode value)
{
    return nameOf(cameraModeNames, value);
}

KVR::String Depth::ButtonID_toString_p(ButtonID value)
{
    return nameOf(buttonNames, value);
}

KVR::String Depth::ImuDataType_toString_p(ImuDataType value)
{
    return nameOf(imuDataTypeNames, value);
}

KVR::String DeviceEnumerations::Model_toString_p(Model value)
{
    return nameOf(modelNames, value);
}

// Capabilities are a set of bits, so this joins names instead of looking up one row. 3 gives
// "Color | Depth" and 20 gives "Audio | IMU", in table order. Bits without a row are left out,
// with no number in their place: 33 gives "Color", and both 0 and 32 give an empty text.
KVR::String DeviceEnumerations::Capabilities_toString_p(Capabilities value)
{
    std::string text;
    for (const ValueName& flag : capabilityNames) {
        if ((value & flag.value) == 0)
            continue;
        // The separator goes before every name but the first one found, so none leads or trails
        // whichever flags are set.
        if (!text.empty())
            text += " | ";
        text += flag.name;
    }
    return KVR::String(text);
}

KVR::String DepthNodeEnumerations::OverheatingStatus_toString_p(OverheatingStatus value)
{
    return nameOf(overheatingStatusNames, value);
}

KVR::String DepthNodeEnumerations::CameraMode_toString_p(CameraMode value)
{
    return nameOf(cameraModeNames, value);
}

} // namespace Kestravion
