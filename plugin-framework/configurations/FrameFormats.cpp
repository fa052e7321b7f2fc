// The conversions between a frame format and its image size.
#include "plugin-framework/configurations/FrameFormats.h"

#include "foundation/messages/Format.h"
#include "plugin-framework/PluginException.h"

namespace Kestravion::Plugin {

// Both conversions search frameFormatSizes from the front, one by format and one by exact width
// and height, and throw when nothing matches, so a new format needs only a table entry.
void FrameFormat_toResolution(FrameFormat format, int* width, int* height)
{
    for (const FrameFormatSize& size : frameFormatSizes) {
        if (size.format == format) {
            *width = size.width;
            *height = size.height;
            return;
        }
    }
    throw ArgumentPluginException(Utils::Format("unsupported frame format \"%\"") % static_cast<int>(format));
}

FrameFormat FrameFormat_fromResolution(int width, int height)
{
    // No two entries share a size, so 640x480 can only give FRAME_FORMAT_VGA.
    for (const FrameFormatSize& size : frameFormatSizes) {
        if (size.width == width && size.height == height)
            return size.format;
    }
    throw ArgumentPluginException(Utils::Format("resolution %x% is unsupported") % width % height);
}

} // namespace Kestravion::Plugin
