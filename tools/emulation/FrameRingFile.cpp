// Serving a stream's frames out of a ring of pre-rendered ones.
#include "emulation/FrameRingFile.h"

#include <algorithm>
#include <cstring>

namespace Kestravion::Emulation {

namespace {

// The next number of a SplitMix64 sequence: well mixed even from neighbouring states, so the frame numbers
// 0, 1, 2 ... seed unrelated sequences.
uint64_t nextMixed(uint64_t& state)
{
    uint64_t value = (state += 0x9E3779B97F4A7C15ULL);
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ULL;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBULL;
    return value ^ (value >> 31);
}

} // namespace

bool FrameRingHeader::consistent() const
{
    if (frameCount == 0 || frameCount > maxFrames)
        return false;
    for (uint32_t i = 0; i < frameCount; ++i)
        if (frameBytes[i] > slotBytes || (pixelPlanes > 0 && frameBytes[i] != frameBytes[0]))
            return false;
    return pixelPlanes == 0 || (groupBytes > 0 && planeBytes % groupBytes == 0 &&
                                uint64_t{pixelPlanes} * planeBytes <= frameBytes[0]);
}

std::size_t copyRingFrame(const FrameRingHeader& header, const uint8_t* slots, uint64_t frame,
                          uint8_t* destination, std::size_t capacity)
{
    const auto slotAt = [&](uint32_t slot) { return slots + std::size_t{slot} * header.slotBytes; };
    if (header.pixelPlanes == 0) {
        const auto slot = static_cast<uint32_t>(frame % header.frameCount);
        std::memcpy(destination, slotAt(slot), std::min<std::size_t>(header.frameBytes[slot], capacity));
        return header.frameBytes[slot];
    }
    // What lies outside the pixel groups is the same in every frame of the ring.
    std::memcpy(destination, slotAt(0), std::min<std::size_t>(header.frameBytes[0], capacity));
    uint64_t seed = frame;
    uint64_t state = nextMixed(seed);
    const uint32_t groups = header.planeBytes / header.groupBytes;
    for (uint32_t group = 0; group < groups; ++group) {
        const auto slot = static_cast<uint32_t>(nextMixed(state) % header.frameCount);
        if (slot == 0)
            continue;
        for (uint32_t plane = 0; plane < header.pixelPlanes; ++plane) {
            const std::size_t offset =
                    std::size_t{plane} * header.planeBytes + std::size_t{group} * header.groupBytes;
            if (offset + header.groupBytes <= capacity)
                std::memcpy(destination + offset, slotAt(slot) + offset, header.groupBytes);
        }
    }
    return header.frameBytes[0];
}

} // namespace Kestravion::Emulation
