// The typed block that ROM section payloads are made of, and the walk over a payload's blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Kestravion::ROM {

// Byte form: type (1), version (1), total length = data length + 6 (4, big-endian), data. A payload is a
// plain concatenation of blocks; the section around it carries the checksum.
class SerializedDataBlock
{
public:
    static constexpr uint32_t s_headerSize = 6;
    // The version of every block written.
    static constexpr uint8_t s_version = 1;

    SerializedDataBlock(uint8_t type, uint8_t version, std::vector<uint8_t> data);
    SerializedDataBlock(const SerializedDataBlock&) = default;
    SerializedDataBlock& operator=(const SerializedDataBlock&) = default;
    virtual ~SerializedDataBlock();

    virtual const std::vector<uint8_t>& getSerializedData() const;
    virtual uint8_t getType() const;
    virtual uint8_t getVersion() const;
    virtual uint32_t getLength() const;

    std::vector<uint8_t> serialize() const;
    // One block from the start of bytes (bytes after it are ignored), or none when fewer than 6 bytes are
    // given or the total length is below 6 or beyond the bytes given.
    static std::unique_ptr<SerializedDataBlock> deserialize(const std::vector<uint8_t>& bytes);
    static std::unique_ptr<SerializedDataBlock> deserialize(const uint8_t* bytes, std::size_t size);

    // Calls visit for each block of the payload, from its start, until its end or the first position where no
    // block can be read. The block visited lives only for that call.
    static void forEachBlock(const std::vector<uint8_t>& payload,
                             const std::function<void(const SerializedDataBlock&)>& visit);

private:
    // The total length of the block at the start of bytes, 0 when none can be read there.
    static std::size_t lengthAt(const uint8_t* bytes, std::size_t size);

    uint8_t m_type;
    uint8_t m_version;
    std::vector<uint8_t> m_data;
};

} // namespace Kestravion::ROM
