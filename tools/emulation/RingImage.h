// A ring of frames held in memory as a ring file holds it (emulation/FrameRingFile.h).
#pragma once

#include "camera-model/frames/FrameRing.h"
#include "camera-model/frames/RawDepthFrames.h"
#include "emulation/FrameRingFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Kestravion::Emulation {

// The header, then the slots the header's frames lie in.
struct RingImage
{
    FrameRingHeader header;
    std::vector<uint8_t> slots;
};

// Depth frames of a ring differ by their noise: a stream mixes them pixel group by pixel group anew in every
// frame (emulation/FrameRingFile.h); colour frames repeat.
inline constexpr int depthRingFrames = 8;
inline constexpr int colorRingFrames = 2;

// The image of ring's first FrameRingHeader::maxFrames frames, whose pixel groups lie as layout says (none:
// served whole).
RingImage ringImage(const Test::FrameRing& ring, const Test::RawDepthLayout& layout = {});

// The depth frames of a camera that measures scene (camera-model/MeasuringCamera.h) in frames of
// rawFourCC (Core::FourCCs) of frameBytes: the scene's image at the start of each, the rest zeros, the
// noise of each frame its own, and "M8IQ" frames carrying metadata in the sign bits of the whole frame, so
// that the block ends where the frame does. Throws std::invalid_argument for a
// FourCC or image size no raw depth frame has, and std::runtime_error for an image larger than frameBytes.
RingImage measuredDepthRing(const Test::DepthScene& scene, uint32_t rawFourCC, std::size_t frameBytes,
                            const Test::FrameMetadata& metadata = {});

// Fills a bulk transfer of capacity bytes with the ring's frame number frame (copyRingFrame), repeated or cut
// to the transfer's length, as an FX2 board whose transfers the host sizes sends it.
void fillRingTransfer(const RingImage& ring, uint64_t frame, uint8_t* data, std::size_t capacity);

// Writes the image to a ring file at path. Throws std::runtime_error.
void writeRingFile(const RingImage& image, const std::string& path);

} // namespace Kestravion::Emulation
