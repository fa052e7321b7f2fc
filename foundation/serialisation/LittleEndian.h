// Byte-order-independent loads and stores of little-endian integers and floats.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace Kestravion::Utils::LittleEndian {

template <typename T>
using UnsignedOfSize = std::conditional_t<
        sizeof(T) == 1, std::uint8_t,
        std::conditional_t<sizeof(T) == 2, std::uint16_t,
                           std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;

// Assembled byte by byte so that the result does not depend on the host's byte order; compilers turn this
// into a single load on a little-endian host.
template <typename T>
T load(const unsigned char* bytes)
{
    using Unsigned = UnsignedOfSize<T>;
    Unsigned value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= static_cast<Unsigned>(static_cast<Unsigned>(bytes[i]) << (8 * i));
    return std::bit_cast<T>(value);
}

// The store counterpart of load(): a single store on a little-endian host.
template <typename T>
void store(T value, unsigned char* bytes)
{
    const auto bits = std::bit_cast<UnsignedOfSize<T>>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
}

} // namespace Kestravion::Utils::LittleEndian
