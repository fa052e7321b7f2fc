// Encoding of values into the little-endian byte form, kept in a growable buffer.
#include "foundation/serialisation/BinaryWriter.h"

#include "foundation/serialisation/LittleEndian.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Kestravion::Utils {

namespace {

constexpr std::size_t initialCapacity = 256;

} // namespace

void BinaryWriter::grow(std::size_t length)
{
    const std::size_t capacity = std::max({initialCapacity, m_capacity * 2, m_size + length});
    auto buffer = std::make_unique_for_overwrite<unsigned char[]>(capacity);
    if (m_size > 0)
        std::memcpy(buffer.get(), m_buffer.get(), m_size);
    m_buffer = std::move(buffer);
    m_capacity = capacity;
}

template <typename T>
void BinaryWriter::writeValue(T value)
{
    LittleEndian::store(value, append(sizeof(T)));
}

void BinaryWriter::write(const unsigned char* data, int length)
{
    if (length > 0)
        std::memcpy(append(static_cast<std::size_t>(length)), data, static_cast<std::size_t>(length));
}

void BinaryWriter::write(bool value)
{
    writeValue<std::uint8_t>(value ? 1 : 0);
}

void BinaryWriter::write(signed char value)
{
    writeValue(value);
}

void BinaryWriter::write(unsigned char value)
{
    writeValue(value);
}

void BinaryWriter::write(short value)
{
    writeValue(value);
}

void BinaryWriter::write(unsigned short value)
{
    writeValue(value);
}

void BinaryWriter::write(int value)
{
    writeValue(value);
}

void BinaryWriter::write(unsigned int value)
{
    writeValue(value);
}

void BinaryWriter::write(long long value)
{
    writeValue(value);
}

void BinaryWriter::write(unsigned long long value)
{
    writeValue(value);
}

void BinaryWriter::write(float value)
{
    writeValue(value);
}

void BinaryWriter::writeText(const char* text, std::size_t length)
{
    writeValue(static_cast<int>(length));
    if (length > 0)
        std::memcpy(append(length), text, length);
}

void BinaryWriter::write(const char* text)
{
    writeText(text, std::strlen(text));
}

void BinaryWriter::write(const std::string& text)
{
    writeText(text.data(), text.size());
}

template <typename T>
void BinaryWriter::writeList(const std::vector<T>& list)
{
    writeValue(static_cast<int>(list.size()));
    if (list.empty())
        return;
    unsigned char* bytes = append(list.size() * sizeof(T));
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(bytes, list.data(), list.size() * sizeof(T));
    } else {
        for (const T& value : list) {
            LittleEndian::store(value, bytes);
            bytes += sizeof(T);
        }
    }
}

void BinaryWriter::write(const std::vector<bool>& list)
{
    writeValue(static_cast<int>(list.size()));
    unsigned char* bytes = append(list.size());
    for (const bool value : list)
        *bytes++ = value ? 1 : 0;
}

void BinaryWriter::write(const std::vector<signed char>& list)
{
    writeList(list);
}

void BinaryWriter::write(const std::vector<unsigned char>& list)
{
    writeList(list);
}

void BinaryWriter::write(const std::vector<short>& list)
{
    writeList(list);
}

void BinaryWriter::write(const std::vector<unsigned short>& list)
{
    writeList(list);
}

void BinaryWriter::write(const std::vector<int>& list)
{
    writeList(list);
}

void BinaryWriter::write(const std::vector<unsigned int>& list)
{
    writeList(list);
}

void BinaryWriter::write(const std::vector<long long>& list)
{
    writeList(list);
}

void BinaryWriter::write(const std::vector<unsigned long long>& list)
{
    writeList(list);
}

void BinaryWriter::write(const std::vector<float>& list)
{
    writeList(list);
}

void BinaryWriter::write(const std::vector<const char*>& list)
{
    writeValue(static_cast<int>(list.size()));
    for (const char* text : list)
        write(text);
}

void BinaryWriter::write(const std::vector<std::string>& list)
{
    writeValue(static_cast<int>(list.size()));
    for (const std::string& text : list)
        write(text);
}

unsigned char* BinaryWriter::toBuffer(int* size) const
{
    auto copy = std::make_unique_for_overwrite<unsigned char[]>(m_size);
    if (m_size > 0)
        std::memcpy(copy.get(), m_buffer.get(), m_size);
    *size = static_cast<int>(m_size);
    return copy.release();
}

ByteArray BinaryWriter::toByteArray() const
{
    int size = 0;
    unsigned char* bytes = toBuffer(&size);
    return ByteArray(bytes, size);
}

} // namespace Kestravion::Utils
