// Rendering the emulated cameras' frames into ring files.
#include "emulation/rig/FrameRings.h"

#include "camera-model/KV150CameraModel.h"
#include "camera-model/KV170V1CameraModel.h"
#include "camera-model/KV17Xv3CameraModel.h"
#include "camera-model/KV1xxCameraModel.h"
#include "camera-model/frames/ColorFrames.h"
#include "camera-model/frames/FrameRing.h"
#include "camera-model/frames/RawDepthFrames.h"
#include "emulation/FrameRingFile.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace Kestravion::Emulation {
namespace {

// A plane 1.2 m away.
Test::DepthScene barePlane()
{
    Test::DepthScene scene;
    scene.distance = 1.2;
    scene.amplitude = 1200;
    return scene;
}

// A sloped floor with a box in front of it, 1.2 m away, with a little noise.
Test::DepthScene sceneOf(uint32_t width, uint32_t height)
{
    Test::DepthScene scene = barePlane();
    scene.slopePerColumn = 0.002;
    scene.stepHeight = -0.3;
    scene.width = static_cast<int>(width);
    scene.height = static_cast<int>(height);
    scene.noise = 0.004;
    return scene;
}

// The bytes of a function's memories written at an address, at most count of them.
std::vector<uint8_t> memoryAt(const VideoFunction& function, uint16_t address, std::size_t count)
{
    for (const MemoryItem& item : function.memories)
        if (item.address == address)
            return {item.bytes.begin(), item.bytes.begin() + std::min(count, item.bytes.size())};
    return {};
}

// The scene the function's depth frames show, as its camera measures it (its modulation, lens and image
// size); the noise seed is each ring frame's own.
Test::DepthScene measuredScene(const VideoFunction& function, const FrameSize& size)
{
    Test::DepthScene scene = sceneOf(size.width, size.height);
    if (function.kv1xx)
        CameraModel::KV1xxCameraModel::measureScene(*function.kv1xx, function.rawFourCC, scene);
    if (function.kv17xv3)
        CameraModel::KV17Xv3CameraModel::measureScene(*function.kv17xv3, scene);
    if (function.kv170v1)
        CameraModel::KV170V1CameraModel::measureScene(*function.kv170v1, scene);
    if (function.bridge == BridgeKind::KV150)
        CameraModel::KV150CameraModel::measureScene(
                [&](uint16_t address, std::size_t count) { return memoryAt(function, address, count); },
                function.rawFourCC, scene);
    return scene;
}

// A ring and how its frames may be mixed (no layout: served whole).
struct RenderedRing
{
    Test::FrameRing ring;
    Test::RawDepthLayout layout;
};

RenderedRing renderRing(const VideoFunction& function, const PixelFormat& format, const FrameSize& size)
{
    switch (format.content) {
    case FrameContent::RawDepth: {
        const Test::DepthScene measured = measuredScene(function, size);
        // The camera's image may fill only the start of the frame its driver declares.
        const auto code = static_cast<Core::FourCCs>(function.rawFourCC);
        const std::size_t frameBytes =
                Test::rawDepthFrameSize(code, static_cast<int>(size.width), static_cast<int>(size.height));
        Test::FrameRing ring(
                [&](int index, long long) {
                    Test::DepthScene scene = measured;
                    scene.noiseSeed = static_cast<uint32_t>(index);
                    std::vector<uint8_t> frame = Test::rawDepthFrame(code, scene.width, scene.height, scene);
                    if (frame.size() > frameBytes)
                        throw std::runtime_error("the camera's depth image does not fit its frames");
                    frame.resize(frameBytes, 0);
                    return frame;
                },
                depthRingFrames);
        return {std::move(ring), Test::rawDepthFrameLayout(code, measured.width, measured.height)};
    }
    case FrameContent::Yuyv: {
        const Test::ColorBars bars(static_cast<int>(size.width), static_cast<int>(size.height));
        return {Test::FrameRing([&](int, long long) { return Test::yuy2Frame(bars); }, colorRingFrames), {}};
    }
    case FrameContent::Mjpeg: {
        const Test::ColorBars bars(static_cast<int>(size.width), static_cast<int>(size.height));
        return {Test::FrameRing(
                        [&](int, long long) { return Test::withoutHuffmanTables(Test::mjpegFrame(bars)); },
                        colorRingFrames),
                {}};
    }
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

void writeRing(const Test::FrameRing& ring, const std::string& path, const Test::RawDepthLayout& layout = {})
{
    FrameRingHeader header;
    header.pixelPlanes = static_cast<uint32_t>(layout.planes);
    header.planeBytes = static_cast<uint32_t>(layout.planeBytes);
    header.groupBytes = static_cast<uint32_t>(layout.groupBytes);
    header.frameCount = static_cast<uint32_t>(std::min<int>(ring.count(), FrameRingHeader::maxFrames));
    header.slotBytes = static_cast<uint32_t>(ring.largestFrame());
    std::vector<char> headerBytes(FrameRingHeader::headerBytes, 0);
    for (uint32_t i = 0; i < header.frameCount; ++i)
        header.frameBytes[i] = static_cast<uint32_t>(ring.frame(i).size());
    std::copy_n(reinterpret_cast<const char*>(&header), sizeof header, headerBytes.begin());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(headerBytes.data(), static_cast<std::streamsize>(headerBytes.size()));
    const std::vector<char> padding(header.slotBytes, 0);
    for (uint32_t i = 0; i < header.frameCount; ++i) {
        const auto frame = ring.frame(i);
        file.write(reinterpret_cast<const char*>(frame.data()), static_cast<std::streamsize>(frame.size()));
        file.write(padding.data(), static_cast<std::streamsize>(header.slotBytes - frame.size()));
    }
    if (!file.flush())
        throw std::runtime_error("cannot write the frame ring " + path);
}

} // namespace

void renderFrameRings(const CameraDescription& camera, const std::string& folder)
{
    for (std::size_t index = 0; index < camera.video.size(); ++index) {
        const VideoFunction& function = camera.video[index];
        for (const PixelFormat& format : function.formats)
            for (const FrameSize& size : format.sizes) {
                const RenderedRing rendered = renderRing(function, format, size);
                writeRing(rendered.ring,
                          frameRingPath(folder, index, format.pixelFormat, size.width, size.height),
                          rendered.layout);
            }
    }
    for (std::size_t index = 0; index < camera.devices.size(); ++index) {
        const FpgaBoard* board = camera.devices[index].fpgaBoard;
        if (!board)
            continue;
        const std::string ring = usbFrameRingPath(folder, index);
        writeRing(renderBoardRing(*board), ring);
        for (std::size_t mode = 0; mode < board->modeFrames.size(); ++mode)
            writeRing(renderBoardRing(board->modeFrames[mode]), usbModeFrameRingPath(ring, mode));
    }
}

} // namespace Kestravion::Emulation
