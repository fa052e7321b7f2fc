// The address range of a bridge memory (EEPROM, firmware, configuration, ROM), which the chip classes check
// before they read or write one.
#pragma once

#include <cstdint>

namespace Kestravion::IO {

// The bridges address their memories with 16 bits.
inline constexpr uint32_t bridgeMemorySize = 0x10000;

// True when length bytes from start on are at least one byte and all lie at addresses up to 0xFFFF. Worked
// out without start + length, so a huge length cannot wrap round into range; and a range of no bytes is
// refused, since a bridge frame would have to name a reversed range for it.
constexpr bool isBridgeMemoryRange(uint32_t start, uint32_t length)
{
    return length != 0 && start < bridgeMemorySize && length <= bridgeMemorySize - start;
}

} // namespace Kestravion::IO
