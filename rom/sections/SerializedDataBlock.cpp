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
    if (size < s_headerSize)
        return nullptr;
    const uint32_t total = Utils::BigEndian::load<uint32_t>(bytes + 2);
    if (total < s_headerSize || total > size)
        return nullptr;
    return std::make_unique<SerializedDataBlock>(bytes[0], bytes[1],
                                                 std::vector<uint8_t>(bytes + s_headerSize, bytes + total));
}

void SerializedDataBlock::forEachBlock(const std::vector<uint8_t>& payload,
                                       const std::function<void(const SerializedDataBlock&)>& visit)
{
    std::size_t position = 0;
    while (position < payload.size()) {
        const std::unique_ptr<SerializedDataBlock> block =
                deserialize(payload.data() + position, payload.size() - position);
        if (!block)
            return;
        visit(*block);
        position += block->getLength();
    }
}

} // namespace Kestravion::ROM
