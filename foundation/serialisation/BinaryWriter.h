// Encodes values into the flat little-endian byte form that BinaryReader reads back.
#pragma once

#include "foundation/serialisation/ByteArray.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Kestravion::Utils {

// Appends values to a growable in-memory buffer: integers and floats little-endian at their width, bool as
// one byte 0 or 1, text as a signed 32-bit byte count and the bytes (no terminator), lists as a signed
// 32-bit element count and the elements. There are no tags and no alignment: the reader must read the same
// kinds in the same order. Failures are only those of memory allocation.
//
// Not thread-safe: one thread at a time.
class BinaryWriter
{
public:
    BinaryWriter() = default;
    BinaryWriter(const BinaryWriter&) = delete;
    BinaryWriter& operator=(const BinaryWriter&) = delete;

    // The bytes as they are, without a count.
    void write(const unsigned char* data, int length);

    void write(bool value);
    void write(signed char value);
    void write(unsigned char value);
    void write(short value);
    void write(unsigned short value);
    void write(int value);
    void write(unsigned int value);
    void write(long long value);
    void write(unsigned long long value);
    void write(float value);
    // The text up to its terminator; text must not be null.
    void write(const char* text);
    void write(const std::string& text);

    void write(const std::vector<bool>& list);
    void write(const std::vector<signed char>& list);
    void write(const std::vector<unsigned char>& list);
    void write(const std::vector<short>& list);
    void write(const std::vector<unsigned short>& list);
    void write(const std::vector<int>& list);
    void write(const std::vector<unsigned int>& list);
    void write(const std::vector<long long>& list);
    void write(const std::vector<unsigned long long>& list);
    void write(const std::vector<float>& list);
    void write(const std::vector<const char*>& list);
    void write(const std::vector<std::string>& list);

    // A copy of everything written so far, allocated with new[] for the caller to free with delete[]; its
    // length goes to *size. The writer keeps its bytes and may go on appending.
    unsigned char* toBuffer(int* size) const;
    // The same copy, owned by a ByteArray.
    ByteArray toByteArray() const;
    // What was written so far, without a copy: valid until the next write.
    const unsigned char* data() const { return m_buffer.get(); }
    std::size_t size() const { return m_size; }

private:
    // Room for length more bytes at the end; the caller fills all of it. Inline, so that a single value
    // costs no more than a bounds check and a store.
    unsigned char* append(std::size_t length)
    {
        if (m_capacity - m_size < length)
            grow(length);
        unsigned char* end = m_buffer.get() + m_size;
        m_size += length;
        return end;
    }
    void grow(std::size_t length);
    template <typename T>
    void writeValue(T value);
    template <typename T>
    void writeList(const std::vector<T>& list);
    void writeText(const char* text, std::size_t length);

    std::unique_ptr<unsigned char[]> m_buffer;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

} // namespace Kestravion::Utils
