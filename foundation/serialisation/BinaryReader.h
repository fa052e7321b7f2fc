// Reads values back from the little-endian byte encoding that BinaryWriter produces.
#pragma once

#include <string>
#include <vector>

namespace Kestravion::Utils {

// Decodes values in the order the writer wrote them: integers and floats little-endian at their width,
// bool as one byte (non-zero is true), text as a signed 32-bit byte count and the bytes, lists as a signed
// 32-bit element count and the elements. The input often comes from another process, so every length and
// count is checked against the bytes that remain: a read that does not fit throws UIOException
// "unexpected end of stream", leaves the position before that value (a text's length or a list's count is
// consumed; a list stops after its last complete element) and allocates nothing beyond the input's size.
// A negative text length is refused the same way; a negative list count reads as an empty list.
//
// Not thread-safe: one thread at a time. The bytes are not copied and must outlive the reader.
class BinaryReader
{
public:
    BinaryReader(const void* data, int size);

    // Copies the next length bytes to destination.
    void read(void* destination, int length);

    bool readBool();
    signed char readByte();
    unsigned char readUByte();
    short readShort();
    unsigned short readUShort();
    int readInt();
    unsigned int readUInt();
    long long readLong();
    unsigned long long readULong();
    float readFloat();
    std::string readString();

    std::vector<bool> readBools();
    std::vector<signed char> readBytes();
    std::vector<unsigned char> readUBytes();
    std::vector<short> readShorts();
    std::vector<unsigned short> readUShorts();
    std::vector<int> readInts();
    std::vector<unsigned int> readUInts();
    std::vector<long long> readLongs();
    std::vector<unsigned long long> readULongs();
    std::vector<float> readFloats();
    std::vector<std::string> readStrings();

    // Offset of the next byte to read, and the input's size.
    int position() const { return m_position; }
    int size() const { return m_size; }

private:
    // Throws unless length bytes remain (a negative length never does). Inline, so that a single value
    // costs no more than this check and a load.
    void require(int length) const
    {
        if (length < 0 || remaining() < length)
            throwEndOfStream();
    }
    // The remaining bytes, 0 when the input was given a negative size.
    int remaining() const { return m_size > m_position ? m_size - m_position : 0; }
    [[noreturn]] static void throwEndOfStream();

    template <typename T>
    T readValue();
    template <typename T>
    std::vector<T> readList();

    const unsigned char* m_data;
    int m_position = 0;
    int m_size;
};

} // namespace Kestravion::Utils
