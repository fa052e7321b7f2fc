// Message formatting: parsing of the format string, placeholder walk and the finished text.
#include "foundation/messages/Format.h"

#include "foundation/messages/StringUtils.h"
#include "foundation/messages/UException.h"

namespace Kestravion::Utils {

Format::Format(std::string format)
{
    m_stream.setf(std::ios::boolalpha);

    std::size_t start = 0; // first character not yet in a segment
    for (std::size_t percent = format.find('%'); percent != std::string::npos;
         percent = format.find('%', start)) {
        const std::size_t next = percent + 1;
        if (next < format.size() && format[next] == '%') {
            m_segments.emplace_back(format.substr(start, next - start));
            start = next + 1;
            continue;
        }
        if (percent > start)
            m_segments.emplace_back(format.substr(start, percent - start));
        if (next < format.size() && format[next] == '{') {
            const std::size_t close = format.find('}', next + 1);
            if (close == std::string::npos)
                throw UFormatException("unterminated format item");
            const std::string item = format.substr(next + 1, close - next - 1);
            try {
                m_segments.push_back(parseFormatItem(item));
            } catch (const UFormatException& error) {
                throw UFormatException("invalid format item \"%\": %", item, error.message());
            }
            start = close + 1;
        } else {
            m_segments.emplace_back('\0', -1);
            start = next;
        }
    }
    if (start < format.size())
        m_segments.emplace_back(format.substr(start));
}

Format::Segment Format::parseFormatItem(std::string item)
{
    if (item.empty())
        return Segment('\0', -1);
    if (item[0] != ':')
        throw UFormatException("\":\" expected");
    if (item.size() == 1)
        throw UFormatException("format code or width expected after \":\"");

    std::size_t widthStart = 1;
    char code = '\0';
    if (item[1] == 'x' || item[1] == 'X') {
        code = item[1];
        widthStart = 2;
        if (item.size() == widthStart)
            return Segment(code, -1);
    }

    const std::string widthText = item.substr(widthStart);
    int width = -1;
    try {
        width = parseInt(widthText);
    } catch (const UFormatException&) {
        throw UFormatException("invalid width \"%\"", widthText);
    }
    if (width < 0)
        throw UFormatException("invalid width \"%\"", widthText);
    return Segment(code, width);
}

const Format::Segment& Format::advanceToPlaceholder()
{
    while (m_position < m_segments.size() && !m_segments[m_position].text().empty()) {
        m_stream << m_segments[m_position].text();
        ++m_position;
    }
    if (m_position == m_segments.size())
        throw UFormatException("too many format arguments");
    return m_segments[m_position++];
}

Format::StreamState Format::moveToNextFormatItemInteger()
{
    const Segment& item = advanceToPlaceholder();
    StreamState state(m_stream);
    if (item.code() == 'x' || item.code() == 'X') {
        m_stream.setf(std::ios::hex, std::ios::basefield);
        if (item.code() == 'X')
            m_stream.setf(std::ios::uppercase);
    }
    if (item.width() != -1) {
        m_stream.width(item.width());
        m_stream.fill('0');
    }
    return state;
}

void Format::moveToNextFormatItem()
{
    const Segment& item = advanceToPlaceholder();
    if (item.code() != '\0')
        throw UFormatException("format code \"%\" is only valid for integer arguments", item.code());
    if (item.width() != -1)
        throw UFormatException("the format width can only be specified for integer arguments");
}

Format::operator std::string()
{
    for (; m_position < m_segments.size(); ++m_position) {
        const Segment& segment = m_segments[m_position];
        if (segment.text().empty())
            throw UFormatException("not enough format arguments");
        m_stream << segment.text();
    }
    std::string text = m_stream.str();
    m_position = 0;
    m_stream.str(std::string());
    m_stream.clear();
    return text;
}

} // namespace Kestravion::Utils
