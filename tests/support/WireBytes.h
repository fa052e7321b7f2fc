// Notification bytes laid down by hand, field by field as the wire tables give them, for golden payloads
// that do not come from the writer under test.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Kestravion::Test {

class WireBytes
{
public:
    WireBytes& i32(std::int32_t value) { return little(static_cast<std::uint32_t>(value), 4); }
    WireBytes& u64(std::uint64_t value) { return little(value, 8); }
    WireBytes& f32(float value)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return little(bits, 4);
    }
    WireBytes& flag(bool value)
    {
        m_bytes.push_back(value ? 1 : 0);
        return *this;
    }
    WireBytes& text(const std::string& value)
    {
        i32(static_cast<std::int32_t>(value.size()));
        m_bytes.insert(m_bytes.end(), value.begin(), value.end());
        return *this;
    }
    // A frame-buffer reference: the segment id, then buffer index, offset, byte size and buffer size.
    WireBytes& map(std::uint64_t segment, std::int32_t index, std::int32_t offset, std::int32_t size,
                   std::int32_t bufferSize)
    {
        return u64(segment).i32(index).i32(offset).i32(size).i32(bufferSize);
    }
    WireBytes& noMap() { return u64(~std::uint64_t{0}); }
    // An object reference.
    WireBytes& object(std::int32_t typeID, std::int32_t instanceID) { return i32(typeID).i32(instanceID); }
    // The 13-byte head.
    WireBytes& head(std::int32_t eventID, bool acknowledge, std::int32_t senderType, std::int32_t senderID)
    {
        return i32(eventID).flag(acknowledge).object(senderType, senderID);
    }

    const std::vector<unsigned char>& bytes() const { return m_bytes; }
    int size() const { return static_cast<int>(m_bytes.size()); }

private:
    WireBytes& little(std::uint64_t value, int width)
    {
        for (int byte = 0; byte < width; ++byte)
            m_bytes.push_back(static_cast<unsigned char>(value >> (8 * byte)));
        return *this;
    }

    std::vector<unsigned char> m_bytes;
};

} // namespace Kestravion::Test
