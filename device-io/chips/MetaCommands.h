// The controller writes that the chip classes' meta commands share: register pairs for a split value and the
// modulation-frequency sequence.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <utility>

namespace Kestravion::IO {

// A meta command that splits its value over two controller registers, low half first.
struct MetaRegisters
{
    uint32_t id;
    uint32_t lowRegister;
    uint32_t highRegister;
};

// The entry of the table for the meta id; null when the table lacks it, which each chip class reports in its
// own way.
inline const MetaRegisters* findMetaRegisters(std::span<const MetaRegisters> table, uint32_t id)
{
    const auto meta = std::find_if(table.begin(), table.end(),
                                   [id](const MetaRegisters& entry) { return entry.id == id; });
    return meta == table.end() ? nullptr : &*meta;
}

// A controller register and the value a command writes to it.
using ControllerWrite = std::pair<uint32_t, uint32_t>;

// The controller writes, in order, that set the modulation frequency: the value itself to registers 0 and 1,
// multiples of its low byte f to the timing registers 47 and 4 to 6, and 0 to the others.
constexpr std::array<ControllerWrite, 11> modulationFrequencyWrites(uint32_t value)
{
    const uint32_t f = value & 0xFF;
    return {{{0, value},
             {1, value},
             {47, 8 * f},
             {3, 0},
             {4, 4 * f},
             {5, 8 * f},
             {6, 12 * f},
             {7, 0},
             {8, 0},
             {9, 0},
             {10, 0}}};
}

} // namespace Kestravion::IO
