// The Video4Linux2 controls behind the back end's camera controls: the ten range records and the names the
// messages give.
#pragma once

#include "plugin-framework/nodes/DeviceControlValues.h"

#include <array>
#include <cstdint>
#include <linux/videodev2.h>
#include <string>

namespace Kestravion::Plugin {

// One record of CameraControlRanges: the control its range is read from, the control that tells its auto
// mode (0 for none) with the default that means the auto mode is on, and the camera control numbers whose
// availability the record gives.
struct V4l2RangeRecord
{
    uint32_t id;
    uint32_t autoId;
    int32_t autoOnDefault;
    std::array<int, 2> controls;
};

inline constexpr int noControl = -1;

inline constexpr std::array<V4l2RangeRecord, CameraControlRanges::COUNT> v4l2RangeRecords{{
        {V4L2_CID_BRIGHTNESS, 0, 0, {IO::CAMERA_CONTROL_BRIGHTNESS, noControl}},
        {V4L2_CID_CONTRAST, 0, 0, {IO::CAMERA_CONTROL_CONTRAST, noControl}},
        {V4L2_CID_SATURATION, 0, 0, {IO::CAMERA_CONTROL_SATURATION, noControl}},
        {V4L2_CID_HUE, 0, 0, {IO::CAMERA_CONTROL_HUE, noControl}},
        {V4L2_CID_GAMMA, 0, 0, {IO::CAMERA_CONTROL_GAMMA, noControl}},
        {V4L2_CID_WHITE_BALANCE_TEMPERATURE,
         V4L2_CID_AUTO_WHITE_BALANCE,
         1,
         {IO::CAMERA_CONTROL_WHITE_BALANCE, IO::CAMERA_CONTROL_WHITE_BALANCE_AUTO}},
        {V4L2_CID_SHARPNESS, 0, 0, {IO::CAMERA_CONTROL_SHARPNESS, noControl}},
        // The exposure's auto mode is on when its menu defaults to V4L2_EXPOSURE_AUTO (0).
        {V4L2_CID_EXPOSURE_ABSOLUTE,
         V4L2_CID_EXPOSURE_AUTO,
         0,
         {IO::CAMERA_CONTROL_EXPOSURE, IO::CAMERA_CONTROL_AUTO_EXPOSURE}},
        {V4L2_CID_EXPOSURE_AUTO_PRIORITY, 0, 0, {IO::CAMERA_CONTROL_EXPOSURE_AUTO_PRIORITY, noControl}},
        {V4L2_CID_GAIN, 0, 0, {IO::CAMERA_CONTROL_GAIN, noControl}},
}};

// The controls that camera control numbers 0-4, 6 and 12 write directly; 0 for the others.
inline constexpr std::array<uint32_t, 13> v4l2DirectControls{V4L2_CID_BRIGHTNESS,
                                                             V4L2_CID_CONTRAST,
                                                             V4L2_CID_SATURATION,
                                                             V4L2_CID_HUE,
                                                             V4L2_CID_GAMMA,
                                                             0,
                                                             V4L2_CID_SHARPNESS,
                                                             0,
                                                             0,
                                                             0,
                                                             0,
                                                             0,
                                                             V4L2_CID_GAIN};

// "V4L2_CID_BRIGHTNESS" and the like; "0x<hex>" for a control without a name.
std::string v4l2ControlName(uint32_t id);

} // namespace Kestravion::Plugin
