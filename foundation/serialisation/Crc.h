// Table-driven 8-, 16- and 32-bit checksums over byte buffers.
#pragma once

#include <array>
#include <cstddef>

namespace Kestravion::Utils {

// The tables are built at compile time from each polynomial, so they are complete before any thread can
// look into them. None of the checksums applies a final XOR: the caller chooses the start value, and
// passing one result as the start value of the next call continues the checksum over a further buffer.
namespace CrcTables {

// Reflected (LSB-first) table: entry i is i shifted out bit by bit, XORed with the polynomial whenever a 1
// leaves the register.
template <typename T>
constexpr std::array<T, 256> reflected(T polynomial)
{
    std::array<T, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        T value = static_cast<T>(i);
        for (int bit = 0; bit < 8; ++bit)
            value = static_cast<T>((value & 1) ? (value >> 1) ^ polynomial : value >> 1);
        table[i] = value;
    }
    return table;
}

// Shift-left table that tests bit 3 (mask 0x08) rather than the top bit before XORing in the polynomial.
// Stored checksums depend on this exact table, so it stays as it is.
constexpr std::array<unsigned char, 256> shiftedTestingBit3(unsigned char polynomial)
{
    std::array<unsigned char, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        unsigned char value = static_cast<unsigned char>(i);
        for (int bit = 0; bit < 8; ++bit) {
            const unsigned char shifted = static_cast<unsigned char>(value << 1);
            value = (value & 0x08) ? static_cast<unsigned char>(shifted ^ polynomial) : shifted;
        }
        table[i] = value;
    }
    return table;
}

} // namespace CrcTables

// CRC-32 register (polynomial 0x04C11DB7, reflected). Start at 0xFFFFFFFF and complement the result for
// the standard CRC-32.
class Crc32
{
public:
    static constexpr unsigned int s_polynomial = 0xEDB88320;
    static constexpr std::array<unsigned int, 256> s_table = CrcTables::reflected(s_polynomial);

    static unsigned int compute(const unsigned char* data, unsigned int length, unsigned int crc);
};

// CRC-16 register (polynomial 0x8005, reflected); with start value 0 this is CRC-16/ARC. It guards the
// camera ROM's headers, sections and blocks.
class Crc16
{
public:
    static constexpr unsigned short s_polynomial = 0xA001;
    static constexpr std::array<unsigned short, 256> s_table = CrcTables::reflected(s_polynomial);

    static unsigned short compute(const unsigned char* data, unsigned int length, unsigned short crc);
};

// 8-bit checksum with polynomial 0xD5 over the bit-3-testing table above.
class Crc8
{
public:
    static constexpr unsigned char s_polynomial = 0xD5;
    static constexpr std::array<unsigned char, 256> s_table = CrcTables::shiftedTestingBit3(s_polynomial);

    static unsigned char compute(const unsigned char* data, unsigned int length, unsigned char crc);
};

} // namespace Kestravion::Utils
