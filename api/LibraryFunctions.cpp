// The library's free functions: version, active lasers and the frame formats' image sizes.
#include <Kestravion/Enumerations.h>
#include <Kestravion/Library.h>

#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/FrameFormats.h"
#include "remote/ExceptionFactoryPrivate.h"
#include "remote/SdkVersion.h"

namespace Kestravion {

Version getLibraryVersion()
{
    return sdkVersion();
}

bool isLaserActive(Laser laser, std::uint32_t activeLasers)
{
    // For a laser value of 2, a mask of 6 leaves 2 and gives true, while a mask of 5 leaves 0 and
    // gives false. A laser value of 0 gives false with any mask.
    return (static_cast<std::uint32_t>(laser) & activeLasers) != 0;
}

void FrameFormat_toResolution(FrameFormat format, std::int32_t* width, std::int32_t* height)
{
    // The locals keep the caller's variables untouched when the format is refused: either both are
    // written or neither. Both pointers must be valid, as they are written without a test.
    int foundWidth = 0;
    int foundHeight = 0;
    try {
        Plugin::FrameFormat_toResolution(format, &foundWidth, &foundHeight);
    } catch (const Plugin::PluginException&) {
        throw PArgumentException::create("frameFormat", "unsupported frame format \"%\"",
                                         FrameFormat_toString(format));
    }
    *width = foundWidth;
    *height = foundHeight;
}

FrameFormat FrameFormat_fromResolution(std::int32_t width, std::int32_t height)
{
    try {
        return Plugin::FrameFormat_fromResolution(width, height);
    } catch (const Plugin::PluginException&) {
        // Callers get the public exception in place of the plugin framework's own; 100 and 50 give
        // "resolution 100x50 is unsupported".
        throw PArgumentException::create("width, height", "resolution %x% is unsupported", width, height);
    }
}

} // namespace Kestravion
