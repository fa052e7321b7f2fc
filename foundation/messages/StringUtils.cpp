// Free string helpers: integer parsing, splitting and joining, case and line-break handling, system error
// texts, and a greatest common divisor.
#include "foundation/messages/StringUtils.h"

#include "foundation/messages/UException.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace Kestravion::Utils {

int parseInt(const std::string& text)
{
    if (text.empty())
        throw UFormatException("string is empty");

    const int savedErrno = errno;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    errno = savedErrno;

    if (end == text.c_str() || *end != '\0')
        throw UFormatException("invalid number");
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

std::vector<std::string> split(std::string text, char separator)
{
    return split(std::move(text), separator, INT_MAX);
}

std::vector<std::string> split(std::string text, char separator, int maxParts)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < text.size() && static_cast<long>(parts.size()) + 1 < maxParts) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (start < text.size())
        parts.push_back(text.substr(start));
    return parts;
}

std::string join(std::vector<std::string> parts, std::string separator)
{
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            text += separator;
        text += parts[i];
    }
    return text;
}

void stripChar(std::string& text, char c)
{
    text.erase(std::remove(text.begin(), text.end(), c), text.end());
}

std::string removePrefix(std::string text, std::string prefix)
{
    if (text.compare(0, prefix.size(), prefix) == 0)
        return text.substr(prefix.size());
    return text;
}

std::string removeNewline(std::string text)
{
    std::size_t position = text.rfind("\r\n");
    if (position == std::string::npos)
        position = text.rfind('\n');
    if (position == std::string::npos)
        position = text.rfind('\r');
    if (position != std::string::npos)
        text.erase(position);
    return text;
}

std::string toLower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string toUpper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string errorText(int error)
{
    char buffer[256];
    // The GNU form returns either the buffer or a static text.
    return strerror_r(error, buffer, sizeof buffer);
}

bool isResourceShortage(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOMEM;
}

std::string getLastError()
{
    return errorText(errno);
}

std::string formatLastError(std::string prefix)
{
    const int error = errno;
    return prefix + " (" + errorText(error) + ")";
}

int gcd(int a, int b)
{
    int m;
    do {
        m = std::min(a, b);
        b = std::max(a, b) % m;
        a = m;
    } while (b != 0);
    return m;
}

} // namespace Kestravion::Utils
