// The scalar first-order recurrence shared by the AR1 and EPAR1 smoothing twins.
#pragma once

#include <cstdint>

namespace Kestravion::Calc {

// (numNew × x + numPrev × previous) >> shift. The sum is formed in 64 bits, since 16-bit factors at their
// ends reach 2^31; a shift count outside 0 ... 63 leaves the sign alone, as the vector twins' shifts beyond
// their lanes do. Within the smoothing levels' coefficients this is the 32-bit recursion.
inline std::int16_t recurse(std::int32_t x, std::int32_t previous, std::int32_t numNew, std::int32_t numPrev,
                            std::int32_t shift)
{
    const std::int64_t sum = std::int64_t{numNew} * x + std::int64_t{numPrev} * previous;
    return std::int16_t(sum >> (shift < 0 || shift > 63 ? 63 : shift));
}

} // namespace Kestravion::Calc
