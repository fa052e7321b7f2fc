// The names of the Video4Linux2 controls in the back end's messages.
#include "plugins/backends/v4l2/V4l2ControlTable.h"

#include "foundation/messages/Format.h"

#include <string_view>
#include <utility>

namespace Kestravion::Plugin {
namespace {

// Turns a control id into text for messages by a linear search of a fixed table, and falls back to
// the id in hexadecimal, so that a control without an entry can still be told apart.
constexpr std::pair<uint32_t, std::string_view> controlNames[] = {
        {V4L2_CID_BRIGHTNESS, "V4L2_CID_BRIGHTNESS"},
        {V4L2_CID_CONTRAST, "V4L2_CID_CONTRAST"},
        {V4L2_CID_SATURATION, "V4L2_CID_SATURATION"},
        {V4L2_CID_HUE, "V4L2_CID_HUE"},
        {V4L2_CID_AUTO_WHITE_BALANCE, "V4L2_CID_AUTO_WHITE_BALANCE"},
        {V4L2_CID_GAMMA, "V4L2_CID_GAMMA"},
        {V4L2_CID_AUTOGAIN, "V4L2_CID_AUTOGAIN"},
        {V4L2_CID_GAIN, "V4L2_CID_GAIN"},
        {V4L2_CID_POWER_LINE_FREQUENCY, "V4L2_CID_POWER_LINE_FREQUENCY"},
        {V4L2_CID_WHITE_BALANCE_TEMPERATURE, "V4L2_CID_WHITE_BALANCE_TEMPERATURE"},
        {V4L2_CID_SHARPNESS, "V4L2_CID_SHARPNESS"},
        {V4L2_CID_EXPOSURE_AUTO, "V4L2_CID_EXPOSURE_AUTO"},
        {V4L2_CID_EXPOSURE_ABSOLUTE, "V4L2_CID_EXPOSURE_ABSOLUTE"},
        {V4L2_CID_EXPOSURE_AUTO_PRIORITY, "V4L2_CID_EXPOSURE_AUTO_PRIORITY"},
};

} // namespace

std::string v4l2ControlName(uint32_t id)
{
    // The ids are distinct, so the order of the entries does not affect the result.
    for (const auto& [controlId, name] : controlNames) {
        if (controlId == id)
            return std::string(name);
    }
    // V4L2_CID_BACKLIGHT_COMPENSATION (0x0098091c), for example, has no entry and comes out as
    // "0x98091c", without the leading zeros.
    return Utils::Format("0x%{:x}") % id;
}

} // namespace Kestravion::Plugin
