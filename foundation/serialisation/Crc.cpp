// The byte loop shared by the three checksums.
#include "foundation/serialisation/Crc.h"

namespace Kestravion::Utils {

namespace {

// One table lookup per byte: the register's low byte, XORed with the input byte, selects the entry that
// replaces the bits shifted out. An 8-bit register shifts out entirely, which leaves table[crc ^ b].
template <typename T>
T run(const std::array<T, 256>& table, const unsigned char* data, unsigned int length, T crc)
{
    for (unsigned int i = 0; i < length; ++i)
        crc = static_cast<T>((crc >> 8) ^ table[(crc ^ data[i]) & 0xFF]);
    return crc;
}

} // namespace

unsigned int Crc32::compute(const unsigned char* data, unsigned int length, unsigned int crc)
{
    return run(s_table, data, length, crc);
}

unsigned short Crc16::compute(const unsigned char* data, unsigned int length, unsigned short crc)
{
    return run(s_table, data, length, crc);
}

unsigned char Crc8::compute(const unsigned char* data, unsigned int length, unsigned char crc)
{
    return run(s_table, data, length, crc);
}

} // namespace Kestravion::Utils
