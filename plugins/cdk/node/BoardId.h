// The board id at register 0 of each board memory of the CDK board stack, in its two formats.
#pragma once

#include "plugin-framework/configurations/HardwareVersionInternal.h"
#include "plugins/cdk/node/RomByteReader.h"

#include <cstdint>
#include <memory>

namespace Kestravion::Plugin {

// Little-endian: format byte, moduleType (16 bits), hwVersion (16 bits), idValue (32 bits); format 2 adds the
// CRC-16/ARC of those nine bytes. The objects live only inside one read or write, owned by their creator.
class BoardId
{
public:
    static constexpr unsigned s_formatOneLength = 9;
    static constexpr unsigned s_formatTwoLength = 11;

    virtual ~BoardId() = default;

    // Writes the id's bytes; 0 on success, -1 (nothing written) when out is null or length too short.
    virtual int marshal(char* out, unsigned length) const = 0;

    // Null for null bytes, too few bytes, an unknown format byte or a format-2 CRC mismatch.
    static std::unique_ptr<BoardId> unmarshal(const unsigned char* bytes, unsigned length);

    // Reads registers firstRegister to firstRegister + 10 in ascending order, also for a format-1 id.
    // Throws IOPluginException "Failed to unmarshal BoardId"; a failed read propagates unchanged.
    static BoardVersion read(const RomByteReader& readByte, unsigned firstRegister);

    uint8_t idFormat = 0;
    uint16_t moduleType = 0;
    uint16_t hwVersion = 0;
    uint32_t idValue = 0;

protected:
    explicit BoardId(uint8_t format)
        : idFormat(format)
    {}
    void readFields(const unsigned char* bytes);
    void writeFields(unsigned char* out) const;
};

class BoardId_v1 : public BoardId
{
public:
    BoardId_v1()
        : BoardId(1)
    {}
    int marshal(char* out, unsigned length) const override;

    // Needs 9 bytes or more; byte 0 is not looked at.
    static std::unique_ptr<BoardId_v1> unmarshal(const unsigned char* bytes, unsigned length);
};

class BoardId_v2 : public BoardId
{
public:
    BoardId_v2()
        : BoardId(2)
    {}
    int marshal(char* out, unsigned length) const override;

    // Needs 11 bytes or more and a matching CRC; byte 0 is not looked at.
    static std::unique_ptr<BoardId_v2> unmarshal(const unsigned char* bytes, unsigned length);
};

} // namespace Kestravion::Plugin
