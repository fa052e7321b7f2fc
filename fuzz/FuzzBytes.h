// Part of a fuzz input as the byte buffer that the code under test reads.
#pragma once

#include "foundation/serialisation/BinaryWriter.h"
#include "foundation/serialisation/ByteArray.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Kestravion::Fuzz {

inline Utils::ByteArray bytesOf(const std::uint8_t* data, std::size_t size)
{
    Utils::BinaryWriter writer;
    writer.write(data, static_cast<int>(size));
    return writer.toByteArray();
}

// The texts between the zero bytes of a fuzz input, as argument vectors and environments come: one at least.
// Each text is found with memchr and copied whole: a loop over the bytes here would be instrumented and
// cost more than many a parser fed with the texts.
inline std::vector<std::string> textsOf(const std::uint8_t* data, std::size_t size)
{
    const auto* const begin = reinterpret_cast<const char*>(data);
    const char* const end = begin + size;
    const auto zeroFrom = [end](const char* from) {
        return static_cast<const char*>(std::memchr(from, 0, static_cast<std::size_t>(end - from)));
    };
    std::size_t count = 1;
    for (const char* zero = zeroFrom(begin); zero; zero = zeroFrom(zero + 1))
        ++count;
    std::vector<std::string> parts;
    parts.reserve(count);
    const char* text = begin;
    for (const char* zero = zeroFrom(begin); zero; zero = zeroFrom(text)) {
        parts.emplace_back(text, zero);
        text = zero + 1;
    }
    parts.emplace_back(text, end);
    return parts;
}

} // namespace Kestravion::Fuzz
