// The range refusal reader of the property editors.
#include "panels/PropertyRangeParsing.h"

#include <array>
#include <sstream>

namespace {

// A number at the start of the field; what follows it (the library writes some floats as "1.0f") is ignored.
template <typename T>
bool readNumber(const std::string& text, T& value)
{
    std::istringstream stream(text);
    stream >> value;
    // Tests for failure only, since a number that fills the whole field also sets the
    // end-of-stream flag. An empty field fails, and so does a number too large for T.
    return !stream.fail();
}

// Walks through the message once, cutting out each field between its key and its closing
// character. For "out of range (min: 1, max: 30, step: 2): asked 31" the pieces are "1", "30" and
// "2", and the asked value is never looked at.
template <typename T>
bool parseRange(const std::string& message, T& minimum, T& maximum, T& step)
{
    static constexpr const char* opening = "out of range (";
    std::size_t position = message.find(opening);
    if (position == std::string::npos)
        return false;
    // The search for keys starts behind the opening text, so a "min: " earlier in the message
    // cannot be taken for the field.
    position += std::char_traits<char>::length(opening);
    struct Field
    {
        const char* key;
        char closing;
    };
    static constexpr std::array<Field, 3> fields{{{"min: ", ','}, {"max: ", ','}, {"step: ", ')'}}};
    std::array<T, 3> values{};
    for (std::size_t index = 0; index < fields.size(); ++index) {
        const std::size_t key = message.find(fields[index].key, position);
        if (key == std::string::npos)
            return false;
        const std::size_t start = key + std::char_traits<char>::length(fields[index].key);
        const std::size_t end = message.find(fields[index].closing, start);
        if (end == std::string::npos || !readNumber(message.substr(start, end - start), values[index]))
            return false;
        // The next key is looked for only after this closing character, which makes the order min,
        // max, step binding.
        position = end + 1;
    }
    // The caller's values are assigned only here, after the last field was read, so a failure
    // halfway leaves no mixed range.
    minimum = values[0];
    maximum = values[1];
    step = values[2];
    return true;
}

} // namespace

bool parseIntRange(const std::string& message, int& minimum, int& maximum, int& step)
{
    return parseRange(message, minimum, maximum, step);
}

bool parseFloatRange(const std::string& message, float& minimum, float& maximum, float& step)
{
    return parseRange(message, minimum, maximum, step);
}
