// The 16-bit wrap-around steps of the vertical AR1 smoother, shared by its scalar twin and the scalar
// columns of its vector twin so that both give the same bits.
#pragma once

#include <cstdint>

namespace Kestravion::Calc::VerticalAR1 {

// Caps a value read as unsigned, so that negative values are capped too.
inline std::int16_t cap(std::int16_t value, std::int16_t maxValue)
{
    return std::uint16_t(value) > std::uint16_t(maxValue) ? maxValue : value;
}

// (numNew × x + numPrev × previous) mod 2^16, shifted right as an unsigned 16-bit pattern; the products
// wrap as unsigned numbers, and a shift count outside 0 ... 15 clears every bit, as the vector twin's does.
inline std::int16_t step(std::int16_t x, std::int16_t previous, std::int16_t numNew, std::int16_t numPrev,
                         std::int16_t shift)
{
    const auto sum = std::uint16_t(std::uint32_t(numNew) * std::uint32_t(x) +
                                   std::uint32_t(numPrev) * std::uint32_t(previous));
    return shift < 0 || shift > 15 ? std::int16_t(0) : std::int16_t(sum >> shift);
}

// (a + b) mod 2^16, shifted right by one as an unsigned 16-bit pattern.
inline std::int16_t mean(std::int16_t a, std::int16_t b)
{
    return std::int16_t(std::uint16_t(a + b) >> 1);
}

} // namespace Kestravion::Calc::VerticalAR1
