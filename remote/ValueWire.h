// The wire form of the public value records: their fields in declaration order, without tags or padding.
#pragma once

#include "foundation/serialisation/BinaryReader.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "remote/ValueFields.h"

#include <cstdint>
#include <tuple>
#include <type_traits>

namespace KVR {

// Signed 32-bit and enumeration fields as little-endian int32, floats as 4-byte IEEE values, bool as one
// byte, records inside records in their own form: a Version is 16 bytes, a depth configuration 13, a
// StereoCameraParameters 136. Reading a short reply raises Kestravion::Utils::UIOException.
template <typename T>
void writeValue(Kestravion::Utils::BinaryWriter& writer, const T& value);
template <typename T>
T readValue(Kestravion::Utils::BinaryReader& reader);

namespace ValueWireDetail {

template <typename F>
void writeField(Kestravion::Utils::BinaryWriter& writer, const F& field)
{
    if constexpr (std::is_enum_v<F>)
        writer.write(static_cast<int>(field));
    else if constexpr (std::is_same_v<F, bool> || std::is_same_v<F, float> || std::is_same_v<F, std::int16_t>)
        writer.write(field);
    else if constexpr (std::is_same_v<F, std::int32_t>)
        writer.write(static_cast<int>(field));
    else
        writeValue(writer, field);
}

template <typename F>
void readField(Kestravion::Utils::BinaryReader& reader, F& field)
{
    if constexpr (std::is_enum_v<F>)
        field = static_cast<F>(reader.readInt());
    else if constexpr (std::is_same_v<F, bool>)
        field = reader.readBool();
    else if constexpr (std::is_same_v<F, float>)
        field = reader.readFloat();
    else if constexpr (std::is_same_v<F, std::int16_t>)
        field = reader.readShort();
    else if constexpr (std::is_same_v<F, std::int32_t>)
        field = reader.readInt();
    else
        field = readValue<F>(reader);
}

} // namespace ValueWireDetail

template <typename T>
void writeValue(Kestravion::Utils::BinaryWriter& writer, const T& value)
{
    std::apply([&](auto... member) { (ValueWireDetail::writeField(writer, value.*member), ...); },
               Kestravion::ValueFields<T>::members);
}

template <typename T>
T readValue(Kestravion::Utils::BinaryReader& reader)
{
    T value;
    std::apply([&](auto... member) { (ValueWireDetail::readField(reader, value.*member), ...); },
               Kestravion::ValueFields<T>::members);
    return value;
}

} // namespace KVR
