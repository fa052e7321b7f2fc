// The value types the video requests carry between node plug-ins and back ends: camera control numbers and
// values, control ranges, and the region of interest.
#pragma once

#include <cstdint>

// The device layer copies these unchanged; their meaning is agreed between the node plug-ins that fill them
// and the back ends that read them.
namespace Kestravion {

namespace IO {

// One camera control, as the colour node plug-ins name it to the back ends.
enum CameraControlsEnum : int32_t
{
    CAMERA_CONTROL_BRIGHTNESS = 0,
    CAMERA_CONTROL_CONTRAST = 1,
    CAMERA_CONTROL_SATURATION = 2,
    CAMERA_CONTROL_HUE = 3,
    CAMERA_CONTROL_GAMMA = 4,
    // White balance temperature with its auto mode.
    CAMERA_CONTROL_WHITE_BALANCE = 5,
    CAMERA_CONTROL_SHARPNESS = 6,
    // Absolute exposure with its auto mode (an ExposureAuto value).
    CAMERA_CONTROL_EXPOSURE = 7,
    // Availability only.
    CAMERA_CONTROL_AUTO_EXPOSURE = 8,
    CAMERA_CONTROL_EXPOSURE_AUTO_PRIORITY = 9,
    // Availability only.
    CAMERA_CONTROL_WHITE_BALANCE_AUTO = 10,
    CAMERA_CONTROL_POWER_LINE_FREQUENCY = 11,
    CAMERA_CONTROL_GAIN = 12,
};

// The value given to one control: the value itself, then a word some controls read as their auto mode.
struct CameraControlValue
{
    int32_t value = 0;
    int32_t mode = 0;

    friend constexpr bool operator==(const CameraControlValue&, const CameraControlValue&) = default;
};

} // namespace IO

// What a device reports about one camera control. The node sets the requested flags; the back end fills the
// others for every requested record and leaves the rest as they came.
struct CameraControlRange
{
    bool requested = false;
    bool available = false;
    // The auto-mode flags concern only the white-balance and exposure records.
    bool autoRequested = false;
    bool autoAvailable = false;
    bool autoDefault = false;
    int32_t min = 0;
    int32_t max = 0;
    // Values are min plus a multiple of step.
    int32_t step = 0;
    int32_t defaultValue = 0;

    friend constexpr bool operator==(const CameraControlRange&, const CameraControlRange&) = default;
};

// The ranges of the ten controls a colour node offers, in the order of the enumerators below.
struct CameraControlRanges
{
    enum Index
    {
        BRIGHTNESS = 0,
        CONTRAST,
        SATURATION,
        HUE,
        GAMMA,
        WHITE_BALANCE,
        SHARPNESS,
        EXPOSURE,
        EXPOSURE_AUTO_PRIORITY,
        GAIN,
        COUNT
    };

    CameraControlRange ranges[COUNT];

    friend constexpr bool operator==(const CameraControlRanges&, const CameraControlRanges&) = default;
};

// A rectangle of the sensor image, in pixels.
struct RegionOfInterestInternal
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    friend constexpr bool operator==(const RegionOfInterestInternal&,
                                     const RegionOfInterestInternal&) = default;
};

} // namespace Kestravion
