// The attribute readers: one bounded digit scan for every base and width.
#include "plugins/common/udev/UdevAttributes.h"

#include <climits>

namespace Kestravion::Plugin::UdevAttributes {
namespace {

// Turns attribute texts into bounded numbers through one scan, parseNumber, which the public
// readers call with their own base and maximum. The scan works in 64 bits and gives up as soon as
// the maximum is passed, so the readers' narrowing casts lose nothing. parseUsbIds applies these
// readers to C strings that may be null.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int digitValue(char c, unsigned base)
{
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    // A digit too large for the base counts as no digit, so 'a' is 10 in base 16 but ends a
    // decimal number.
    return value >= 0 && static_cast<unsigned>(value) < base ? value : -1;
}

std::optional<uint64_t> parseNumber(std::string_view text, unsigned base, uint64_t maximum)
{
    std::size_t position = 0;
    while (position < text.size() && isSpace(text[position]))
        ++position;
    if (position < text.size() && text[position] == '+')
        ++position;
    // A prefix without a digit after it is the number 0 followed by other text, as sscanf reads it.
    if (base == 16 && position + 2 < text.size() && text[position] == '0' &&
        (text[position + 1] == 'x' || text[position + 1] == 'X') && digitValue(text[position + 2], 16) >= 0)
        position += 2;
    uint64_t value = 0;
    bool anyDigit = false;
    for (; position < text.size(); ++position) {
        const int digit = digitValue(text[position], base);
        if (digit < 0)
            break;
        // Cannot wrap: value is at most maximum before this step, and the largest maximum passed
        // is UINT32_MAX, so even value * 16 + 15 fits in 64 bits. With maximum 255, "256" runs
        // through 2, 25 and 256 and is refused at the last digit.
        value = value * base + static_cast<unsigned>(digit);
        if (value > maximum)
            return std::nullopt;
        anyDigit = true;
    }
    // Tells "0", a valid zero, from an empty text, lone white space or a leading minus sign, where
    // the loop ends before a digit was taken.
    if (!anyDigit)
        return std::nullopt;
    return value;
}

void parseInto(const char* text, std::optional<uint32_t> (*parse)(std::string_view), uint32_t& field)
{
    // Must precede the call, because building a string_view from a null pointer is undefined.
    if (!text)
        return;
    if (const std::optional<uint32_t> value = parse(text))
        field = *value;
}

} // namespace

std::optional<uint32_t> parseHex(std::string_view text)
{
    const std::optional<uint64_t> value = parseNumber(text, 16, UINT32_MAX);
    return value ? std::optional<uint32_t>(static_cast<uint32_t>(*value)) : std::nullopt;
}

std::optional<uint32_t> parseDecimal(std::string_view text)
{
    const std::optional<uint64_t> value = parseNumber(text, 10, UINT32_MAX);
    return value ? std::optional<uint32_t>(static_cast<uint32_t>(*value)) : std::nullopt;
}

std::optional<uint8_t> parseByte(std::string_view text)
{
    const std::optional<uint64_t> value = parseNumber(text, 10, UINT8_MAX);
    return value ? std::optional<uint8_t>(static_cast<uint8_t>(*value)) : std::nullopt;
}

std::optional<int32_t> parseInterfaceNumber(std::string_view text)
{
    // substr clamps its count to the text's length, so a text shorter than the limit is taken
    // whole.
    const std::optional<uint64_t> value = parseNumber(text.substr(0, interfaceNumberBytes), 10, INT_MAX);
    return value ? std::optional<int32_t>(static_cast<int32_t>(*value)) : std::nullopt;
}

void parseUsbIds(const char* vendor, const char* product, const char* revision, HardwareIDs& ids)
{
    parseInto(vendor, parseHex, ids.vendorId);
    parseInto(product, parseHex, ids.productId);
    parseInto(revision, parseDecimal, ids.revision);
}

} // namespace Kestravion::Plugin::UdevAttributes
