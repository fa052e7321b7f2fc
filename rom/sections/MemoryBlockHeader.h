// The 10-byte header that leads every block of a ROM region's block chain.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Kestravion::ROM {

// Byte form: allocatedSize (4: 10 + number of data bytes), nextBlockOffset (4: address of the next block of
// the chain, 0 for the last), CRC-16 of the 8 bytes before it; numbers big-endian. blockOffset, the block's
// own address, is kept in memory only.
class MemoryBlockHeader
{
public:
    static constexpr uint32_t s_size = 10;

    MemoryBlockHeader(uint32_t allocatedSize, uint32_t nextBlockOffset);
    MemoryBlockHeader(const MemoryBlockHeader&) = default;
    MemoryBlockHeader& operator=(const MemoryBlockHeader&) = default;
    virtual ~MemoryBlockHeader();

    virtual std::vector<uint8_t> serialize() const;
    virtual uint32_t getAllocatedSize() const;
    virtual uint32_t getNextBlockOffset() const;
    virtual uint32_t getBlockOffset() const;
    virtual void setAllocatedSize(uint32_t allocatedSize);
    virtual void setNextBlockOffset(uint32_t nextBlockOffset);
    virtual void setBlockOffset(uint32_t blockOffset);

    // None when fewer than 10 bytes are given, the checksum does not match or allocatedSize is below 10.
    static std::unique_ptr<MemoryBlockHeader> deserialize(const std::vector<uint8_t>& bytes);

private:
    uint32_t m_allocatedSize;
    uint32_t m_nextBlockOffset;
    uint32_t m_blockOffset = 0;
};

} // namespace Kestravion::ROM
