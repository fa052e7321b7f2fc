// The register maps of the camera models as data: strobe tables and value ranges, read by generic code.
#include "device-io/chips/RegisterMaps.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace Kestravion::IO {
namespace {

// Strobe n of a map is entry n of its table.
struct StrobeEntry
{
    uint32_t address;
    uint16_t value;
};

// An inclusive range of numbers an enumeration holds.
struct ValueRange
{
    int first;
    int last;
};

// Strobe tables in the order the maps add them, grouped by register.
constexpr StrobeEntry kv290Strobes[] = {
        {8, 0x0004}, {8, 0x0001}, {8, 0xFFFF}, {8, 0x0002}, {8, 0x0000}, {7, 0x2000}, {7, 0x0800},
        {7, 0x0400}, {7, 0x0200}, {7, 0x0000}, {7, 0x0001}, {7, 0xFFFF}, {7, 0x4000}, {7, 0x0020},
        {7, 0x0002}, {7, 0x0010}, {7, 0x8000}, {7, 0x0040}, {7, 0x0100}, {7, 0x1000}, {7, 0x0004},
        {7, 0x0080}, {6, 0x8000}, {6, 0x4000}, {6, 0x2000}, {6, 0x0800}, {6, 0x0400}, {6, 0xFFFF},
        {6, 0x0004}, {6, 0x0001}, {6, 0x0002}, {6, 0x0008}, {6, 0x1000}, {6, 0x0010}, {6, 0x0200},
        {6, 0x0020}, {6, 0x0000}, {6, 0x0040}, {6, 0x0100}, {6, 0x0080},
};

constexpr StrobeEntry kv160Strobes[] = {
        {75, 0x0100}, {75, 0x0002}, {75, 0x0001}, {75, 0xFFFF}, {75, 0x0000}, {27, 0x4000}, {27, 0x0200},
        {27, 0x0000}, {27, 0x2000}, {27, 0xFFFF}, {27, 0x0400}, {27, 0x0001}, {27, 0x0002}, {27, 0x1000},
        {27, 0x0004}, {27, 0x0008}, {27, 0x0800}, {27, 0x0010}, {27, 0x0100}, {27, 0x0020}, {27, 0x0040},
        {26, 0x8000}, {26, 0x4000}, {26, 0x2000}, {26, 0x1000}, {26, 0x0800}, {26, 0x0400}, {26, 0x0200},
        {26, 0x0100}, {26, 0xFFFF}, {26, 0x0002}, {26, 0x0001}, {26, 0x0000}, {26, 0x0004}, {26, 0x0010},
        {26, 0x0080}, {26, 0x0020}, {26, 0x0008}, {26, 0x0040},
};

constexpr StrobeEntry molbrinStrobes[] = {
        {216, 0x0002}, {216, 0x0001}, {216, 0xFFFF}, {216, 0x0000}, {196, 0x0400}, {196, 0x0200},
        {196, 0x0100}, {196, 0x0000}, {196, 0x0004}, {196, 0x0008}, {196, 0x0080}, {196, 0xFFFF},
        {196, 0x0001}, {196, 0x0002}, {196, 0x0020}, {196, 0x0010}, {196, 0x0040}, {56, 0x1000},
        {56, 0x0800},  {56, 0x0200},  {56, 0x0400},  {56, 0x0100},  {56, 0x0000},  {56, 0xFFFF},
        {56, 0x0008},  {56, 0x0020},  {56, 0x0001},  {56, 0x0002},  {56, 0x0010},  {56, 0x0004},
        {56, 0x0040},  {56, 0x0080},  {236, 0x0040}, {236, 0x0020}, {236, 0x0008}, {236, 0x0010},
        {236, 0x0004}, {236, 0x0002}, {236, 0x0001}, {236, 0xFFFF}, {236, 0x0000}, {16, 0x4000},
        {16, 0x2000},  {16, 0x1000},  {16, 0x0800},  {16, 0x0200},  {16, 0x0010},  {16, 0x0001},
        {16, 0x0000},  {16, 0x0002},  {16, 0x0400},  {16, 0x0004},  {16, 0x0100},  {16, 0x0008},
        {16, 0x0040},  {16, 0x0020},  {16, 0xFFFF},  {16, 0x0080},
};

constexpr StrobeEntry kv170v3Strobes[] = {
        {234, 0x4000}, {234, 0x2000}, {234, 0x1000}, {234, 0x0800}, {234, 0x0400}, {234, 0x0000},
        {234, 0x0008}, {234, 0x0001}, {234, 0x0080}, {234, 0x0002}, {234, 0x0004}, {234, 0xFFFF},
        {234, 0x0020}, {234, 0x0100}, {234, 0x0010}, {234, 0x0200}, {234, 0x0040}, {214, 0x0008},
        {214, 0x0004}, {214, 0x0002}, {214, 0x0001}, {214, 0xFFFF}, {214, 0x0000}, {204, 0x0020},
        {204, 0x0080}, {204, 0x0010}, {204, 0x0040}, {204, 0x0008}, {204, 0x0004}, {204, 0x0001},
        {204, 0xFFFF}, {204, 0x0002}, {204, 0x0000}, {64, 0x0800},  {64, 0x0400},  {64, 0x0200},
        {64, 0x0100},  {64, 0x0000},  {64, 0xFFFF},  {64, 0x0004},  {64, 0x0010},  {64, 0x0080},
        {64, 0x0001},  {64, 0x0008},  {64, 0x0002},  {64, 0x0020},  {64, 0x0040},  {24, 0x2000},
        {24, 0x1000},  {24, 0x0800},  {24, 0x0400},  {24, 0x0100},  {24, 0x0040},  {24, 0x0001},
        {24, 0x0004},  {24, 0x0000},  {24, 0x0002},  {24, 0x0008},  {24, 0x0200},  {24, 0x0010},
        {24, 0x0020},  {24, 0xFFFF},  {24, 0x0080},
};

constexpr StrobeEntry kv170v2Strobes[] = {
        {75, 0x0002}, {75, 0x0001}, {75, 0xFFFF}, {75, 0x0000}, {27, 0x4000}, {27, 0x0200}, {27, 0x0000},
        {27, 0x2000}, {27, 0xFFFF}, {27, 0x0400}, {27, 0x0001}, {27, 0x0002}, {27, 0x1000}, {27, 0x0004},
        {27, 0x0008}, {27, 0x0800}, {27, 0x0010}, {27, 0x0100}, {27, 0x0020}, {27, 0x0040}, {26, 0x8000},
        {26, 0x4000}, {26, 0x2000}, {26, 0x1000}, {26, 0x0800}, {26, 0x0400}, {26, 0x0200}, {26, 0x0100},
        {26, 0xFFFF}, {26, 0x0002}, {26, 0x0001}, {26, 0x0000}, {26, 0x0004}, {26, 0x0010}, {26, 0x0080},
        {26, 0x0020}, {26, 0x0008}, {26, 0x0040},
};

constexpr StrobeEntry kv170Strobes[] = {
        {27, 0x0010}, {27, 0x0008}, {27, 0x0004}, {27, 0x0002}, {27, 0xFFFF}, {27, 0x0000},
        {26, 0x8000}, {26, 0x4000}, {26, 0x2000}, {26, 0x1000}, {26, 0x0800}, {26, 0x0400},
        {26, 0x0200}, {26, 0x0100}, {26, 0xFFFF}, {26, 0x0002}, {26, 0x0001}, {26, 0x0000},
        {26, 0x0004}, {26, 0x0010}, {26, 0x0080}, {26, 0x0020}, {26, 0x0008}, {26, 0x0040},
};

constexpr StrobeEntry kv150Strobes[] = {
        {13, 0x0078}, {13, 0x0022}, {13, 0x0020}, {13, 0x001E}, {13, 0x001C}, {13, 0x001A},
        {13, 0x0016}, {13, 0x0014}, {13, 0x0000}, {13, 0x0018}, {13, 0x0002}, {13, 0x0004},
        {13, 0x0012}, {13, 0x0024}, {13, 0x000C}, {13, 0x0006}, {13, 0x000A}, {13, 0x000E},
        {13, 0x002C}, {13, 0x002A}, {13, 0x0008}, {13, 0x0010},
};

// The numbers of the Commands and GpioPin enumerations.
constexpr ValueRange kv290Commands[] = {{0, 17}, {19, 137}};
// KV160 and KV170v2 name the same registers and meta ids.
constexpr ValueRange kv160Commands[] = {{0, 71}, {74, 75}, {1000, 1006}};
constexpr ValueRange molbrinCommands[] = {{0, 6}, {16, 30}, {56, 186}, {196, 208}, {216, 223}, {236, 236}};
constexpr ValueRange qvgadCommands[] = {{0, 432}};
constexpr ValueRange kv170v3Commands[] = {{0, 21},    {24, 42},   {64, 192}, {199, 199},
                                          {204, 206}, {214, 232}, {234, 246}};
constexpr ValueRange kv170Commands[] = {{0, 42}, {47, 47}, {1000, 1004}};
constexpr ValueRange kv150Commands[] = {{0, 0},   {2, 9},     {11, 41},    {48, 48},
                                        {51, 51}, {251, 252}, {1000, 1006}};
constexpr ValueRange fx2GpioPins[] = {{1, 3}, {5, 11}};
// The GPIO pins of the boards with the OV0570 bridge (KV160, KV170v2, KV170v3).
constexpr ValueRange ov0570BoardGpioPins[] = {{0x182845, 0x18284A}, {0x182863, 0x182864}};

void addStrobes(RegisterMap& map, std::span<const StrobeEntry> table)
{
    for (std::size_t strobe = 0; strobe < table.size(); ++strobe)
        map.addStrobe(static_cast<int>(strobe), table[strobe].address, table[strobe].value);
}

template <typename E>
E castInRanges(std::span<const ValueRange> ranges, int value)
{
    for (const ValueRange& range : ranges) {
        if (value >= range.first && value <= range.last)
            return static_cast<E>(value);
    }
    return static_cast<E>(-1);
}

template <typename E>
E castToStrobe(std::span<const StrobeEntry> table, int value)
{
    return static_cast<E>(value >= 0 && static_cast<std::size_t>(value) < table.size() ? value : -1);
}

} // namespace

