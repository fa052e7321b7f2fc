// The depth rings of one emulated camera as it measures its scene, rendered in the process that owns the
// camera when its programming first asks for them.
#pragma once

#include "camera-model/MeasuringCamera.h"
#include "camera-model/frames/DepthScene.h"
#include "camera-model/frames/FrameMetadata.h"
#include "emulation/RingImage.h"

#include <cstddef>
#include <cstdint>
#include <list>

namespace Kestravion::Emulation {

// A camera's state (registers, memories) lives in the process that opens its nodes, and so does what it
// measures with: each frame asks the camera (CameraModel::MeasuringCamera) and is served from the ring of
// that measurement, so a mode the host programs, while streaming or between streams, shows from the next
// frame on. A ring is rendered the first time a measurement is asked for (a few milliseconds for a QQVGA
// ring) and kept, the most recently used first, up to keptRings: a host that switches modes back and forth
// renders each once, and one that writes ever new values cannot fill the memory.
//
// Threads: one at a time (the video node's mutex guards it).
class MeasuredDepthRings
{
public:
    static constexpr std::size_t keptRings = 8;

    // The ring of frames of frameBytes showing scene as camera measures it now, in the layout it sends
    // them in: rawFourCC (Core::FourCCs), the node's described layout, unless the camera's programming picks
    // another; "M8IQ" frames carry the metadata the camera reports now. The scene's size is the frame's
    // image; the camera may change it to its lens's. Throws as measuredDepthRing, keeping the rings it had.
    const RingImage& ring(const CameraModel::MeasuringCamera& camera, Test::DepthScene scene,
                          uint32_t rawFourCC, std::size_t frameBytes);

    // Rings rendered so far, kept or not.
    std::size_t rendered() const { return m_rendered; }

private:
    struct Ring
    {
        Test::DepthScene measured;
        Test::FrameMetadata metadata;
        // The layout the camera sends the frames in.
        uint32_t rawFourCC;
        std::size_t frameBytes;
        RingImage image;
    };

    std::list<Ring> m_rings;
    std::size_t m_rendered = 0;
};

} // namespace Kestravion::Emulation
