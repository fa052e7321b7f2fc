// Tagged ROM region images built from the byte formats alone: management header, block chain, container
// header, sections and payload blocks with their CRC-16s, and the reader that takes such a region apart.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Kestravion::Emulation {

// The region [base, base + size) of a camera ROM, managed in chunks of chunkSize bytes, its 17-byte
// management header at its start or at its end.
struct TaggedRomRegion
{
    uint32_t base = 0;
    uint32_t size = 0;
    uint32_t chunkSize = 1;
    bool headerAtStart = false;
};

struct TaggedRomSection
{
    uint16_t uid = 0;
    uint8_t type = 0;
    uint8_t flags = 1;
    std::vector<uint8_t> payload;
};

struct TaggedRomBlock
{
    uint8_t type = 0;
    uint8_t version = 1;
    std::vector<uint8_t> data;
};

// Builds payloads as a concatenation of typed blocks (version 1), numbers big-endian, floats as their
// IEEE-754 bit patterns. A plain value.
class TaggedRomPayload
{
public:
    TaggedRomPayload& block(uint8_t type, const std::vector<uint8_t>& data);
    // Block 0x01: the 16 GUID bytes in their stored order, the PRV number, the production id and a 0 byte.
    TaggedRomPayload& systemInfoData(const std::vector<uint8_t>& guid, uint16_t prvNumber,
                                     const std::string& productionId);
    // Blocks 0x04-0x06 and 0x03: a type number, or the calibration time stamp.
    TaggedRomPayload& typeNumber(uint8_t type, uint16_t value);
    TaggedRomPayload& timestamp(uint32_t value);
    // Blocks 0x10 (depth) and 0x11 (colour): width, height, then fx, fy, cx, cy, k1, k2, p1, p2, k3.
    TaggedRomPayload& intrinsics(bool colour, uint16_t width, uint16_t height,
                                 const std::vector<float>& values);
    // Block 0x12: R11 ... R33, T1, T2, T3 (millimetres).
    TaggedRomPayload& extrinsics(const std::vector<float>& values);
    TaggedRomPayload& accelerometer(float x, float y, float z);
    // Block 0x20: the soft and the hard overheating counter.
    TaggedRomPayload& overheating(uint8_t soft, uint8_t hard);
    // Block 0x22: the temperature calibration values behind a one-byte count.
    TaggedRomPayload& temperatureCalibration(const std::vector<float>& values);
    // Blocks 0x40 and 0x41.
    TaggedRomPayload& phaseOffset(int which, int16_t value);
    // Block 0x42: the algorithm byte and the coefficients behind a one-byte count.
    TaggedRomPayload& temperatureCompensation(uint8_t algorithm, const std::vector<float>& coefficients);

    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// Writes and reads whole regions. Nothing here shares code with the product's ROM classes, so a test of those
// checks them against the formats rather than against themselves.
class TaggedRomImage
{
public:
    // CRC-16, reflected polynomial 0xA001, over the bytes from initial.
    static uint16_t crc16(const uint8_t* data, std::size_t length, uint16_t initial = 0);

    // The region's bytes: fill everywhere, a management header (version 1), the container header block
    // {1, 1} and one block per section, placed and linked as the block store allocates them. Empty when the
    // sections do not fit.
    static std::vector<uint8_t> write(const TaggedRomRegion& region,
                                      const std::vector<TaggedRomSection>& sections, uint8_t fill = 0xFF);
    // The sections of a region, in chain order, a later copy of a uid replacing an earlier one; none when the
    // region holds no valid management or container header. A block that is damaged, outside the region or
    // seen before ends the chain; a damaged section is skipped.
    static std::optional<std::vector<TaggedRomSection>> read(const TaggedRomRegion& region,
                                                             const std::vector<uint8_t>& bytes);
    // The blocks of a payload, up to the first that cannot be read.
    static std::vector<TaggedRomBlock> blocks(const std::vector<uint8_t>& payload);
};

} // namespace Kestravion::Emulation
