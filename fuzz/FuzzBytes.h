// Part of a fuzz input as the byte buffer that the code under test reads.
#pragma once

#include "foundation/serialisation/BinaryWriter.h"
#include "foundation/serialisation/ByteArray.h"

#include <cstddef>
#include <cstdint>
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
inline std::vector<std::string> textsOf(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> parts(1);
    for (std::size_t index = 0; index < size; ++index) {
        if (data[index] == 0)
            parts.emplace_back();
        else
            parts.back().push_back(static_cast<char>(data[index]));
    }
    return parts;
}

} // namespace Kestravion::Fuzz
