// The file a video node's pre-rendered frames are served from: a header, then one slot a frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The rig renders each colour ring once (camera-model/frames/FrameRing.h) into a file beside the control
// area; the preloaded library maps it read-only and copies frame k mod count into the buffer of frame k, one
// copy a frame. The depth rings of a video node or an FPGA board take the same form in the memory of the
// process that owns the camera (emulation/RingImage.h, emulation/MeasuredDepthRings.h).
namespace Kestravion::Emulation {

struct FrameRingHeader
{
    static constexpr uint32_t expectedMagic = 0x4B524E47;
    static constexpr uint32_t maxFrames = 16;
    // Frames start at this offset, each in a slot of slotBytes.
    static constexpr uint32_t headerBytes = 4096;

    uint32_t magic = expectedMagic;
    uint32_t frameCount = 0;
    uint32_t slotBytes = 0;
    uint32_t frameBytes[maxFrames] = {};
    // Frames that differ only in their pixels' noise, laid out as camera-model/frames/RawDepthFrames.h's
    // RawDepthLayout says: pixelPlanes planes of planeBytes from a frame's start, the samples of pixel group
    // g at g × groupBytes of each. With 0 planes the frames are served whole.
    uint32_t pixelPlanes = 0;
    uint32_t planeBytes = 0;
    uint32_t groupBytes = 0;

    // Whether the counts and sizes agree: 1 to maxFrames frames, each within its slot, and pixel groups
    // that fill their planes within frames of one size.
    bool consistent() const;
};

// Frame number frame of a stream from the ring whose slots start at slots (headerBytes after the header),
// into destination, of which it fills at most capacity bytes; returns the frame's length. Whole frames
// come round the ring, frame mod frameCount. Frames that differ in their noise are new in every frame of
// the stream: a seed drawn from the frame's number picks for each pixel group the ring frame it comes from.
// The header must be consistent().
std::size_t copyRingFrame(const FrameRingHeader& header, const uint8_t* slots, uint64_t frame,
                          uint8_t* destination, std::size_t capacity);

// The ring of the video function at index for one pixel format and size, in the control area's folder.
inline std::string frameRingPath(const std::string& folder, std::size_t function, uint32_t pixelFormat,
                                 uint32_t width, uint32_t height)
{
    return folder + "/ring-" + std::to_string(function) + "-" + std::to_string(pixelFormat) + "-" +
           std::to_string(width) + "x" + std::to_string(height);
}

} // namespace Kestravion::Emulation
