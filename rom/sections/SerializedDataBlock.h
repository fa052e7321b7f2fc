// The typed block that ROM section payloads are made of, a view of one where it lies, and the walk over a
// payload's blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace Kestravion::ROM {

// A block where it lies in a payload, what the record readers look at: its data is not copied, so the view
// is valid only as long as the bytes it was read from.
class SerializedDataBlockView
{
public:
    SerializedDataBlockView(uint8_t type, uint8_t version, std::span<const uint8_t> data)
        : m_type(type)
        , m_version(version)
        , m_data(data)
    {}

    uint8_t getType() const { return m_type; }
    uint8_t getVersion() const { return m_version; }
    std::span<const uint8_t> getSerializedData() const { return m_data; }
    // Header and data.
    uint32_t getLength() const;

    // The block at the start of bytes (bytes after it are ignored), or none when fewer than 6 bytes are given
    // or the total length is below 6 or beyond the bytes given.
    static std::optional<SerializedDataBlockView> at(const uint8_t* bytes, std::size_t size);

private:
    uint8_t m_type;
    uint8_t m_version;
    std::span<const uint8_t> m_data;
};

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
    // One block from the start of bytes (bytes after it are ignored), or none where
    // SerializedDataBlockView::at finds none.
    static std::unique_ptr<SerializedDataBlock> deserialize(const std::vector<uint8_t>& bytes);
    static std::unique_ptr<SerializedDataBlock> deserialize(const uint8_t* bytes, std::size_t size);

    // Calls visit(const SerializedDataBlockView&) for each block of the payload, from its start, until its
    // end or the first position where no block can be read. Each view points into the payload: a walk copies
    // and allocates nothing, and a template calls a visitor that holds many references directly.
    template <typename Visit>
    static void forEachBlock(const std::vector<uint8_t>& payload, Visit&& visit)
    {
        std::size_t position = 0;
        while (position < payload.size()) {
            const std::optional<SerializedDataBlockView> block =
                    SerializedDataBlockView::at(payload.data() + position, payload.size() - position);
            if (!block)
                return;
            visit(*block);
            position += block->getLength();
        }
    }

private:
    uint8_t m_type;
    uint8_t m_version;
    std::vector<uint8_t> m_data;
};

} // namespace Kestravion::ROM
