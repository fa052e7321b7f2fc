// Rendering the emulated cameras' colour frames and FPGA boards' frames into ring files.
#include "emulation/rig/FrameRings.h"

#include "camera-model/frames/ColorFrames.h"
#include "camera-model/frames/FrameRing.h"
#include "camera-model/frames/RawDepthFrames.h"
#include "emulation/EmulatedScene.h"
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
    if (format.content == FrameContent::RawDepth)
        return std::nullopt;
    const Test::ColorBars bars(static_cast<int>(size.width), static_cast<int>(size.height));
    switch (format.content) {
    case FrameContent::RawDepth:
        break;
    case FrameContent::Yuyv:
        return Test::FrameRing([&](int, long long) { return Test::yuy2Frame(bars); }, colorRingFrames);
    case FrameContent::Mjpeg:
        return Test::FrameRing(
                [&](int, long long) { return Test::withoutHuffmanTables(Test::mjpegFrame(bars)); },
                colorRingFrames);
    }
    throw std::runtime_error("unknown frame content");
}

// The board's frames (or those of one of its modes): the bare plane of the scene, without its relief and
// noise, so that every pixel's Z can be held to it, at the board's modulation through the lens of its rows.
Test::FrameRing renderBoardRing(const FpgaBoard& board)
{
    return Test::FrameRing(
            [&](int, long long) {
                Test::DepthScene scene = barePlane();
                scene.frequency1 = board.modulationMHz;
                scene.frequency2 = board.modulation2MHz;
                scene.modeBit = board.modeBit;
                scene.focalLengthX = board.focalLengthX;
                scene.focalLengthY = board.focalLengthY;
                scene.principalPointX = board.principalPointX;
                scene.principalPointY = board.principalPointY;
                scene.k1 = board.k1;
                scene.k2 = board.k2;
                scene.k3 = board.k3;
                return Test::rawDepthFrame(static_cast<Core::FourCCs>(board.rawFourCC),
                                           static_cast<int>(board.width), static_cast<int>(board.height),
                                           scene);
            },
            1);
}

} // namespace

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
    for (std::size_t index = 0; index < camera.devices.size(); ++index) {
        const FpgaBoard* board = camera.devices[index].fpgaBoard;
        if (!board)
            continue;
        const std::string ring = usbFrameRingPath(folder, index);
        writeRingFile(ringImage(renderBoardRing(*board)), ring);
        for (std::size_t mode = 0; mode < board->modeFrames.size(); ++mode)
            writeRingFile(ringImage(renderBoardRing(board->modeFrames[mode])),
                          usbModeFrameRingPath(ring, mode));
    }
}

} // namespace Kestravion::Emulation
