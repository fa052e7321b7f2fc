// The FourCC codes that name the layout of a depth camera's raw pixels, and the description of each.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace Kestravion {

// What a depth configuration says of its raw pixels: the code (a Core::FourCCs value), a flag (for two
// interleaved 16-bit sample streams: they come in blocks of 8 words) and the bytes of one pixel.
struct FourCC
{
    uint32_t code = 0;
    bool flag = false;
    int32_t bytesPerPixel = 0;

    friend constexpr bool operator==(const FourCC&, const FourCC&) = default;
};

// "[ <name>, <flag 0 or 1>, <bytes per pixel>]", the name as Core::FourCCs_toString gives it.
std::ostream& operator<<(std::ostream& stream, const FourCC& fourCC);

namespace Core {

// The four characters of a code packed little-endian, the first in the lowest byte.
constexpr uint32_t packFourCC(std::string_view name)
{
    uint32_t code = 0;
    for (std::size_t i = 0; i < name.size() && i < 4; ++i)
        code |= static_cast<uint32_t>(static_cast<unsigned char>(name[i])) << (8 * i);
    return code;
}

enum FourCCs : uint32_t
{
    FOURCC_UNKNOWN = 0,
    FOURCC_PIQ = packFourCC("PIQ"),
    FOURCC_TI32 = packFourCC("TI32"),
    FOURCC_ABAB = packFourCC("ABAB"),
    FOURCC_I8CD = packFourCC("I8CD"),
    FOURCC_I8CP = packFourCC("I8CP"),
    FOURCC_D8IQ = packFourCC("D8IQ"),
    FOURCC_I8IQ = packFourCC("I8IQ"),
    FOURCC_M8IQ = packFourCC("M8IQ"),
    FOURCC_DPIQ = packFourCC("DPIQ"),
    FOURCC_STLR = packFourCC("STLR"),
    FOURCC_STSR = packFourCC("STSR"),
};

struct FourCCTableEntry
{
    FourCCs code;
    std::string_view name;
    bool flag;
    int32_t bytesPerPixel;
};

inline constexpr std::array<FourCCTableEntry, 12> fourCCTable{{
        {FOURCC_UNKNOWN, "UNKNOWN", false, 0},
        {FOURCC_PIQ, "PIQ", false, 4},
        {FOURCC_TI32, "TI32", true, 4},
        {FOURCC_ABAB, "ABAB", false, 8},
        {FOURCC_I8CD, "I8CD", true, 4},
        {FOURCC_I8CP, "I8CP", true, 4},
        {FOURCC_D8IQ, "D8IQ", true, 8},
        {FOURCC_I8IQ, "I8IQ", true, 4},
        {FOURCC_M8IQ, "M8IQ", true, 4},
        {FOURCC_DPIQ, "DPIQ", false, 8},
        {FOURCC_STLR, "STLR", false, 1},
        {FOURCC_STSR, "STSR", false, 1},
}};

// The description of the code; a code not in the table gives {0, false, 0}. Never fails.
FourCC createFourCC(FourCCs code);
// The code's name ("UNKNOWN" for 0); an empty text for a code not in the table.
std::string FourCCs_toString(FourCCs code);

} // namespace Core
} // namespace Kestravion
