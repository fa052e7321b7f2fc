// The 16-byte identifier of plug-in implementations and camera models, its text forms and its hash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Kestravion {

// A plain value, passed and stored by value; plug-in libraries return it from getImplGUID, so its layout
// is fixed: 16 bytes, no padding.
struct GUID
{
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];

    friend constexpr bool operator==(const GUID&, const GUID&) = default;
};

static_assert(sizeof(GUID) == 16);

namespace Detail {

constexpr uint32_t hexValue(std::string_view text)
{
    uint32_t value = 0;
    for (const char c : text) {
        uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else
            throw std::invalid_argument("a GUID holds only hexadecimal digits and hyphens");
        value = value * 16 + digit;
    }
    return value;
}

} // namespace Detail

// The GUID written in the grouped form "9817672c-bc1f-4998-a037-0f6919ff2a61": Data1, Data2 and Data3 in
// hexadecimal, then the eight bytes of Data4 in storage order. Evaluated by the compiler only, so a
// malformed text is a compile error.
consteval GUID parseGUID(std::string_view text)
{
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        throw std::invalid_argument("a GUID is written as 8-4-4-4-12 hexadecimal digits");
    GUID guid{Detail::hexValue(text.substr(0, 8)),
              static_cast<uint16_t>(Detail::hexValue(text.substr(9, 4))),
              static_cast<uint16_t>(Detail::hexValue(text.substr(14, 4))),
              {}};
    const std::size_t byteOffsets[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    for (std::size_t i = 0; i < 8; ++i)
        guid.Data4[i] = static_cast<uint8_t>(Detail::hexValue(text.substr(byteOffsets[i], 2)));
    return guid;
}

// The name under which the implementation registry knows the GUID, or, for a GUID it does not hold, the
// brace form "{9817672c,bc1f,4998,{a0,37,f,69,19,ff,2a,61}}" (lower-case hexadecimal, no leading zeros).
// Any thread.
std::string GUID_toString(GUID guid);

} // namespace Kestravion

// GUIDs key hash maps by their first part, which already tells the known implementations apart.
template <>
struct std::hash<Kestravion::GUID>
{
    std::size_t operator()(const Kestravion::GUID& guid) const noexcept { return guid.Data1; }
};
