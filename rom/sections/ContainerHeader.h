// The 4-byte header that the first block of a ROM container holds: container version and readout version.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Kestravion::ROM {

// Byte form: version (never 0), minReadoutVersion, CRC-16 of the two bytes before it.
class ContainerHeader
{
public:
    static constexpr uint32_t s_size = 4;

    ContainerHeader(uint8_t version, uint8_t minReadoutVersion);
    ContainerHeader(const ContainerHeader&) = default;
    ContainerHeader& operator=(const ContainerHeader&) = default;
    virtual ~ContainerHeader();

    virtual bool operator==(const ContainerHeader& other) const;
    virtual uint8_t getVersion() const;
    virtual uint8_t getMinReadoutVersion() const;

    std::vector<uint8_t> serialize() const;
    // None when fewer than 4 bytes are given, the checksum does not match or the version is 0.
    static std::unique_ptr<ContainerHeader> deserialize(const std::vector<uint8_t>& bytes);

private:
    uint8_t m_version;
    uint8_t m_minReadoutVersion;
};

} // namespace Kestravion::ROM
