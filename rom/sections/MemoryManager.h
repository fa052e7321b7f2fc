// The block-store interface under the ROM section container.
#pragma once

#include "rom/sections/MemoryBlockHeader.h"

#include <cstdint>
#include <vector>

namespace Kestravion::ROM {

// A block is handed around as a pointer to a header owned by the manager. It stays valid until its block is
// erased or the manager is disposed; a pending block (from allocate, not yet written) until the next allocate
// or erase. Used by one thread at a time: the ROM facade's mutex serialises every call.
class MemoryManager
{
public:
    virtual ~MemoryManager();

    virtual void initialize() = 0;
    virtual void dispose() = 0;
    // With no block, the first block of the chain; otherwise the block after the given one. None at the end.
    virtual const MemoryBlockHeader* getNext(const MemoryBlockHeader* block) const = 0;
    // Unlinks the block and returns the block that followed it, or none.
    virtual const MemoryBlockHeader* erase(const MemoryBlockHeader* block) = 0;
    // Stores data as the block's data; a pending block is linked into the chain.
    virtual void write(const MemoryBlockHeader* block, const std::vector<uint8_t>& data) = 0;
    virtual std::vector<uint8_t> read(const MemoryBlockHeader* block) = 0;
    virtual uint32_t getMaximumUsableSize(const MemoryBlockHeader* block) const = 0;
    // A new pending block with room for size data bytes, or none when there is no room.
    virtual const MemoryBlockHeader* allocate(uint32_t size) = 0;
    virtual bool romInitialized() const = 0;
    // Formats the region: a fresh header and an empty chain.
    virtual void initializeRom() = 0;
};

} // namespace Kestravion::ROM
