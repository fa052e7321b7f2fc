// The 17-byte management header of a ROM region: layout version, region size, chunk size and first block.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Kestravion::ROM {

// Byte form: marker 0x01, version, minReadoutVersion, availableMemorySize (4), chunkSize (4),
// firstBlockAddress (4), CRC-16 of the 15 bytes before it; numbers big-endian.
class ChunkedMemoryManagementHeader
{
public:
    static constexpr uint32_t s_size = 17;
    static constexpr uint8_t s_marker = 0x01;

    // The chunk size comes before the available size here, while the byte form holds the available size
    // first.
    ChunkedMemoryManagementHeader(uint8_t version, uint8_t minReadoutVersion, uint32_t chunkSize,
                                  uint32_t availableMemorySize, uint32_t firstBlockAddress);
    ChunkedMemoryManagementHeader(const ChunkedMemoryManagementHeader&) = default;
    ChunkedMemoryManagementHeader& operator=(const ChunkedMemoryManagementHeader&) = default;
    virtual ~ChunkedMemoryManagementHeader();

    virtual uint8_t getVersion() const;
    virtual uint8_t getMinReadoutVersion() const;
    virtual uint32_t getAvailableMemorySize() const;
    virtual uint32_t getChunkSize() const;
    virtual uint32_t getFirstBlockAddress() const;

    std::vector<uint8_t> serialize() const;
    // None when fewer than 17 bytes are given, the marker is wrong or the checksum does not match.
    static std::unique_ptr<ChunkedMemoryManagementHeader> deserialize(const std::vector<uint8_t>& bytes);

private:
    uint8_t m_version;
    uint8_t m_minReadoutVersion;
    uint32_t m_availableMemorySize;
    uint32_t m_chunkSize;
    uint32_t m_firstBlockAddress;
};

} // namespace Kestravion::ROM
