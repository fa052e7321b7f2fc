// The wire forms of KVR::String and KVR::Vector<T>: a byte or element count followed by the contents.
#pragma once

#include <Kestravion/String.h>
#include <Kestravion/Vector.h>

#include "foundation/messages/UException.h"
#include "foundation/serialisation/BinaryReader.h"
#include "foundation/serialisation/BinaryWriter.h"

#include <cstddef>

namespace KVR {

// The carriers never travel themselves: a string goes as an int32 byte count and the bytes, a vector as an
// int32 element count and the elements. The counts come from the other process, so a count that the
// remaining bytes cannot hold raises Kestravion::Utils::UIOException "unexpected end of stream" before
// anything is allocated for it; a negative vector count reads as an empty vector, as BinaryReader's lists.

inline String readString(Kestravion::Utils::BinaryReader& reader)
{
    return String(reader.readString());
}

inline void writeString(Kestravion::Utils::BinaryWriter& writer, const String& text)
{
    writer.write(static_cast<int>(text.length()));
    writer.write(reinterpret_cast<const unsigned char*>(text.c_str()), text.length());
}

// Reads count elements with readElement(reader), each taking at least minimumElementSize bytes (at least
// 1), into a vector built with reserve(count) and push_back, as the client's _p methods build theirs.
template <typename T, typename ReadElement>
Vector<T> readVector(Kestravion::Utils::BinaryReader& reader, int minimumElementSize, ReadElement readElement)
{
    const int count = reader.readInt();
    Vector<T> result;
    if (count <= 0)
        return result;
    const int elementSize = minimumElementSize > 0 ? minimumElementSize : 1;
    if (count > (reader.size() - reader.position()) / elementSize)
        throw Kestravion::Utils::UIOException("unexpected end of stream");
    result.reserve(count);
    for (int index = 0; index < count; ++index)
        result.push_back(readElement(reader));
    return result;
}

template <typename T, typename WriteElement>
void writeVector(Kestravion::Utils::BinaryWriter& writer, const Vector<T>& items, WriteElement writeElement)
{
    const int count = items.size();
    writer.write(count);
    for (int index = 0; index < count; ++index)
        writeElement(writer, items[index]);
}

} // namespace KVR
