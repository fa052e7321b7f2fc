// Payload blocks of ROM sections: their byte form and the walk over a payload.
#include "rom/sections/SerializedDataBlock.h"

#include "rom/sections/RomBytes.h"

namespace Kestravion::ROM {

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
    const std::size_t total = lengthAt(bytes, size);
    if (total == 0)
        return nullptr;
    return std::make_unique<SerializedDataBlock>(bytes[0], bytes[1],
                                                 std::vector<uint8_t>(bytes + s_headerSize, bytes + total));
}

void SerializedDataBlock::forEachBlock(const std::vector<uint8_t>& payload,
                                       const std::function<void(const SerializedDataBlock&)>& visit)
{
    // One block for the whole walk: its data buffer grows to the largest block instead of being allocated
    // for each.
    SerializedDataBlock block(0, 0, {});
    std::size_t position = 0;
    while (position < payload.size()) {
        const uint8_t* bytes = payload.data() + position;
        const std::size_t total = lengthAt(bytes, payload.size() - position);
        if (total == 0)
            return;
        block.m_type = bytes[0];
        block.m_version = bytes[1];
        block.m_data.assign(bytes + s_headerSize, bytes + total);
        visit(block);
        position += total;
    }
}

std::size_t SerializedDataBlock::lengthAt(const uint8_t* bytes, std::size_t size)
{
    if (size < s_headerSize)
        return 0;
    const uint32_t total = Utils::BigEndian::load<uint32_t>(bytes + 2);
    return total < s_headerSize || total > size ? 0 : total;
}

} // namespace Kestravion::ROM
