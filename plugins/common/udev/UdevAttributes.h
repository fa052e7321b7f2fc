// How the enumerators read the numbers of sysfs attribute texts: the USB ids, the revision and the
// interface number, bounded so that no text from outside can overflow or over-read.
#pragma once

#include "plugin-framework/descriptors/HardwareIDs.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// Stateless: any thread. Each reader takes what sscanf's conversion takes (leading white space, an optional
// "+", the digits up to the first other character) and refuses what it would get wrong: a text without a
// digit, a minus sign, and a value beyond the field's width.
namespace Kestravion::Plugin::UdevAttributes {

// The bytes of an interface-number file that are read; the rest of a longer file is ignored.
inline constexpr std::size_t interfaceNumberBytes = 256;

// "%x": hexadecimal digits, after an optional "0x" or "0X".
std::optional<uint32_t> parseHex(std::string_view text);
// "%u": decimal digits, so the revision "0708" reads 708 and "07a8" reads 7.
std::optional<uint32_t> parseDecimal(std::string_view text);
// "%hhu": decimal digits up to 255 (bus and device numbers).
std::optional<uint8_t> parseByte(std::string_view text);
// The text of an interface-number file: decimal digits up to INT_MAX.
std::optional<int32_t> parseInterfaceNumber(std::string_view text);

// "idVendor" and "idProduct" ("%x") and "bcdDevice" ("%u") into ids; a null or refused text leaves its
// field as it was.
void parseUsbIds(const char* vendor, const char* product, const char* revision, HardwareIDs& ids);

} // namespace Kestravion::Plugin::UdevAttributes
