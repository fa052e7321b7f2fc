// Reading and writing the two board id formats.
#include "plugins/cdk/node/BoardId.h"

#include "foundation/serialisation/Crc.h"

#include <array>

namespace Kestravion::Plugin {

namespace {

uint16_t crcOfFields(const unsigned char* bytes)
{
    return Utils::Crc16::compute(bytes, BoardId::s_formatOneLength, 0);
}

} // namespace

void BoardId::readFields(const unsigned char* bytes)
{
    moduleType = static_cast<uint16_t>(bytes[1] | bytes[2] << 8);
    hwVersion = static_cast<uint16_t>(bytes[3] | bytes[4] << 8);
    idValue = static_cast<uint32_t>(bytes[5]) | static_cast<uint32_t>(bytes[6]) << 8 |
              static_cast<uint32_t>(bytes[7]) << 16 | static_cast<uint32_t>(bytes[8]) << 24;
}

void BoardId::writeFields(unsigned char* out) const
{
    out[0] = idFormat;
    out[1] = static_cast<unsigned char>(moduleType);
    out[2] = static_cast<unsigned char>(moduleType >> 8);
    out[3] = static_cast<unsigned char>(hwVersion);
    out[4] = static_cast<unsigned char>(hwVersion >> 8);
    for (int i = 0; i < 4; ++i)
        out[5 + i] = static_cast<unsigned char>(idValue >> (8 * i));
}

std::unique_ptr<BoardId> BoardId::unmarshal(const unsigned char* bytes, unsigned length)
{
    if (bytes == nullptr || length == 0)
        return nullptr;
    if (bytes[0] == 1)
        return BoardId_v1::unmarshal(bytes, length);
    if (bytes[0] == 2)
        return BoardId_v2::unmarshal(bytes, length);
    return nullptr;
}

BoardVersion BoardId::read(const RomByteReader& readByte, unsigned firstRegister)
{
    std::array<unsigned char, s_formatTwoLength> bytes{};
    for (unsigned i = 0; i < bytes.size(); ++i)
        bytes[i] = readByte(firstRegister + i);
    const std::unique_ptr<BoardId> id = unmarshal(bytes.data(), static_cast<unsigned>(bytes.size()));
    if (!id)
        throw IOPluginException("Failed to unmarshal BoardId");
    return {id->moduleType, id->hwVersion, id->idValue, id->idFormat, 1, true};
}

int BoardId_v1::marshal(char* out, unsigned length) const
{
    if (out == nullptr || length < s_formatOneLength)
        return -1;
    writeFields(reinterpret_cast<unsigned char*>(out));
    return 0;
}

std::unique_ptr<BoardId_v1> BoardId_v1::unmarshal(const unsigned char* bytes, unsigned length)
{
    if (bytes == nullptr || length < s_formatOneLength)
        return nullptr;
    auto id = std::make_unique<BoardId_v1>();
    id->readFields(bytes);
    return id;
}

int BoardId_v2::marshal(char* out, unsigned length) const
{
    if (out == nullptr || length < s_formatTwoLength)
        return -1;
    auto* bytes = reinterpret_cast<unsigned char*>(out);
    writeFields(bytes);
    const uint16_t crc = crcOfFields(bytes);
    bytes[9] = static_cast<unsigned char>(crc);
    bytes[10] = static_cast<unsigned char>(crc >> 8);
    return 0;
}

std::unique_ptr<BoardId_v2> BoardId_v2::unmarshal(const unsigned char* bytes, unsigned length)
{
    if (bytes == nullptr || length < s_formatTwoLength)
        return nullptr;
    if ((bytes[9] | bytes[10] << 8) != crcOfFields(bytes))
        return nullptr;
    auto id = std::make_unique<BoardId_v2>();
    id->readFields(bytes);
    return id;
}

} // namespace Kestravion::Plugin