FX2_register_map::FX2_register_map() = default;

FX2_register_map::~FX2_register_map() = default;

KV290_register_map::KV290_register_map()
{
    addStrobes(*this, kv290Strobes);
}

KV290_register_map::~KV290_register_map() = default;

KV160_register_map::KV160_register_map()
{
    addStrobes(*this, kv160Strobes);
}

KV160_register_map::~KV160_register_map() = default;

MOLBRIN_register_map::MOLBRIN_register_map()
{
    addStrobes(*this, molbrinStrobes);
}

MOLBRIN_register_map::~MOLBRIN_register_map() = default;

QVGAD_register_map::QVGAD_register_map() = default;

QVGAD_register_map::~QVGAD_register_map() = default;

StereoLR_register_map::StereoLR_register_map() = default;

StereoLR_register_map::~StereoLR_register_map() = default;

KV170V3_register_map::KV170V3_register_map()
{
    addStrobes(*this, kv170v3Strobes);
}

KV170V3_register_map::~KV170V3_register_map() = default;

KV170V2_register_map::KV170V2_register_map()
{
    addStrobes(*this, kv170v2Strobes);
}

KV170V2_register_map::~KV170V2_register_map() = default;

KV170_register_map::KV170_register_map()
{
    addStrobes(*this, kv170Strobes);
}

