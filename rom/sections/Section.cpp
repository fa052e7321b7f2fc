// A ROM container section and its byte form.
#include "rom/sections/Section.h"

#include "rom/sections/RomBytes.h"

namespace Kestravion::ROM {

namespace {

constexpr std::size_t s_headerChecksumOffset = 9;
constexpr std::size_t s_payloadOffset = 11;

} // namespace

Section::Section(ContainerSectionType type, uint16_t uid, uint8_t flags, std::vector<uint8_t> payload)
    : m_type(type)
    , m_uid(uid)
    , m_flags(flags)
    , m_payload(std::move(payload))
{}

Section::~Section() = default;

ContainerSectionType Section::getSectionType() const
{
    return m_type;
}

uint16_t Section::getUID() const
{
    return m_uid;
}

uint8_t Section::getFlags() const
{
    return m_flags;
}

std::vector<uint8_t> Section::getSerializedData() const
{
    return m_payload;
}

void Section::setFlags(uint8_t flags)
{
    m_flags = flags;
}

std::vector<uint8_t> Section::serialize() const
{
    std::vector<uint8_t> bytes;
    bytes.reserve(m_payload.size() + s_framingSize);
    appendBigEndian(bytes, s_marker);
    appendBigEndian(bytes, static_cast<uint32_t>(m_payload.size() + s_framingSize));
    appendBigEndian(bytes, static_cast<uint8_t>(m_type));
    appendBigEndian(bytes, m_flags);
    appendBigEndian(bytes, m_uid);
    appendBigEndian(bytes, romChecksum(bytes.data(), s_headerChecksumOffset));
    bytes.insert(bytes.end(), m_payload.begin(), m_payload.end());
    appendBigEndian(bytes, romChecksum(m_payload.data(), m_payload.size()));
    return bytes;
}

std::unique_ptr<Section> Section::deserialize(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < s_framingSize || bytes[0] != s_marker)
        return nullptr;
    const uint32_t total = Utils::BigEndian::load<uint32_t>(&bytes[1]);
    if (Utils::BigEndian::load<uint16_t>(&bytes[s_headerChecksumOffset]) !=
        romChecksum(bytes.data(), s_headerChecksumOffset))
        return nullptr;
    if (total < s_framingSize || total > bytes.size())
        return nullptr;
    const std::size_t length = total - s_framingSize;
    const uint8_t* payload = &bytes[s_payloadOffset];
    if (Utils::BigEndian::load<uint16_t>(payload + length) != romChecksum(payload, length))
        return nullptr;
    return std::make_unique<Section>(static_cast<ContainerSectionType>(bytes[5]),
                                     Utils::BigEndian::load<uint16_t>(&bytes[7]), bytes[6],
                                     std::vector<uint8_t>(payload, payload + length));
}

} // namespace Kestravion::ROM
