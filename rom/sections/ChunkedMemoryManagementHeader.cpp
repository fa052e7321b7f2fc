// The management header of a ROM region and its byte form.
#include "rom/sections/ChunkedMemoryManagementHeader.h"

#include "rom/sections/RomBytes.h"

namespace Kestravion::ROM {

ChunkedMemoryManagementHeader::ChunkedMemoryManagementHeader(uint8_t version, uint8_t minReadoutVersion,
                                                             uint32_t chunkSize, uint32_t availableMemorySize,
                                                             uint32_t firstBlockAddress)
    : m_version(version)
    , m_minReadoutVersion(minReadoutVersion)
    , m_availableMemorySize(availableMemorySize)
    , m_chunkSize(chunkSize)
    , m_firstBlockAddress(firstBlockAddress)
{}

ChunkedMemoryManagementHeader::~ChunkedMemoryManagementHeader() = default;

uint8_t ChunkedMemoryManagementHeader::getVersion() const
{
    return m_version;
}

uint8_t ChunkedMemoryManagementHeader::getMinReadoutVersion() const
{
    return m_minReadoutVersion;
}

uint32_t ChunkedMemoryManagementHeader::getAvailableMemorySize() const
{
    return m_availableMemorySize;
}

uint32_t ChunkedMemoryManagementHeader::getChunkSize() const
{
    return m_chunkSize;
}

uint32_t ChunkedMemoryManagementHeader::getFirstBlockAddress() const
{
    return m_firstBlockAddress;
}

std::vector<uint8_t> ChunkedMemoryManagementHeader::serialize() const
{
    std::vector<uint8_t> bytes;
    bytes.reserve(s_size);
    appendBigEndian(bytes, s_marker);
    appendBigEndian(bytes, m_version);
    appendBigEndian(bytes, m_minReadoutVersion);
    appendBigEndian(bytes, m_availableMemorySize);
    appendBigEndian(bytes, m_chunkSize);
    appendBigEndian(bytes, m_firstBlockAddress);
    appendBigEndian(bytes, romChecksum(bytes.data(), bytes.size()));
    return bytes;
}

std::unique_ptr<ChunkedMemoryManagementHeader>
ChunkedMemoryManagementHeader::deserialize(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < s_size || bytes[0] != s_marker)
        return nullptr;
    if (Utils::BigEndian::load<uint16_t>(&bytes[15]) != romChecksum(bytes.data(), 15))
        return nullptr;
    return std::make_unique<ChunkedMemoryManagementHeader>(
            bytes[1], bytes[2], Utils::BigEndian::load<uint32_t>(&bytes[7]),
            Utils::BigEndian::load<uint32_t>(&bytes[3]), Utils::BigEndian::load<uint32_t>(&bytes[11]));
}

} // namespace Kestravion::ROM
