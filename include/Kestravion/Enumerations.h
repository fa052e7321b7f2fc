// The public enumerations with the functions that name them; their values are in EnumerationValues.h.
#pragma once

#include <Kestravion/EnumerationValues.h>
#include <Kestravion/String.h>

#include <string>

namespace Kestravion {

// Every enumeration is a signed 32-bit integer in memory and on the wire, and its values never change.
// Each one has a library function that names a value, as a KVR::String (the _p form), and an inline form
// that returns a std::string made in the caller's code. A value without a name is written as its signed
// decimal number. Any thread may call them; they send nothing to the server.

KVR::String FrameFormat_toString_p(FrameFormat value);
KVR::String Laser_toString_p(Laser value);
KVR::String CoordinateSystemType_toString_p(CoordinateSystemType value);
KVR::String CameraPlane_toString_p(CameraPlane value);
KVR::String PowerLineFrequency_toString_p(PowerLineFrequency value);
KVR::String ExposureAuto_toString_p(ExposureAuto value);
KVR::String CompressionType_toString_p(CompressionType value);

inline std::string FrameFormat_toString(FrameFormat value)
{
    return KVR::toStdString(FrameFormat_toString_p(value));
}
inline std::string Laser_toString(Laser value)
{
    return KVR::toStdString(Laser_toString_p(value));
}
inline std::string CoordinateSystemType_toString(CoordinateSystemType value)
{
    return KVR::toStdString(CoordinateSystemType_toString_p(value));
}
inline std::string CameraPlane_toString(CameraPlane value)
{
    return KVR::toStdString(CameraPlane_toString_p(value));
}
inline std::string PowerLineFrequency_toString(PowerLineFrequency value)
{
    return KVR::toStdString(PowerLineFrequency_toString_p(value));
}
inline std::string ExposureAuto_toString(ExposureAuto value)
{
    return KVR::toStdString(ExposureAuto_toString_p(value));
}
inline std::string CompressionType_toString(CompressionType value)
{
    return KVR::toStdString(CompressionType_toString_p(value));
}

namespace Depth {

KVR::String CameraMode_toString_p(CameraMode value);
KVR::String ButtonID_toString_p(ButtonID value);
KVR::String ImuDataType_toString_p(ImuDataType value);

inline std::string CameraMode_toString(CameraMode value)
{
    return KVR::toStdString(CameraMode_toString_p(value));
}
inline std::string ButtonID_toString(ButtonID value)
{
    return KVR::toStdString(ButtonID_toString_p(value));
}
inline std::string ImuDataType_toString(ImuDataType value)
{
    return KVR::toStdString(ImuDataType_toString_p(value));
}

} // namespace Depth

// The enumerations of the Device handle: Device derives from this, so they read Device::Model,
// Device::Model_toString_p and so on.
struct DeviceEnumerations : DeviceEnumerationValues
{

    static KVR::String Model_toString_p(Model value);
    // The names of the set flags joined by " | ", in flag order; other bits are ignored, so 0 gives "".
    static KVR::String Capabilities_toString_p(Capabilities value);

    static std::string Model_toString(Model value) { return KVR::toStdString(Model_toString_p(value)); }
    static std::string Capabilities_toString(Capabilities value)
    {
        return KVR::toStdString(Capabilities_toString_p(value));
    }
};

// The enumerations of the DepthNode handle (through DepthNodeValues, which DepthNode derives from).
// DepthNode::CameraMode is a type of its own, with the values and names of Depth::CameraMode.
struct DepthNodeEnumerations : DepthNodeEnumerationValues
{

    static KVR::String OverheatingStatus_toString_p(OverheatingStatus value);
    static KVR::String CameraMode_toString_p(CameraMode value);

    static std::string OverheatingStatus_toString(OverheatingStatus value)
    {
        return KVR::toStdString(OverheatingStatus_toString_p(value));
    }
    static std::string CameraMode_toString(CameraMode value)
    {
        return KVR::toStdString(CameraMode_toString_p(value));
    }
};

} // namespace Kestravion
