// Rendering the emulated cameras' colour frames into ring files.
#include "emulation/rig/FrameRings.h"

#include "camera-model/frames/ColorFrames.h"
#include "camera-model/frames/FrameRing.h"
#include "emulation/FrameRingFile.h"
#include "emulation/RingImage.h"

#include <optional>
#include <stdexcept>
#include <vector>

namespace Kestravion::Emulation {
namespace {

// The colour bars of a colour node's format and size; none for a depth node's.
std::optional<Test::FrameRing> colorRing(const PixelFormat& format, const FrameSize& size)
{
    // Depth frames get no file here: FunctionState::ring() renders them on first use in the
    // process that reads them. Returning before bars is built also keeps the RawDepth case below
    // unreachable.
    if (format.content == FrameContent::RawDepth)
        return std::nullopt;
    const Test::ColorBars bars(static_cast<int>(size.width), static_cast<int>(size.height));
    switch (format.content) {
    case FrameContent::RawDepth:
        break;
    case FrameContent::Yuyv:
        // The lambda ignores both arguments, so each frame is drawn from the same bars. It holds
        // bars by reference and must not be called after this function returns.
        return Test::FrameRing([&](int, long long) { return Test::yuy2Frame(bars); }, colorRingFrames);
    case FrameContent::Mjpeg:
        return Test::FrameRing(
                [&](int, long long) { return Test::withoutHuffmanTables(Test::mjpegFrame(bars)); },
                colorRingFrames);
    }
    // Reached only by a content value outside the enumerators; main catches it, removes the rig's
    // folder and exits with 2 before the command starts.
    throw std::runtime_error("unknown frame content");
}

} // namespace

// Writes one file per colour format and size: two formats of three sizes each give six.
void renderFrameRings(const CameraDescription& camera, const std::string& folder)
{
    for (std::size_t index = 0; index < camera.video.size(); ++index) {
        const VideoFunction& function = camera.video[index];
        for (const PixelFormat& format : function.formats)
            for (const FrameSize& size : format.sizes) {
                if (const std::optional<Test::FrameRing> ring = colorRing(format, size))
                    writeRingFile(ringImage(*ring),
                                  frameRingPath(folder, index, format.pixelFormat, size.width, size.height));
            }
    }
}

} // namespace Kestravion::Emulation
