// Part of a fuzz input as the byte buffer that the code under test reads.
#pragma once

#include "foundation/BinaryWriter.h"
#include "foundation/ByteArray.h"

#include <cstddef>
#include <cstdint>

namespace Kestravion::Fuzz {

inline Utils::ByteArray bytesOf(const std::uint8_t* data, std::size_t size)
{
    Utils::BinaryWriter writer;
    writer.write(data, static_cast<int>(size));
    return writer.toByteArray();
}

} // namespace Kestravion::Fuzz