KV170_register_map::~KV170_register_map() = default;

KV150_register_map::KV150_register_map()
{
    addStrobes(*this, kv150Strobes);
}

KV150_register_map::~KV150_register_map() = default;

} // namespace Kestravion::IO

namespace Kestravion {

template <>
IO::FX2_register_map::Strobes enum_cast<IO::FX2_register_map::Strobes, int>(int)
{
    return static_cast<IO::FX2_register_map::Strobes>(-1);
}

template <>
IO::FX2_register_map::Commands enum_cast<IO::FX2_register_map::Commands, int>(int)
{
    return static_cast<IO::FX2_register_map::Commands>(-1);
}

template <>
IO::FX2_register_map::GpioPin enum_cast<IO::FX2_register_map::GpioPin, int>(int value)
{
    return IO::castInRanges<IO::FX2_register_map::GpioPin>(IO::fx2GpioPins, value);
}

template <>
IO::KV290_register_map::Strobes enum_cast<IO::KV290_register_map::Strobes, int>(int value)
{
    return IO::castToStrobe<IO::KV290_register_map::Strobes>(IO::kv290Strobes, value);
}

template <>
IO::KV290_register_map::Commands enum_cast<IO::KV290_register_map::Commands, int>(int value)
{
    return IO::castInRanges<IO::KV290_register_map::Commands>(IO::kv290Commands, value);
}

template <>
IO::KV160_register_map::Strobes enum_cast<IO::KV160_register_map::Strobes, int>(int value)
{
    return IO::castToStrobe<IO::KV160_register_map::Strobes>(IO::kv160Strobes, value);
}

template <>
IO::KV160_register_map::Commands enum_cast<IO::KV160_register_map::Commands, int>(int value)
{
    return IO::castInRanges<IO::KV160_register_map::Commands>(IO::kv160Commands, value);
}

template <>
IO::KV160_register_map::GpioPin enum_cast<IO::KV160_register_map::GpioPin, int>(int value)
{
    return IO::castInRanges<IO::KV160_register_map::GpioPin>(IO::ov0570BoardGpioPins, value);
}

template <>
IO::MOLBRIN_register_map::Strobes enum_cast<IO::MOLBRIN_register_map::Strobes, int>(int value)
{
    return IO::castToStrobe<IO::MOLBRIN_register_map::Strobes>(IO::molbrinStrobes, value);
}

template <>
IO::MOLBRIN_register_map::Commands enum_cast<IO::MOLBRIN_register_map::Commands, int>(int value)
{
    return IO::castInRanges<IO::MOLBRIN_register_map::Commands>(IO::molbrinCommands, value);
}

template <>
IO::QVGAD_register_map::Strobes enum_cast<IO::QVGAD_register_map::Strobes, int>(int)
{
    return static_cast<IO::QVGAD_register_map::Strobes>(-1);
}

template <>
IO::QVGAD_register_map::Commands enum_cast<IO::QVGAD_register_map::Commands, int>(int value)
{
    return IO::castInRanges<IO::QVGAD_register_map::Commands>(IO::qvgadCommands, value);
}

template <>
IO::StereoLR_register_map::Strobes enum_cast<IO::StereoLR_register_map::Strobes, int>(int)
{
    return static_cast<IO::StereoLR_register_map::Strobes>(-1);
}

template <>
IO::StereoLR_register_map::Commands enum_cast<IO::StereoLR_register_map::Commands, int>(int)
{
    return static_cast<IO::StereoLR_register_map::Commands>(-1);
}

template <>
IO::KV170V3_register_map::Strobes enum_cast<IO::KV170V3_register_map::Strobes, int>(int value)
{
    return IO::castToStrobe<IO::KV170V3_register_map::Strobes>(IO::kv170v3Strobes, value);
}

template <>
IO::KV170V3_register_map::Commands enum_cast<IO::KV170V3_register_map::Commands, int>(int value)
{
    return IO::castInRanges<IO::KV170V3_register_map::Commands>(IO::kv170v3Commands, value);
}

template <>
IO::KV170V3_register_map::GpioPin enum_cast<IO::KV170V3_register_map::GpioPin, int>(int value)
{
    return IO::castInRanges<IO::KV170V3_register_map::GpioPin>(IO::ov0570BoardGpioPins, value);
}

template <>
IO::KV170V2_register_map::Strobes enum_cast<IO::KV170V2_register_map::Strobes, int>(int value)
{
    return IO::castToStrobe<IO::KV170V2_register_map::Strobes>(IO::kv170v2Strobes, value);
}

template <>
IO::KV170V2_register_map::Commands enum_cast<IO::KV170V2_register_map::Commands, int>(int value)
{
    return IO::castInRanges<IO::KV170V2_register_map::Commands>(IO::kv160Commands, value);
}

template <>
IO::KV170V2_register_map::GpioPin enum_cast<IO::KV170V2_register_map::GpioPin, int>(int value)
{
    return IO::castInRanges<IO::KV170V2_register_map::GpioPin>(IO::ov0570BoardGpioPins, value);
}

template <>
IO::KV170_register_map::Strobes enum_cast<IO::KV170_register_map::Strobes, int>(int value)
{
    return IO::castToStrobe<IO::KV170_register_map::Strobes>(IO::kv170Strobes, value);
}

template <>
IO::KV170_register_map::Commands enum_cast<IO::KV170_register_map::Commands, int>(int value)
{
    return IO::castInRanges<IO::KV170_register_map::Commands>(IO::kv170Commands, value);
}

template <>
IO::KV150_register_map::Strobes enum_cast<IO::KV150_register_map::Strobes, int>(int value)
{
    return IO::castToStrobe<IO::KV150_register_map::Strobes>(IO::kv150Strobes, value);
}

template <>
IO::KV150_register_map::Commands enum_cast<IO::KV150_register_map::Commands, int>(int value)
{
    return IO::castInRanges<IO::KV150_register_map::Commands>(IO::kv150Commands, value);
}

} // namespace Kestravion
