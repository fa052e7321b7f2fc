// Parts of a fuzz input as the code under test reads them: a byte buffer, or the texts between its zero
// bytes.
#pragma once

#include "ArgumentVector.h"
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
    const ArgumentVector texts(data, size);
    return {texts.vector(), texts.vector() + texts.count()};
}

} // namespace Kestravion::Fuzz
