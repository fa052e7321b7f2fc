// The register maps of the camera models as data: strobe tables and value ranges, read by generic code.
#include "device-io/RegisterMaps.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace Kestravion::IO {
namespace {

struct StrobeEntry
{
    int strobe;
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
        {0, 8, 0x0004},  {1, 8, 0x0001},  {2, 8, 0xFFFF},  {3, 8, 0x0002},  {4, 8, 0x0000},  {5, 7, 0x2000},
        {6, 7, 0x0800},  {7, 7, 0x0400},  {8, 7, 0x0200},  {9, 7, 0x0000},  {10, 7, 0x0001}, {11, 7, 0xFFFF},
        {12, 7, 0x4000}, {13, 7, 0x0020}, {14, 7, 0x0002}, {15, 7, 0x0010}, {16, 7, 0x8000}, {17, 7, 0x0040},
        {18, 7, 0x0100}, {19, 7, 0x1000}, {20, 7, 0x0004}, {21, 7, 0x0080}, {22, 6, 0x8000}, {23, 6, 0x4000},
        {24, 6, 0x2000}, {25, 6, 0x0800}, {26, 6, 0x0400}, {27, 6, 0xFFFF}, {28, 6, 0x0004}, {29, 6, 0x0001},
        {30, 6, 0x0002}, {31, 6, 0x0008}, {32, 6, 0x1000}, {33, 6, 0x0010}, {34, 6, 0x0200}, {35, 6, 0x0020},
        {36, 6, 0x0000}, {37, 6, 0x0040}, {38, 6, 0x0100}, {39, 6, 0x0080},
};

constexpr StrobeEntry kv160Strobes[] = {
        {0, 75, 0x0100},  {1, 75, 0x0002},  {2, 75, 0x0001},  {3, 75, 0xFFFF},  {4, 75, 0x0000},
        {5, 27, 0x4000},  {6, 27, 0x0200},  {7, 27, 0x0000},  {8, 27, 0x2000},  {9, 27, 0xFFFF},
        {10, 27, 0x0400}, {11, 27, 0x0001}, {12, 27, 0x0002}, {13, 27, 0x1000}, {14, 27, 0x0004},
        {15, 27, 0x0008}, {16, 27, 0x0800}, {17, 27, 0x0010}, {18, 27, 0x0100}, {19, 27, 0x0020},
        {20, 27, 0x0040}, {21, 26, 0x8000}, {22, 26, 0x4000}, {23, 26, 0x2000}, {24, 26, 0x1000},
        {25, 26, 0x0800}, {26, 26, 0x0400}, {27, 26, 0x0200}, {28, 26, 0x0100}, {29, 26, 0xFFFF},
        {30, 26, 0x0002}, {31, 26, 0x0001}, {32, 26, 0x0000}, {33, 26, 0x0004}, {34, 26, 0x0010},
        {35, 26, 0x0080}, {36, 26, 0x0020}, {37, 26, 0x0008}, {38, 26, 0x0040},
};

constexpr StrobeEntry molbrinStrobes[] = {
        {0, 216, 0x0002},  {1, 216, 0x0001},  {2, 216, 0xFFFF},  {3, 216, 0x0000},  {4, 196, 0x0400},
        {5, 196, 0x0200},  {6, 196, 0x0100},  {7, 196, 0x0000},  {8, 196, 0x0004},  {9, 196, 0x0008},
        {10, 196, 0x0080}, {11, 196, 0xFFFF}, {12, 196, 0x0001}, {13, 196, 0x0002}, {14, 196, 0x0020},
        {15, 196, 0x0010}, {16, 196, 0x0040}, {17, 56, 0x1000},  {18, 56, 0x0800},  {19, 56, 0x0200},
        {20, 56, 0x0400},  {21, 56, 0x0100},  {22, 56, 0x0000},  {23, 56, 0xFFFF},  {24, 56, 0x0008},
        {25, 56, 0x0020},  {26, 56, 0x0001},  {27, 56, 0x0002},  {28, 56, 0x0010},  {29, 56, 0x0004},
        {30, 56, 0x0040},  {31, 56, 0x0080},  {32, 236, 0x0040}, {33, 236, 0x0020}, {34, 236, 0x0008},
        {35, 236, 0x0010}, {36, 236, 0x0004}, {37, 236, 0x0002}, {38, 236, 0x0001}, {39, 236, 0xFFFF},
        {40, 236, 0x0000}, {41, 16, 0x4000},  {42, 16, 0x2000},  {43, 16, 0x1000},  {44, 16, 0x0800},
        {45, 16, 0x0200},  {46, 16, 0x0010},  {47, 16, 0x0001},  {48, 16, 0x0000},  {49, 16, 0x0002},
        {50, 16, 0x0400},  {51, 16, 0x0004},  {52, 16, 0x0100},  {53, 16, 0x0008},  {54, 16, 0x0040},
        {55, 16, 0x0020},  {56, 16, 0xFFFF},  {57, 16, 0x0080},
};

constexpr StrobeEntry kv170v3Strobes[] = {
        {0, 234, 0x4000},  {1, 234, 0x2000},  {2, 234, 0x1000},  {3, 234, 0x0800},  {4, 234, 0x0400},
        {5, 234, 0x0000},  {6, 234, 0x0008},  {7, 234, 0x0001},  {8, 234, 0x0080},  {9, 234, 0x0002},
        {10, 234, 0x0004}, {11, 234, 0xFFFF}, {12, 234, 0x0020}, {13, 234, 0x0100}, {14, 234, 0x0010},
        {15, 234, 0x0200}, {16, 234, 0x0040}, {17, 214, 0x0008}, {18, 214, 0x0004}, {19, 214, 0x0002},
        {20, 214, 0x0001}, {21, 214, 0xFFFF}, {22, 214, 0x0000}, {23, 204, 0x0020}, {24, 204, 0x0080},
        {25, 204, 0x0010}, {26, 204, 0x0040}, {27, 204, 0x0008}, {28, 204, 0x0004}, {29, 204, 0x0001},
        {30, 204, 0xFFFF}, {31, 204, 0x0002}, {32, 204, 0x0000}, {33, 64, 0x0800},  {34, 64, 0x0400},
        {35, 64, 0x0200},  {36, 64, 0x0100},  {37, 64, 0x0000},  {38, 64, 0xFFFF},  {39, 64, 0x0004},
        {40, 64, 0x0010},  {41, 64, 0x0080},  {42, 64, 0x0001},  {43, 64, 0x0008},  {44, 64, 0x0002},
        {45, 64, 0x0020},  {46, 64, 0x0040},  {47, 24, 0x2000},  {48, 24, 0x1000},  {49, 24, 0x0800},
        {50, 24, 0x0400},  {51, 24, 0x0100},  {52, 24, 0x0040},  {53, 24, 0x0001},  {54, 24, 0x0004},
        {55, 24, 0x0000},  {56, 24, 0x0002},  {57, 24, 0x0008},  {58, 24, 0x0200},  {59, 24, 0x0010},
        {60, 24, 0x0020},  {61, 24, 0xFFFF},  {62, 24, 0x0080},
};

constexpr StrobeEntry kv170v2Strobes[] = {
        {0, 75, 0x0002},  {1, 75, 0x0001},  {2, 75, 0xFFFF},  {3, 75, 0x0000},  {4, 27, 0x4000},
        {5, 27, 0x0200},  {6, 27, 0x0000},  {7, 27, 0x2000},  {8, 27, 0xFFFF},  {9, 27, 0x0400},
        {10, 27, 0x0001}, {11, 27, 0x0002}, {12, 27, 0x1000}, {13, 27, 0x0004}, {14, 27, 0x0008},
        {15, 27, 0x0800}, {16, 27, 0x0010}, {17, 27, 0x0100}, {18, 27, 0x0020}, {19, 27, 0x0040},
        {20, 26, 0x8000}, {21, 26, 0x4000}, {22, 26, 0x2000}, {23, 26, 0x1000}, {24, 26, 0x0800},
        {25, 26, 0x0400}, {26, 26, 0x0200}, {27, 26, 0x0100}, {28, 26, 0xFFFF}, {29, 26, 0x0002},
        {30, 26, 0x0001}, {31, 26, 0x0000}, {32, 26, 0x0004}, {33, 26, 0x0010}, {34, 26, 0x0080},
        {35, 26, 0x0020}, {36, 26, 0x0008}, {37, 26, 0x0040},
};

constexpr StrobeEntry kv170Strobes[] = {
        {0, 27, 0x0010},  {1, 27, 0x0008},  {2, 27, 0x0004},  {3, 27, 0x0002},  {4, 27, 0xFFFF},
        {5, 27, 0x0000},  {6, 26, 0x8000},  {7, 26, 0x4000},  {8, 26, 0x2000},  {9, 26, 0x1000},
        {10, 26, 0x0800}, {11, 26, 0x0400}, {12, 26, 0x0200}, {13, 26, 0x0100}, {14, 26, 0xFFFF},
        {15, 26, 0x0002}, {16, 26, 0x0001}, {17, 26, 0x0000}, {18, 26, 0x0004}, {19, 26, 0x0010},
        {20, 26, 0x0080}, {21, 26, 0x0020}, {22, 26, 0x0008}, {23, 26, 0x0040},
};

constexpr StrobeEntry kv150Strobes[] = {
        {0, 13, 0x0078},  {1, 13, 0x0022},  {2, 13, 0x0020},  {3, 13, 0x001E},  {4, 13, 0x001C},
        {5, 13, 0x001A},  {6, 13, 0x0016},  {7, 13, 0x0014},  {8, 13, 0x0000},  {9, 13, 0x0018},
        {10, 13, 0x0002}, {11, 13, 0x0004}, {12, 13, 0x0012}, {13, 13, 0x0024}, {14, 13, 0x000C},
        {15, 13, 0x0006}, {16, 13, 0x000A}, {17, 13, 0x000E}, {18, 13, 0x002C}, {19, 13, 0x002A},
        {20, 13, 0x0008}, {21, 13, 0x0010},
};

// The numbers of the Commands and GpioPin enumerations.
constexpr ValueRange kv290Commands[] = {{0, 17}, {19, 137}};
constexpr ValueRange kv160Commands[] = {{0, 71}, {74, 75}, {1000, 1006}};
constexpr ValueRange molbrinCommands[] = {{0, 6}, {16, 30}, {56, 186}, {196, 208}, {216, 223}, {236, 236}};
constexpr ValueRange qvgadCommands[] = {{0, 432}};
constexpr ValueRange kv170v3Commands[] = {{0, 21},    {24, 42},   {64, 192}, {199, 199},
                                          {204, 206}, {214, 232}, {234, 246}};
constexpr ValueRange kv170v2Commands[] = {{0, 71}, {74, 75}, {1000, 1006}};
constexpr ValueRange kv170Commands[] = {{0, 42}, {47, 47}, {1000, 1004}};
constexpr ValueRange kv150Commands[] = {{0, 0},   {2, 9},     {11, 41},    {48, 48},
                                        {51, 51}, {251, 252}, {1000, 1006}};
constexpr ValueRange fx2GpioPins[] = {{1, 3}, {5, 11}};
constexpr ValueRange kv160GpioPins[] = {{0x182845, 0x18284A}, {0x182863, 0x182864}};
constexpr ValueRange kv170v3GpioPins[] = {{0x182845, 0x18284A}, {0x182863, 0x182864}};
constexpr ValueRange kv170v2GpioPins[] = {{0x182845, 0x18284A}, {0x182863, 0x182864}};

void addStrobes(RegisterMap& map, std::span<const StrobeEntry> table)
{
    for (const StrobeEntry& entry : table)
        map.addStrobe(entry.strobe, entry.address, entry.value);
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
    return IO::castInRanges<IO::KV160_register_map::GpioPin>(IO::kv160GpioPins, value);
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
    return IO::castInRanges<IO::KV170V3_register_map::GpioPin>(IO::kv170v3GpioPins, value);
}

template <>
IO::KV170V2_register_map::Strobes enum_cast<IO::KV170V2_register_map::Strobes, int>(int value)
{
    return IO::castToStrobe<IO::KV170V2_register_map::Strobes>(IO::kv170v2Strobes, value);
}

template <>
IO::KV170V2_register_map::Commands enum_cast<IO::KV170V2_register_map::Commands, int>(int value)
{
    return IO::castInRanges<IO::KV170V2_register_map::Commands>(IO::kv170v2Commands, value);
}

template <>
IO::KV170V2_register_map::GpioPin enum_cast<IO::KV170V2_register_map::GpioPin, int>(int value)
{
    return IO::castInRanges<IO::KV170V2_register_map::GpioPin>(IO::kv170v2GpioPins, value);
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
