// The header of a ROM block and its byte form.
#include "rom/sections/MemoryBlockHeader.h"

#include "rom/sections/RomBytes.h"

namespace Kestravion::ROM {

MemoryBlockHeader::MemoryBlockHeader(uint32_t allocatedSize, uint32_t nextBlockOffset)
    : m_allocatedSize(allocatedSize)
    , m_nextBlockOffset(nextBlockOffset)
{}

MemoryBlockHeader::~MemoryBlockHeader() = default;

std::vector<uint8_t> MemoryBlockHeader::serialize() const
{
    std::vector<uint8_t> bytes;
    bytes.reserve(s_size);
    appendBigEndian(bytes, m_allocatedSize);
    appendBigEndian(bytes, m_nextBlockOffset);
    appendBigEndian(bytes, romChecksum(bytes.data(), bytes.size()));
    return bytes;
}

uint32_t MemoryBlockHeader::getAllocatedSize() const
{
    return m_allocatedSize;
}

uint32_t MemoryBlockHeader::getNextBlockOffset() const
{
    return m_nextBlockOffset;
}

uint32_t MemoryBlockHeader::getBlockOffset() const
{
    return m_blockOffset;
}

void MemoryBlockHeader::setAllocatedSize(uint32_t allocatedSize)
{
    m_allocatedSize = allocatedSize;
}

void MemoryBlockHeader::setNextBlockOffset(uint32_t nextBlockOffset)
{
    m_nextBlockOffset = nextBlockOffset;
}

void MemoryBlockHeader::setBlockOffset(uint32_t blockOffset)
{
    m_blockOffset = blockOffset;
}

std::unique_ptr<MemoryBlockHeader> MemoryBlockHeader::deserialize(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < s_size || Utils::BigEndian::load<uint16_t>(&bytes[8]) != romChecksum(bytes.data(), 8))
        return nullptr;
    const uint32_t allocatedSize = Utils::BigEndian::load<uint32_t>(&bytes[0]);
    if (allocatedSize < s_size)
        return nullptr;
    return std::make_unique<MemoryBlockHeader>(allocatedSize, Utils::BigEndian::load<uint32_t>(&bytes[4]));
}

} // namespace Kestravion::ROM
