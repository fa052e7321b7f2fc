// The ROM block store: loading and checking the chain, allocation, verified writes, linking and unlinking.
#include "rom/sections/ChunkedMemoryManager.h"

#include "foundation/messages/ZQLogger.h"
#include "foundation/threads/ThreadBase.h"
#include "plugin-framework/PluginException.h"

#include <algorithm>
#include <string>

namespace Kestravion::ROM {

namespace {

constexpr uint32_t s_headerSize = ChunkedMemoryManagementHeader::s_size;
constexpr uint32_t s_blockHeaderSize = MemoryBlockHeader::s_size;
// The pause after each write before it is read back, as the ROM needs it.
constexpr unsigned long s_writeSettleMilliseconds = 10;

} // namespace

ChunkedMemoryManager::ChunkedMemoryManager(Accessor& accessor, uint32_t baseAddress, uint32_t memorySize,
                                           uint32_t chunkSize, bool headerAtStart)
    : m_accessor(accessor)
    , m_baseAddress(baseAddress)
    , m_memorySize(memorySize)
    , m_chunkSize(chunkSize)
    , m_headerAtStart(headerAtStart)
{}

ChunkedMemoryManager::~ChunkedMemoryManager() = default;

void ChunkedMemoryManager::initialize()
{
    loadAllBlocks();
}

void ChunkedMemoryManager::dispose()
{
    m_blocks.clear();
    m_header.reset();
    m_pendingBlock.reset();
}

bool ChunkedMemoryManager::romInitialized() const
{
    return m_header != nullptr;
}

const ChunkedMemoryManagementHeader* ChunkedMemoryManager::getHeader() const
{
    return m_header.get();
}

std::map<uint32_t, const MemoryBlockHeader*> ChunkedMemoryManager::getBlockMap() const
{
    std::map<uint32_t, const MemoryBlockHeader*> blocks;
    for (const auto& [address, block] : m_blocks)
        blocks.emplace(address, block.get());
    return blocks;
}

void ChunkedMemoryManager::initializeRom()
{
    if (!regionHoldsHeader())
        throw Plugin::InvalidOperationPluginException("ROM region is too small for its management header");
    initializeRom(ChunkedMemoryManagementHeader(s_supportedVersion, s_supportedVersion, m_chunkSize,
                                                m_memorySize, 0));
    dispose();
    initialize();
}

const MemoryBlockHeader* ChunkedMemoryManager::allocate(uint32_t size)
{
    requireWritableVersion("allocate");
    m_pendingBlock.reset();

    const uint64_t total = uint64_t{size} + s_blockHeaderSize;
    if (m_chunkSize == 0 || total > UINT32_MAX)
        return nullptr;
    const uint64_t chunks = (total + m_chunkSize - 1) / m_chunkSize;
    if (chunks > s_maximumChunksPerBlock)
        return nullptr;
    const uint64_t need = chunks * m_chunkSize;

    const std::optional<Placement> placement = m_headerAtStart ? placeAscending(need) : placeDescending(need);
    if (!placement || placement->address == 0)
        return nullptr;
    m_pendingBlock = std::make_unique<MemoryBlockHeader>(static_cast<uint32_t>(total), placement->link);
    m_pendingBlock->setBlockOffset(static_cast<uint32_t>(placement->address));
    return m_pendingBlock.get();
}

void ChunkedMemoryManager::write(const MemoryBlockHeader* block, const std::vector<uint8_t>& data)
{
    const bool pending = block != nullptr && block == m_pendingBlock.get();
    if (!pending)
        checkBlock(block);
    requireWritableVersion("write");
    if (data.size() > blockLength(*block) - s_blockHeaderSize)
        throw Plugin::ArgumentPluginException("data do not fit into the memory block");

    const uint32_t address = block->getBlockOffset();
    const auto allocatedSize = static_cast<uint32_t>(data.size() + s_blockHeaderSize);
    MemoryBlockHeader written(*block);
    written.setAllocatedSize(allocatedSize);
    std::vector<uint8_t> bytes = written.serialize();
    bytes.insert(bytes.end(), data.begin(), data.end());
    write_and_check(address, bytes);

    if (!pending) {
        loadedBlock(block).setAllocatedSize(allocatedSize);
        return;
    }
    // The block's bytes are in place and verified; only now does a link make it reachable.
    if (MemoryBlockHeader* predecessor = findPredecessor(address)) {
        MemoryBlockHeader linked(*predecessor);
        linked.setNextBlockOffset(address);
        write_and_check(predecessor->getBlockOffset(), linked.serialize());
        predecessor->setNextBlockOffset(address);
    } else {
        initializeRom(ChunkedMemoryManagementHeader(s_supportedVersion, s_supportedVersion,
                                                    m_header->getChunkSize(),
                                                    m_header->getAvailableMemorySize(), address));
    }
    m_pendingBlock->setAllocatedSize(allocatedSize);
    m_blocks.emplace(address, std::move(m_pendingBlock));
}

std::vector<uint8_t> ChunkedMemoryManager::read(const MemoryBlockHeader* block)
{
    checkBlock(block);
    return m_accessor.read(block->getBlockOffset() + s_blockHeaderSize,
                           block->getAllocatedSize() - s_blockHeaderSize);
}

const MemoryBlockHeader* ChunkedMemoryManager::erase(const MemoryBlockHeader* block)
{
    checkBlock(block);
    requireWritableVersion("erase");
    m_pendingBlock.reset();

    const uint32_t address = block->getBlockOffset();
    const uint32_t next = block->getNextBlockOffset();
    if (m_header->getFirstBlockAddress() == address) {
        initializeRom(ChunkedMemoryManagementHeader(s_supportedVersion, s_supportedVersion,
                                                    m_header->getChunkSize(),
                                                    m_header->getAvailableMemorySize(), next));
    } else {
        for (auto& [predecessorAddress, predecessor] : m_blocks) {
            if (predecessor->getNextBlockOffset() != address)
                continue;
            MemoryBlockHeader relinked(*predecessor);
            relinked.setNextBlockOffset(next);
            write_and_check(predecessorAddress, relinked.serialize());
            predecessor->setNextBlockOffset(next);
        }
    }
    m_blocks.erase(address);

    const auto following = m_blocks.find(next);
    return next != 0 && following != m_blocks.end() ? following->second.get() : nullptr;
}

const MemoryBlockHeader* ChunkedMemoryManager::getNext(const MemoryBlockHeader* block) const
{
    if (!block) {
        if (m_blocks.empty())
            return nullptr;
        return m_headerAtStart ? m_blocks.begin()->second.get() : m_blocks.rbegin()->second.get();
    }
    checkBlock(block);
    const uint32_t next = block->getNextBlockOffset();
    const auto following = m_blocks.find(next);
    return next != 0 && following != m_blocks.end() ? following->second.get() : nullptr;
}

uint32_t ChunkedMemoryManager::getMaximumUsableSize(const MemoryBlockHeader* block) const
{
    checkBlock(block);
    return static_cast<uint32_t>(blockLength(*block) - s_blockHeaderSize);
}

void ChunkedMemoryManager::parseHeader()
{
    m_header.reset();
    if (!regionHoldsHeader())
        return;
    std::unique_ptr<ChunkedMemoryManagementHeader> header = ChunkedMemoryManagementHeader::deserialize(
            m_accessor.read(static_cast<uint32_t>(headerAddress()), s_headerSize));
    if (header && header->getMinReadoutVersion() <= s_supportedVersion)
        m_header = std::move(header);
}

void ChunkedMemoryManager::loadAllBlocks()
{
    m_blocks.clear();
    m_pendingBlock.reset();
    parseHeader();
    if (!m_header)
        return;

    MemoryBlockHeader* previous = nullptr;
    uint32_t address = m_header->getFirstBlockAddress();
    while (address != 0) {
        if (m_blocks.count(address)) {
            Utils::writeLog(Utils::ZQ_LOG_WARNING, "cyclic references detected");
            break;
        }
        if (address < blockAreaBegin() || uint64_t{address} + s_blockHeaderSize > blockAreaEnd()) {
            Utils::writeLog(Utils::ZQ_LOG_WARNING, "memory block address 0x%{:x} lies outside the region",
                            address);
            break;
        }
        std::unique_ptr<MemoryBlockHeader> block =
                MemoryBlockHeader::deserialize(m_accessor.read(address, s_blockHeaderSize));
        if (!block) {
            Utils::writeLog(Utils::ZQ_LOG_WARNING, "couldn't parse memory block header");
            break;
        }
        block->setBlockOffset(address);
        if (!acceptsLoadedBlock(*block, previous)) {
            Utils::writeLog(Utils::ZQ_LOG_WARNING,
                            "memory block at 0x%{:x} leaves the region or breaks the chain order", address);
            break;
        }
        previous = block.get();
        address = block->getNextBlockOffset();
        m_blocks.emplace(previous->getBlockOffset(), std::move(block));
    }
    if (address == 0)
        return;
    // The chain was cut short: end it at the last block that was kept, in memory, so that nothing walks or
    // links to what lies beyond.
    if (previous)
        previous->setNextBlockOffset(0);
    else
        m_header = std::make_unique<ChunkedMemoryManagementHeader>(
                m_header->getVersion(), m_header->getMinReadoutVersion(), m_header->getChunkSize(),
                m_header->getAvailableMemorySize(), 0);
}

bool ChunkedMemoryManager::acceptsLoadedBlock(const MemoryBlockHeader& block,
                                              const MemoryBlockHeader* previous) const
{
    const uint64_t begin = block.getBlockOffset();
    const uint64_t end = blockEnd(block);
    if (begin < blockAreaBegin() || end > blockAreaEnd())
        return false;
    if (!previous)
        return true;
    return m_headerAtStart ? begin >= blockEnd(*previous) : end <= previous->getBlockOffset();
}

void ChunkedMemoryManager::write_and_check(uint32_t address, const std::vector<uint8_t>& bytes)
{
    // Every caller places its bytes inside the region; this keeps a mistake from reaching camera memory.
    if (address < m_baseAddress || uint64_t{address} + bytes.size() > uint64_t{m_baseAddress} + m_memorySize)
        throw Plugin::IOPluginException("refusing to write outside the ROM region");
    m_accessor.write(address, bytes);
    Utils::Threading::ThreadBase::sleep(s_writeSettleMilliseconds);
    if (m_accessor.read(address, static_cast<uint32_t>(bytes.size())) != bytes)
        throw Plugin::IOPluginException("Failed to write data to ROM");
}

void ChunkedMemoryManager::initializeRom(ChunkedMemoryManagementHeader header)
{
    write_and_check(static_cast<uint32_t>(headerAddress()), header.serialize());
    m_header = std::make_unique<ChunkedMemoryManagementHeader>(header);
}

uint32_t ChunkedMemoryManager::getNumberOfBlocks(const MemoryBlockHeader& block) const
{
    // Rounded up in 64 bits: a size the ROM claims near 4 GiB would otherwise wrap to a count of almost none.
    return static_cast<uint32_t>((uint64_t{block.getAllocatedSize()} + m_chunkSize - 1) / m_chunkSize);
}

void ChunkedMemoryManager::checkBlock(const MemoryBlockHeader* block) const
{
    // Compared by identity, so that a stale or foreign pointer is refused without being read.
    const bool loaded = block && std::any_of(m_blocks.begin(), m_blocks.end(), [block](const auto& entry) {
                            return entry.second.get() == block;
                        });
    if (!loaded)
        throw Plugin::ArgumentPluginException("invalid block");
}

void ChunkedMemoryManager::requireWritableVersion(const char* operation) const
{
    // Refused on every ROM that holds no writable header, so the text is put together without a Format.
    if (!m_header || m_header->getVersion() != s_supportedVersion)
        throw Plugin::InvalidOperationPluginException(std::string("Cannot ") + operation +
                                                      " section - Rom version is not " +
                                                      std::to_string(int{s_supportedVersion}));
}

bool ChunkedMemoryManager::regionHoldsHeader() const
{
    return m_memorySize >= s_headerSize && uint64_t{m_baseAddress} + m_memorySize <= uint64_t{UINT32_MAX} + 1;
}

uint64_t ChunkedMemoryManager::headerAddress() const
{
    return m_headerAtStart ? m_baseAddress : uint64_t{m_baseAddress} + m_memorySize - s_headerSize;
}

// The header's own size claim never widens the region given by the plug-in: blocks stay between the header
// and the far end of the region.
uint64_t ChunkedMemoryManager::blockAreaBegin() const
{
    return m_headerAtStart ? uint64_t{m_baseAddress} + s_headerSize : m_baseAddress;
}

uint64_t ChunkedMemoryManager::blockAreaEnd() const
{
    const uint64_t size = std::min(m_header->getAvailableMemorySize(), m_memorySize);
    if (m_headerAtStart)
        return std::max(blockAreaBegin(), m_baseAddress + size);
    return m_baseAddress + (size >= s_headerSize ? size - s_headerSize : 0);
}

uint64_t ChunkedMemoryManager::blockLength(const MemoryBlockHeader& block) const
{
    return m_chunkSize == 0 ? block.getAllocatedSize() : uint64_t{getNumberOfBlocks(block)} * m_chunkSize;
}

uint64_t ChunkedMemoryManager::blockEnd(const MemoryBlockHeader& block) const
{
    return block.getBlockOffset() + blockLength(block);
}

std::optional<ChunkedMemoryManager::Placement> ChunkedMemoryManager::placeAscending(uint64_t need) const
{
    const uint64_t begin = blockAreaBegin();
    const uint64_t end = blockAreaEnd();
    if (m_blocks.empty()) {
        if (end - begin >= need)
            return Placement{begin, 0};
        return std::nullopt;
    }
    const MemoryBlockHeader& first = *m_blocks.begin()->second;
    if (first.getBlockOffset() - begin >= need)
        return Placement{begin, first.getBlockOffset()};
    for (auto block = m_blocks.begin(); block != m_blocks.end(); ++block) {
        const auto higher = std::next(block);
        const uint64_t gapBegin = blockEnd(*block->second);
        const uint64_t gapEnd = higher == m_blocks.end() ? end : higher->second->getBlockOffset();
        if (gapEnd >= gapBegin && gapEnd - gapBegin >= need)
            return Placement{gapBegin, block->second->getNextBlockOffset()};
    }
    return std::nullopt;
}

std::optional<ChunkedMemoryManager::Placement> ChunkedMemoryManager::placeDescending(uint64_t need) const
{
    const uint64_t begin = blockAreaBegin();
    const uint64_t end = blockAreaEnd();
    if (m_blocks.empty()) {
        if (end - begin >= need)
            return Placement{end - need, 0};
        return std::nullopt;
    }
    const MemoryBlockHeader& first = *m_blocks.rbegin()->second;
    if (end - blockEnd(first) >= need)
        return Placement{end - need, first.getBlockOffset()};
    for (auto block = m_blocks.rbegin(); block != m_blocks.rend(); ++block) {
        const auto lower = std::next(block);
        const uint64_t gapBegin = lower == m_blocks.rend() ? begin : blockEnd(*lower->second);
        const uint64_t gapEnd = block->second->getBlockOffset();
        if (gapEnd >= gapBegin && gapEnd - gapBegin >= need)
            return Placement{gapEnd - need, block->second->getNextBlockOffset()};
    }
    return std::nullopt;
}

MemoryBlockHeader* ChunkedMemoryManager::findPredecessor(uint32_t address)
{
    if (m_blocks.empty())
        return nullptr;
    if (m_headerAtStart) {
        auto above = m_blocks.upper_bound(address);
        return above == m_blocks.begin() ? nullptr : std::prev(above)->second.get();
    }
    const auto atOrAbove = m_blocks.lower_bound(address);
    return atOrAbove == m_blocks.end() ? nullptr : atOrAbove->second.get();
}

MemoryBlockHeader& ChunkedMemoryManager::loadedBlock(const MemoryBlockHeader* block)
{
    return *m_blocks.at(block->getBlockOffset());
}

} // namespace Kestravion::ROM
