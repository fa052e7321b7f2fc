// The image size of each frame format, and the conversions between a frame format and its size.
#pragma once

#include "include/Kestravion/EnumerationValues.h"

#include <array>

namespace Kestravion {

struct FrameFormatSize
{
    FrameFormat format;
    int width;
    int height;
};

// Searched in this order; FRAME_FORMAT_UNKNOWN has no size.
inline constexpr std::array<FrameFormatSize, 15> frameFormatSizes{{
        {FRAME_FORMAT_QQVGA, 160, 120},
        {FRAME_FORMAT_QCIF, 176, 144},
        {FRAME_FORMAT_HQVGA, 240, 160},
        {FRAME_FORMAT_QVGA, 320, 240},
        {FRAME_FORMAT_CIF, 352, 288},
        {FRAME_FORMAT_HVGA, 480, 320},
        {FRAME_FORMAT_VGA, 640, 480},
        {FRAME_FORMAT_WXGA_H, 1280, 720},
        {FRAME_FORMAT_KV150, 320, 120},
        {FRAME_FORMAT_XGA, 1024, 768},
        {FRAME_FORMAT_SVGA, 800, 600},
        {FRAME_FORMAT_OVVGA, 636, 480},
        {FRAME_FORMAT_WHVGA, 640, 240},
        {FRAME_FORMAT_NHD, 640, 360},
        {FRAME_FORMAT_STEREOLR, 320, 480},
}};

namespace Plugin {

// Writes the format's width and height. A format without a size throws ArgumentPluginException
// "unsupported frame format \"<number>\"" and writes nothing.
void FrameFormat_toResolution(FrameFormat format, int* width, int* height);
// The first format of that exact size; any other size throws ArgumentPluginException
// "resolution <width>x<height> is unsupported".
FrameFormat FrameFormat_fromResolution(int width, int height);

} // namespace Plugin
} // namespace Kestravion
