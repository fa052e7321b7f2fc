// The scalar first-order recurrence shared by the AR1 and EPAR1 smoothing twins.
#pragma once

#include <cstdint>

namespace Kestravion::Calc {

inline std::int16_t recurse(std::int32_t x, std::int32_t previous, std::int32_t numNew, std::int32_t numPrev,
                            std::int32_t shift)
{
    return std::int16_t((numNew * x + numPrev * previous) >> shift);
}

} // namespace Kestravion::Calc
