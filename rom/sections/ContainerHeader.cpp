// The ROM container header and its byte form.
#include "rom/sections/ContainerHeader.h"

#include "rom/sections/RomBytes.h"

namespace Kestravion::ROM {

ContainerHeader::ContainerHeader(uint8_t version, uint8_t minReadoutVersion)
    : m_version(version)
    , m_minReadoutVersion(minReadoutVersion)
{}

ContainerHeader::~ContainerHeader() = default;

bool ContainerHeader::operator==(const ContainerHeader& other) const = default;

uint8_t ContainerHeader::getVersion() const
{
    return m_version;
}

uint8_t ContainerHeader::getMinReadoutVersion() const
{
    return m_minReadoutVersion;
}

std::vector<uint8_t> ContainerHeader::serialize() const
{
    std::vector<uint8_t> bytes{m_version, m_minReadoutVersion};
    appendBigEndian(bytes, romChecksum(bytes.data(), bytes.size()));
    return bytes;
}

std::unique_ptr<ContainerHeader> ContainerHeader::deserialize(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < s_size ||
        Utils::BigEndian::load<uint16_t>(&bytes[2]) != romChecksum(bytes.data(), 2) || bytes[0] == 0)
        return nullptr;
    return std::make_unique<ContainerHeader>(bytes[0], bytes[1]);
}

} // namespace Kestravion::ROM
