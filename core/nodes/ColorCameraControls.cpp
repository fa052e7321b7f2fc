// The camera-control table of the colour node, its range test and the defaults a node opens with.
#include "core/nodes/ColorCameraControls.h"

#include "foundation/messages/Format.h"

namespace Kestravion::Core {

namespace {

using Kind = ColorControlKind;
using Range = CameraControlRanges;
using C = CameraControls;

// Describes each camera control as a table row and lets the read, write and default functions work
// from that row instead of a switch per control. A row names its storage through a member pointer,
// either an int field or a bool field, and the other pointer is null. The range test stands apart
// and sees only the range record and a value.
constexpr ColorControlRow plain(ColorControl control, const char* property, const char* supportName,
                                Range::Index range, IO::CameraControlsEnum id, int32_t C::*value)
{
    // The property name serves as parameter name too, and the control is its own partner because
    // no second value goes with it.
    return {control, property, supportName, Kind::Plain, range, id, property, value, nullptr, control};
}

} // namespace

// Rows must stay in ColorControl order, since colorControlRow indexes by the enum's number without
// comparing the row's control.
const std::array<ColorControlRow, 12> colorControlTable = {{
        plain(ColorControl::Brightness, "brightness", "Brightness", Range::BRIGHTNESS,
              IO::CAMERA_CONTROL_BRIGHTNESS, &C::brightness),
        plain(ColorControl::Contrast, "contrast", "Contrast", Range::CONTRAST, IO::CAMERA_CONTROL_CONTRAST,
              &C::contrast),
        plain(ColorControl::Saturation, "saturation", "Saturation", Range::SATURATION,
              IO::CAMERA_CONTROL_SATURATION, &C::saturation),
        plain(ColorControl::Hue, "hue", "Hue", Range::HUE, IO::CAMERA_CONTROL_HUE, &C::hue),
        plain(ColorControl::Gamma, "gamma", "Gamma", Range::GAMMA, IO::CAMERA_CONTROL_GAMMA, &C::gamma),
        {ColorControl::WhiteBalance, "whiteBalance", "WhiteBalance", Kind::Manual, Range::WHITE_BALANCE,
         IO::CAMERA_CONTROL_WHITE_BALANCE, "WhiteBalance", &C::whiteBalance, nullptr,
         ColorControl::WhiteBalanceAuto},
        plain(ColorControl::Sharpness, "sharpness", "Sharpness", Range::SHARPNESS,
              IO::CAMERA_CONTROL_SHARPNESS, &C::sharpness),
        plain(ColorControl::Gain, "gain", "Gain", Range::GAIN, IO::CAMERA_CONTROL_GAIN, &C::gain),
        {ColorControl::Exposure, "exposure", "Exposure", Kind::Manual, Range::EXPOSURE,
         IO::CAMERA_CONTROL_EXPOSURE, "Exposure", &C::exposure, nullptr, ColorControl::ExposureAuto},
        {ColorControl::ExposureAuto, "exposureAuto", "ExposureAuto", Kind::AutoMode, Range::EXPOSURE,
         IO::CAMERA_CONTROL_EXPOSURE, "ExposureAuto", &C::exposureAuto, nullptr, ColorControl::Exposure},
        {ColorControl::ExposureAutoPriority, "exposureAutoPriority", "ExposureAutoPriority", Kind::Fixed,
         Range::EXPOSURE_AUTO_PRIORITY, IO::CAMERA_CONTROL_EXPOSURE_AUTO_PRIORITY, "ExposureAutoPriority",
         nullptr, &C::exposureAutoPriority, ColorControl::ExposureAutoPriority},
        {ColorControl::WhiteBalanceAuto, "whiteBalanceAuto", "WhiteBalanceAuto", Kind::AutoMode,
         Range::WHITE_BALANCE, IO::CAMERA_CONTROL_WHITE_BALANCE, "WhiteBalanceAuto", nullptr,
         &C::whiteBalanceAuto, ColorControl::WhiteBalance},
}};

int32_t readControl(const CameraControls& controls, ColorControl control)
{
    const ColorControlRow& row = colorControlRow(control);
    return row.value ? controls.*row.value : (controls.*row.flag ? 1 : 0);
}

void writeControl(CameraControls& controls, ColorControl control, int32_t value)
{
    const ColorControlRow& row = colorControlRow(control);
    // An int field keeps the number, so exposureAuto 2 reads back as 2; a bool field keeps only
    // zero or non-zero, so 2 reads back as 1.
    if (row.value)
        controls.*row.value = value;
    else
        controls.*row.flag = value != 0;
}

bool isInControlRange(const CameraControlRange& range, std::int64_t value)
{
    const std::int64_t min = range.min;
    const std::int64_t max = range.max;
    if (min > max || value < min || value > max)
        return false;
    // The grid starts at min, not at zero: with min -10, max 10 and step 3, -7 passes (3 % 3 = 0),
    // but max itself is refused (20 % 3 = 2). Testing step first also avoids a division by zero.
    return range.step <= 0 || (value - min) % range.step == 0;
}

std::string controlRangeMessage(const CameraControlRange& range, std::int64_t value)
{
    return Utils::Format("out of range (min: %, max: %, step: %): asked %") % range.min % range.max %
           range.step % value;
}

CameraControls defaultControlValues(const CameraControls& pluginDefaults, const CameraControlRanges& ranges)
{
    CameraControls controls = pluginDefaults;
    // Auto modes are skipped because exposureAuto shares the exposure range and would otherwise
    // take the exposure value's default as its mode.
    for (const ColorControlRow& row : colorControlTable) {
        // Gain keeps the plug-in's default.
        if (row.kind != ColorControlKind::Fixed && row.value && row.kind != ColorControlKind::AutoMode &&
            row.control != ColorControl::Gain)
            controls.*row.value = ranges.ranges[row.range].defaultValue;
    }
    const CameraControlRange& exposure = ranges.ranges[Range::EXPOSURE];
    // Without an auto mode, the plug-in's own exposureAuto stays.
    if (exposure.autoAvailable)
        controls.exposureAuto = exposure.autoDefault ? 2 : 0;
    // Set without an availability test, so the plug-in's value is always replaced here.
    controls.whiteBalanceAuto = ranges.ranges[Range::WHITE_BALANCE].autoDefault;
    if (ranges.ranges[Range::EXPOSURE_AUTO_PRIORITY].available)
        controls.exposureAutoPriority = false;
    return controls;
}

} // namespace Kestravion::Core
