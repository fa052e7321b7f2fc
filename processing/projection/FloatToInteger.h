// Float-to-integer conversions of the processing code that stay defined for every input, NaN and infinity
// included.
#pragma once

#include <cmath>
#include <cstdint>

namespace Kestravion::Calc {

// Truncates toward zero and keeps the low 16 bits as a signed value, as the processor's 32-bit truncating
// conversion followed by a 16-bit store does: a value outside the 32-bit range, or a NaN, gives the
// conversion's "indefinite" result 0x80000000, whose low 16 bits are 0.
inline std::int16_t truncateToInt16(float value)
{
    if (!(std::fabs(value) < 2147483648.0f))
        return 0;
    return static_cast<std::int16_t>(static_cast<std::int32_t>(value));
}

} // namespace Kestravion::Calc
