// Big-endian numbers and CRC-16 checksums of the camera ROM byte formats, with a bounded reader.
#pragma once

#include "foundation/serialisation/BigEndian.h"
#include "foundation/serialisation/Crc.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

namespace Kestravion::ROM {

// CRC-16 with start value 0, as every ROM header, section and payload carries it.
inline uint16_t romChecksum(const uint8_t* data, std::size_t length)
{
    return Utils::Crc16::compute(data, static_cast<unsigned int>(length), 0);
}

// Appends value high byte first; a float as its IEEE-754 single-precision bit pattern.
template <typename T>
requires(std::is_same_v<T, uint8_t> || std::is_same_v<T, uint16_t> || std::is_same_v<T, uint32_t> ||
         std::is_same_v<T, float>) void appendBigEndian(std::vector<uint8_t>& bytes, T value)
{
    const std::size_t at = bytes.size();
    bytes.resize(at + sizeof(T));
    Utils::BigEndian::store(value, bytes.data() + at);
}

// Reads big-endian values from a byte range and never past its end: a read that does not fit yields 0 and
// marks the reader failed, so a parser can read a whole record and test ok() once.
class BigEndianReader
{
public:
    BigEndianReader(const uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {}
    explicit BigEndianReader(std::span<const uint8_t> data)
        : BigEndianReader(data.data(), data.size())
    {}

    bool ok() const { return !m_failed; }
    std::size_t remaining() const { return m_size - m_position; }

    uint8_t u8()
    {
        const uint8_t* bytes = take(1);
        return bytes ? bytes[0] : 0;
    }
    uint16_t u16()
    {
        const uint8_t* bytes = take(2);
        return bytes ? Utils::BigEndian::load<uint16_t>(bytes) : 0;
    }
    uint32_t u32()
    {
        const uint8_t* bytes = take(4);
        return bytes ? Utils::BigEndian::load<uint32_t>(bytes) : 0;
    }
    float f32() { return std::bit_cast<float>(u32()); }

    // count floats, refused as a whole (nothing allocated) when the range does not hold them all.
    std::vector<float> floats(std::size_t count)
    {
        if (count > remaining() / 4) {
            m_failed = true;
            return {};
        }
        std::vector<float> values;
        values.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            values.push_back(f32());
        return values;
    }

private:
    const uint8_t* take(std::size_t count)
    {
        if (m_failed || count > remaining()) {
            m_failed = true;
            return nullptr;
        }
        const uint8_t* bytes = m_data + m_position;
        m_position += count;
        return bytes;
    }

    const uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
    bool m_failed = false;
};

} // namespace Kestravion::ROM
