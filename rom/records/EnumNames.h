// A table of an enumeration's values with their full and short names, and the lookups over it.
#pragma once

#include <ostream>
#include <string_view>

namespace Kestravion::ROM {

template <typename E>
struct EnumName
{
    E value;
    std::string_view fullName;
    // The full name without its prefix; empty for a value that has no short name.
    std::string_view shortName;
};

// Writes the full name of value; nothing when the table does not hold it.
template <typename E, typename Table>
std::ostream& writeEnumName(std::ostream& stream, const Table& table, E value)
{
    for (const EnumName<E>& entry : table) {
        if (entry.value == value)
            return stream << entry.fullName;
    }
    return stream;
}

// The value whose short name is exactly text, or -1.
template <typename E, typename Table>
E enumFromShortName(const Table& table, std::string_view text)
{
    for (const EnumName<E>& entry : table) {
        if (!entry.shortName.empty() && entry.shortName == text)
            return entry.value;
    }
    return static_cast<E>(-1);
}

// The value numbered number, or -1 when the table holds no such number.
template <typename E, typename Table>
E enumFromNumber(const Table& table, long number)
{
    for (const EnumName<E>& entry : table) {
        if (static_cast<long>(entry.value) == number)
            return entry.value;
    }
    return static_cast<E>(-1);
}

} // namespace Kestravion::ROM
