// Payload blocks of ROM sections: their byte form, and views of them where they lie in a payload.
#include "rom/sections/SerializedDataBlock.h"

#include "rom/sections/RomBytes.h"

namespace Kestravion::ROM {

// Turns typed blocks into bytes and back. serialize() puts the 6-byte header before the data;
// reading goes through SerializedDataBlockView::at(), which does the bounds checks for
// deserialize() and for the payload walk. Type and version values are passed on unchecked, so
// telling block kinds apart is left to the caller.
SerializedDataBlock::SerializedDataBlock(uint8_t type, uint8_t version, std::vector<uint8_t> data)
    : m_type(type)
    , m_version(version)
    , m_data(std::move(data))
{}

SerializedDataBlock::~SerializedDataBlock() = default;

const std::vector<uint8_t>& SerializedDataBlock::getSerializedData() const
{
    return m_data;
}

uint8_t SerializedDataBlock::getType() const
{
    return m_type;
}

uint8_t SerializedDataBlock::getVersion() const
{
    return m_version;
}

uint32_t SerializedDataBlock::getLength() const
{
    return static_cast<uint32_t>(m_data.size() + s_headerSize);
}

std::vector<uint8_t> SerializedDataBlock::serialize() const
{
    std::vector<uint8_t> bytes;
    bytes.reserve(m_data.size() + s_headerSize);
    appendBigEndian(bytes, m_type);
    appendBigEndian(bytes, m_version);
    // The total counts the header too: 3 data bytes give 9, written as 00 00 00 09.
    appendBigEndian(bytes, getLength());
    bytes.insert(bytes.end(), m_data.begin(), m_data.end());
    return bytes;
}

std::unique_ptr<SerializedDataBlock> SerializedDataBlock::deserialize(const std::vector<uint8_t>& bytes)
{
    return deserialize(bytes.data(), bytes.size());
}

std::unique_ptr<SerializedDataBlock> SerializedDataBlock::deserialize(const uint8_t* bytes, std::size_t size)
{
    const std::optional<SerializedDataBlockView> block = SerializedDataBlockView::at(bytes, size);
    if (!block)
        return nullptr;
    const std::span<const uint8_t> data = block->getSerializedData();
    // The view's data is copied here, so the new block does not depend on bytes staying alive.
    return std::make_unique<SerializedDataBlock>(block->getType(), block->getVersion(),
                                                 std::vector<uint8_t>(data.begin(), data.end()));
}

uint32_t SerializedDataBlockView::getLength() const
{
    return static_cast<uint32_t>(m_data.size() + SerializedDataBlock::s_headerSize);
}

std::optional<SerializedDataBlockView> SerializedDataBlockView::at(const uint8_t* bytes, std::size_t size)
{
    constexpr std::size_t header = SerializedDataBlock::s_headerSize;
    // Must come first: the load below reads bytes 2 to 5.
    if (size < header)
        return std::nullopt;
    const uint32_t total = Utils::BigEndian::load<uint32_t>(bytes + 2);
    // A total below 6 would make total - header wrap round. With size 20 and total 9, the view
    // gets the 3 bytes from offset 6.
    if (total < header || total > size)
        return std::nullopt;
    return SerializedDataBlockView(bytes[0], bytes[1], {bytes + header, total - header});
}

} // namespace Kestravion::ROM
