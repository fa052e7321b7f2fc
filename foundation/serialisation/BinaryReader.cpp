// Decoding of the little-endian byte encoding, with every length and count checked against the input.
#include "foundation/serialisation/BinaryReader.h"

#include "foundation/messages/UException.h"
#include "foundation/serialisation/LittleEndian.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Kestravion::Utils {

BinaryReader::BinaryReader(const void* data, int size)
    : m_data(static_cast<const unsigned char*>(data))
    , m_size(size)
{}

void BinaryReader::throwEndOfStream()
{
    throw UIOException("unexpected end of stream");
}

void BinaryReader::read(void* destination, int length)
{
    require(length);
    if (length > 0)
        std::memcpy(destination, m_data + m_position, static_cast<std::size_t>(length));
    m_position += length;
}

template <typename T>
T BinaryReader::readValue()
{
    require(sizeof(T));
    const T value = LittleEndian::load<T>(m_data + m_position);
    m_position += sizeof(T);
    return value;
}

bool BinaryReader::readBool()
{
    return readValue<std::uint8_t>() != 0;
}

signed char BinaryReader::readByte()
{
    return readValue<signed char>();
}

unsigned char BinaryReader::readUByte()
{
    return readValue<unsigned char>();
}

short BinaryReader::readShort()
{
    return readValue<short>();
}

unsigned short BinaryReader::readUShort()
{
    return readValue<unsigned short>();
}

int BinaryReader::readInt()
{
    return readValue<int>();
}

unsigned int BinaryReader::readUInt()
{
    return readValue<unsigned int>();
}

long long BinaryReader::readLong()
{
    return readValue<long long>();
}

unsigned long long BinaryReader::readULong()
{
    return readValue<unsigned long long>();
}

float BinaryReader::readFloat()
{
    return readValue<float>();
}

std::string BinaryReader::readString()
{
    const int length = readInt();
    require(length);
    std::string text(reinterpret_cast<const char*>(m_data + m_position), static_cast<std::size_t>(length));
    m_position += length;
    return text;
}

template <typename T>
std::vector<T> BinaryReader::readList()
{
    const int count = readInt();
    std::vector<T> list;
    if (count <= 0)
        return list;
    // Never trust the count for the allocation: the list is no longer than the bytes left can hold.
    const int fitting = remaining() / static_cast<int>(sizeof(T));
    if (count > fitting) {
        m_position += fitting * static_cast<int>(sizeof(T));
        require(sizeof(T));
    }
    list.resize(static_cast<std::size_t>(count));
    const unsigned char* bytes = m_data + m_position;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(list.data(), bytes, list.size() * sizeof(T));
    } else {
        for (std::size_t i = 0; i < list.size(); ++i)
            list[i] = LittleEndian::load<T>(bytes + i * sizeof(T));
    }
    m_position += count * static_cast<int>(sizeof(T));
    return list;
}

std::vector<bool> BinaryReader::readBools()
{
    const int count = readInt();
    std::vector<bool> list;
    if (count <= 0)
        return list;
    const int fitting = remaining();
    if (count > fitting) {
        m_position += fitting;
        require(1);
    }
    list.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        list.push_back(m_data[m_position + i] != 0);
    m_position += count;
    return list;
}

std::vector<signed char> BinaryReader::readBytes()
{
    return readList<signed char>();
}

std::vector<unsigned char> BinaryReader::readUBytes()
{
    return readList<unsigned char>();
}

std::vector<short> BinaryReader::readShorts()
{
    return readList<short>();
}

std::vector<unsigned short> BinaryReader::readUShorts()
{
    return readList<unsigned short>();
}

std::vector<int> BinaryReader::readInts()
{
    return readList<int>();
}

std::vector<unsigned int> BinaryReader::readUInts()
{
    return readList<unsigned int>();
}

std::vector<long long> BinaryReader::readLongs()
{
    return readList<long long>();
}

std::vector<unsigned long long> BinaryReader::readULongs()
{
    return readList<unsigned long long>();
}

std::vector<float> BinaryReader::readFloats()
{
    return readList<float>();
}

std::vector<std::string> BinaryReader::readStrings()
{
    const int count = readInt();
    std::vector<std::string> list;
    if (count <= 0)
        return list;
    // Each text takes at least its 4-byte length.
    list.reserve(static_cast<std::size_t>(std::min(count, remaining() / 4)));
    for (int i = 0; i < count; ++i)
        list.push_back(readString());
    return list;
}

} // namespace Kestravion::Utils
