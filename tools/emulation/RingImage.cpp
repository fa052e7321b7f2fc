// Rings of frames in memory, the depth rings of a measured scene, and ring files.
#include "emulation/RingImage.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace Kestravion::Emulation {

RingImage ringImage(const Test::FrameRing& ring, const Test::RawDepthLayout& layout)
{
    RingImage image;
    FrameRingHeader& header = image.header;
    header.pixelPlanes = static_cast<uint32_t>(layout.planes);
    header.planeBytes = static_cast<uint32_t>(layout.planeBytes);
    header.groupBytes = static_cast<uint32_t>(layout.groupBytes);
    header.frameCount = static_cast<uint32_t>(std::min<int>(ring.count(), FrameRingHeader::maxFrames));
    header.slotBytes = static_cast<uint32_t>(ring.largestFrame());
    image.slots.assign(std::size_t{header.frameCount} * header.slotBytes, 0);
    for (uint32_t i = 0; i < header.frameCount; ++i) {
        const auto frame = ring.frame(i);
        header.frameBytes[i] = static_cast<uint32_t>(frame.size());
        std::copy(frame.begin(), frame.end(), image.slots.begin() + std::size_t{i} * header.slotBytes);
    }
    return image;
}

RingImage measuredDepthRing(const Test::DepthScene& scene, uint32_t rawFourCC, std::size_t frameBytes,
                            const Test::FrameMetadata& metadata)
{
    const auto code = static_cast<Core::FourCCs>(rawFourCC);
    const Test::FrameRing ring(
            [&](int index, long long) {
                Test::DepthScene frameScene = scene;
                frameScene.noiseSeed = static_cast<uint32_t>(index);
                std::vector<uint8_t> frame =
                        Test::rawDepthFrame(code, scene.width, scene.height, frameScene, metadata);
                if (frame.size() > frameBytes)
                    throw std::runtime_error("the camera's depth image does not fit its frames");
                // An image that fills the start of a larger frame: the metadata block ends where the frame
                // ends, which is where a node reads it.
                if (code == Core::FOURCC_M8IQ && frame.size() < frameBytes) {
                    frame.resize(frameBytes, 0);
                    Test::embedMetadata(frame, metadata);
                }
                frame.resize(frameBytes, 0);
                return frame;
            },
            depthRingFrames);
    return ringImage(ring, Test::rawDepthFrameLayout(code, scene.width, scene.height));
}

void fillRingTransfer(const RingImage& ring, uint64_t frame, uint8_t* data, std::size_t capacity)
{
    const std::size_t frameBytes = copyRingFrame(ring.header, ring.slots.data(), frame, data, capacity);
    for (std::size_t offset = frameBytes; frameBytes > 0 && offset < capacity; offset += frameBytes)
        std::memcpy(data + offset, data, std::min(frameBytes, capacity - offset));
}

void writeRingFile(const RingImage& image, const std::string& path)
{
    std::vector<char> header(FrameRingHeader::headerBytes, 0);
    std::copy_n(reinterpret_cast<const char*>(&image.header), sizeof image.header, header.begin());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(header.data(), static_cast<std::streamsize>(header.size()));
    file.write(reinterpret_cast<const char*>(image.slots.data()),
               static_cast<std::streamsize>(image.slots.size()));
    if (!file.flush())
        throw std::runtime_error("cannot write the frame ring " + path);
}

} // namespace Kestravion::Emulation
