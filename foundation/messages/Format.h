// Message formatting with "%" placeholders, as used by every log line and exception message.
#pragma once

#include <cstddef>
#include <ios>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace Kestravion::Utils {

// Format("resolution %x% is unsupported") % width % height yields the finished text when converted to a
// string. "%" takes the next argument, "%%" is a percent sign, and "%{:x8}" formats an integer in hexadecimal
// with at least 8 digits ("x" or "X" code, decimal width, each optional). Errors in the format string raise
// UFormatException at construction, a wrong number of arguments at the call concerned.
//
// Integers (the char, short, int, long and long long families, signed and unsigned) accept a code and a
// width; signed and unsigned char are written as characters. Every other argument is written as a stream
// writes it (booleans as "true" and "false", a type's own operator<< where it has one) and refuses a code or
// a width; a null character string writes nothing.
//
// A Format belongs to one thread at a time. Converting it to a string hands out the text and sets it back to
// its first placeholder with an empty output, ready to be filled again.
class Format
{
public:
    class Segment
    {
    public:
        // A literal piece of text.
        explicit Segment(std::string text)
            : m_text(std::move(text))
        {}
        // A placeholder: code 0, 'x' or 'X'; width -1 for none.
        Segment(char code, int width)
            : m_code(code)
            , m_width(width)
        {}

        const std::string& text() const { return m_text; }
        char code() const { return m_code; }
        int width() const { return m_width; }

    private:
        std::string m_text;
        char m_code = 0;
        int m_width = -1;
    };

    // The stream settings an integer placeholder changes, saved so that they hold for one argument only.
    class StreamState
    {
    public:
        explicit StreamState(const std::ios& stream)
            : m_flags(stream.flags())
            , m_width(stream.width())
            , m_fill(stream.fill())
        {}
        void restore(std::ios& stream) const
        {
            stream.flags(m_flags);
            stream.width(m_width);
            stream.fill(m_fill);
        }

    private:
        std::ios::fmtflags m_flags;
        std::streamsize m_width;
        char m_fill;
    };

    explicit Format(std::string format);

    template <typename T>
    Format& operator%(const T& value);

    // The finished text. Throws UFormatException "not enough format arguments" while a placeholder waits.
    operator std::string();

    // Writes the literal segments up to the next placeholder and applies its code and width for an
    // integer; returns the state to restore after the integer has been written.
    StreamState moveToNextFormatItemInteger();
    // The same for any other argument, which must not meet a code or a width.
    void moveToNextFormatItem();

    static Segment parseFormatItem(std::string item);

private:
    template <typename T>
    static constexpr bool isInteger =
            std::is_same_v<T, signed char> || std::is_same_v<T, unsigned char> || std::is_same_v<T, short> ||
            std::is_same_v<T, unsigned short> || std::is_same_v<T, int> || std::is_same_v<T, unsigned int> ||
            std::is_same_v<T, long> || std::is_same_v<T, unsigned long> || std::is_same_v<T, long long> ||
            std::is_same_v<T, unsigned long long>;

    template <typename T>
    static constexpr bool
            isCharacterString = std::is_pointer_v<T> &&
                                (std::is_same_v<std::remove_cv_t<std::remove_pointer_t<T>>, char> ||
                                 std::is_same_v<std::remove_cv_t<std::remove_pointer_t<T>>, signed char> ||
                                 std::is_same_v<std::remove_cv_t<std::remove_pointer_t<T>>, unsigned char>);

    template <typename T>
    void writeValue(const T& value);

    // Writes the literal segments before the next placeholder and steps over it.
    const Segment& advanceToPlaceholder();

    std::vector<Segment> m_segments;
    std::size_t m_position = 0; // index of the next segment not yet written
    std::ostringstream m_stream;
};

template <typename T>
Format& Format::operator%(const T& value)
{
    if constexpr (isInteger<T>) {
        const StreamState state = moveToNextFormatItemInteger();
        if constexpr (std::is_same_v<T, signed char> || std::is_same_v<T, unsigned char>)
            m_stream << static_cast<char>(value);
        else
            m_stream << value;
        state.restore(m_stream);
    } else {
        moveToNextFormatItem();
        writeValue(value);
    }
    return *this;
}

template <typename T>
void Format::writeValue(const T& value)
{
    if constexpr (isCharacterString<T>) {
        // A null string would put the stream in a failed state and lose the rest of the message.
        if (value)
            m_stream << value;
    } else if constexpr (std::is_enum_v<T> && !requires(std::ostream & stream, const T& v) { stream << v; }) {
        // A scoped enumeration without a text form of its own is written as its number.
        m_stream << +static_cast<std::underlying_type_t<T>>(value);
    } else {
        m_stream << value;
    }
}

} // namespace Kestravion::Utils
