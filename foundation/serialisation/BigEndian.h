// Byte-order-independent loads and stores of big-endian integers and floats.
#pragma once

#include "foundation/serialisation/LittleEndian.h"

#include <bit>
#include <cstddef>

namespace Kestravion::Utils::BigEndian {

// Assembled byte by byte, high byte first, so that the result does not depend on the host's byte order.
template <typename T>
T load(const unsigned char* bytes)
{
    using Unsigned = LittleEndian::UnsignedOfSize<T>;
    Unsigned value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value = static_cast<Unsigned>(static_cast<Unsigned>(value << 8) | bytes[i]);
    return std::bit_cast<T>(value);
}

// The store counterpart of load(): high byte first.
template <typename T>
void store(T value, unsigned char* bytes)
{
    const auto bits = std::bit_cast<LittleEndian::UnsignedOfSize<T>>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<unsigned char>(bits >> (8 * (sizeof(T) - 1 - i)));
}

} // namespace Kestravion::Utils::BigEndian
