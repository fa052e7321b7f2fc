// One numbered section of the ROM container: type, uid, flags and an opaque payload, each part checksummed.
#pragma once

#include "rom/sections/ContainerSectionType.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kestravion::ROM {

// Byte form, L + 13 bytes for a payload of L bytes: marker 0xA5, total size (4), type (1, the low 8 bits),
// flags (1; bit 0 set = writable), uid (2), CRC-16 of the 9 bytes before it, the payload, CRC-16 of the
// payload; numbers big-endian.
class Section
{
public:
    static constexpr uint8_t s_marker = 0xA5;
    static constexpr uint32_t s_framingSize = 13;
    static constexpr uint8_t s_writableFlag = 0x01;

    Section(ContainerSectionType type, uint16_t uid, uint8_t flags, std::vector<uint8_t> payload);
    Section(const Section&) = default;
    Section& operator=(const Section&) = default;
    virtual ~Section();

    virtual ContainerSectionType getSectionType() const;
    virtual uint16_t getUID() const;
    virtual uint8_t getFlags() const;
    virtual std::vector<uint8_t> getSerializedData() const;
    virtual void setFlags(uint8_t flags);

    std::vector<uint8_t> serialize() const;
    // One section from the start of bytes (bytes after it are ignored), or none when the bytes hold no intact
    // section.
    static std::unique_ptr<Section> deserialize(const std::vector<uint8_t>& bytes);

private:
    ContainerSectionType m_type;
    uint16_t m_uid;
    uint8_t m_flags;
    std::vector<uint8_t> m_payload;
};

} // namespace Kestravion::ROM
