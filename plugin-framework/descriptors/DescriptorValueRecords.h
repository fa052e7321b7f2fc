// The small value records that node descriptors hold: implementation id, ROM elements, intrinsics and
// extrinsics, thresholds, drift compensation, default camera controls and the selection profiles.
#pragma once

#include "plugin-framework/GUID.h"

#include "include/Kestravion/EnumerationValues.h"

#include <cstdint>
#include <string>

// Plain aggregates taking their fields in field order, so that descriptor tables can be written as data
// ({640, 480, 718.732F, ...}) and most of them as constexpr data.
namespace Kestravion {

// The camera product a node belongs to: its product GUID and its family name ("KV170", "KV290A", "ZQCDK").
struct ImplementationID
{
    GUID productGUID{};
    std::string implType;
};

struct IntrinsicParametersInternal
{
    int32_t width = 0;
    int32_t height = 0;
    // Focal lengths and principal point in pixels, radial (k) and tangential (p) distortion; k3 comes
    // before p1 and p2.
    float fx = 0.0F;
    float fy = 0.0F;
    float cx = 0.0F;
    float cy = 0.0F;
    float k1 = 0.0F;
    float k2 = 0.0F;
    float k3 = 0.0F;
    float p1 = 0.0F;
    float p2 = 0.0F;
};

// The intrinsics of one camera at one frame format. Trivially copyable.
struct CameraIntrinsics
{
    FrameFormat frameFormat = FRAME_FORMAT_UNKNOWN;
    IntrinsicParametersInternal parameters;
};

// From the depth to the colour camera: the rotation row by row, then the translation in millimetres. The
// default is the identity rotation with no translation.
struct ExtrinsicParametersInternal
{
    float R11 = 1.0F;
    float R12 = 0.0F;
    float R13 = 0.0F;
    float R21 = 0.0F;
    float R22 = 1.0F;
    float R23 = 0.0F;
    float R31 = 0.0F;
    float R32 = 0.0F;
    float R33 = 1.0F;
    float T1 = 0.0F;
    float T2 = 0.0F;
    float T3 = 0.0F;
};

// The range of a depth node's confidence threshold.
struct ConfidenceThresholdRange
{
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t step = 0;
    int32_t defaultValue = 0;
};

// A one-factor temperature drift compensation; the default {-1, 0.0} stands for none.
struct DriftCompensation
{
    int32_t sensor = -1;
    float coefficient = 0.0F;
};

// The overheating limits of one temperature sensor, in degrees Celsius.
struct OverheatingThreshold
{
    int32_t sensor = 0;
    // Below it the sensor counts as cooled down again.
    float coolDownTemperature = 0.0F;
    // At or above it the sensor is overheating and the user is warned.
    float warningTemperature = 0.0F;
    // At or above it the camera is shut down.
    float shutdownTemperature = 0.0F;
};

// The values a colour node's camera controls take when it starts; copied whole, never interpreted here.
struct CameraControls
{
    int32_t brightness = 0;
    int32_t contrast = 0;
    int32_t saturation = 0;
    int32_t hue = 0;
    int32_t gamma = 0;
    int32_t powerLineFrequency = 0;
    // In kelvin.
    int32_t whiteBalance = 0;
    int32_t sharpness = 0;
    int32_t exposure = 0;
    // 0 manual, 1 aperture priority, 2 auto, 3 shutter priority.
    int32_t exposureAuto = 2;
    bool whiteBalanceAuto = true;
    bool exposureAutoPriority = true;
    int32_t gain = 0;
};

namespace Core {

// Where a camera ROM element lies.
struct ROMElement
{
    uint32_t address = 0;
    uint32_t size = 0;
};

// The profile a node descriptor is selected with; it picks the default configuration. Descriptors list a
// default for each of the three.
enum Profile : int32_t
{
    // The enumerators' selection.
    PROFILE_DISCOVERY = 0,
    // Listed by the descriptors, selected by no caller of the system.
    PROFILE_RESERVED = 1,
    // The selection of the core's device and node servers: the default a streaming node starts with.
    PROFILE_STREAMING = 2,
};

} // namespace Core
} // namespace Kestravion
