// The block store over one region of a camera ROM: a management header at one end and a sorted chain of
// variable-length blocks made of whole chunks, every write verified by reading it back.
#pragma once

#include "rom/sections/Accessor.h"
#include "rom/sections/ChunkedMemoryManagementHeader.h"
#include "rom/sections/MemoryManager.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Kestravion::ROM {

// The region is [baseAddress, baseAddress + memorySize). With the header at the start the header lies at its
// first 17 bytes and the chain runs upward in address order; with the header at the end it lies at its last
// 17 bytes and the chain runs downward. Every address and size read from the ROM is checked against the
// region before it is used: a block outside it, overlapping another or out of chain order ends the chain
// when loading, so the manager never reads or writes outside the region. Once loaded, every link held in
// memory is 0 or the address of a loaded block, so walking the chain always ends.
//
// No lock of its own: used by one thread at a time (the ROM facade holds its mutex around every call).
class ChunkedMemoryManager : public MemoryManager
{
public:
    // A block spans at most this many chunks.
    static constexpr uint32_t s_maximumChunksPerBlock = 65535;
    // The only layout version that is allocated in, written or erased.
    static constexpr uint8_t s_supportedVersion = 1;

    // Touches no ROM. The accessor is not owned and must outlive the manager.
    ChunkedMemoryManager(Accessor& accessor, uint32_t baseAddress, uint32_t memorySize, uint32_t chunkSize,
                         bool headerAtStart);
    ~ChunkedMemoryManager() override;
    ChunkedMemoryManager(const ChunkedMemoryManager&) = delete;
    ChunkedMemoryManager& operator=(const ChunkedMemoryManager&) = delete;

    void initialize() override;
    void dispose() override;
    const MemoryBlockHeader* getNext(const MemoryBlockHeader* block) const override;
    const MemoryBlockHeader* erase(const MemoryBlockHeader* block) override;
    // Refuses (Plugin::ArgumentPluginException) data that do not fit into the chunks the block occupies.
    void write(const MemoryBlockHeader* block, const std::vector<uint8_t>& data) override;
    std::vector<uint8_t> read(const MemoryBlockHeader* block) override;
    uint32_t getMaximumUsableSize(const MemoryBlockHeader* block) const override;
    const MemoryBlockHeader* allocate(uint32_t size) override;
    bool romInitialized() const override;
    void initializeRom() override;

    // The loaded header, or none when the region holds no valid one. Its first block is 0 when the block it
    // names could not be loaded.
    virtual const ChunkedMemoryManagementHeader* getHeader() const;
    // The loaded blocks by address; the headers stay owned by the manager.
    virtual std::map<uint32_t, const MemoryBlockHeader*> getBlockMap() const;

private:
    // Where a new block goes: its address and its future link.
    struct Placement
    {
        uint64_t address;
        uint32_t link;
    };

    void parseHeader();
    void loadAllBlocks();
    void write_and_check(uint32_t address, const std::vector<uint8_t>& bytes);
    void initializeRom(ChunkedMemoryManagementHeader header);
    uint32_t getNumberOfBlocks(const MemoryBlockHeader& block) const;
    void checkBlock(const MemoryBlockHeader* block) const;

    void requireWritableVersion(const char* operation) const;
    bool regionHoldsHeader() const;
    uint64_t headerAddress() const;
    // The addresses blocks may occupy, [begin, end), from the region and the loaded header.
    uint64_t blockAreaBegin() const;
    uint64_t blockAreaEnd() const;
    // Bytes from a block's address to the end of its last chunk.
    uint64_t blockLength(const MemoryBlockHeader& block) const;
    uint64_t blockEnd(const MemoryBlockHeader& block) const;
    bool acceptsLoadedBlock(const MemoryBlockHeader& block, const MemoryBlockHeader* previous) const;
    std::optional<Placement> placeAscending(uint64_t need) const;
    std::optional<Placement> placeDescending(uint64_t need) const;
    MemoryBlockHeader* findPredecessor(uint32_t address);
    MemoryBlockHeader& loadedBlock(const MemoryBlockHeader* block);

    Accessor& m_accessor;
    std::unique_ptr<ChunkedMemoryManagementHeader> m_header;
    std::map<uint32_t, std::unique_ptr<MemoryBlockHeader>> m_blocks;
    std::unique_ptr<MemoryBlockHeader> m_pendingBlock;
    uint32_t m_baseAddress;
    uint32_t m_memorySize;
    uint32_t m_chunkSize;
    bool m_headerAtStart;
};

} // namespace Kestravion::ROM
