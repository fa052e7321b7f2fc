// printf-style formatting into a std::string.
#include "FormatText.h"

#include <array>
#include <cstdarg>
#include <cstdio>

namespace Benchmark {

std::string formatText(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list again;
    va_copy(again, arguments);
    // The console texts are lines: one pass into a buffer that holds a line, a second only for a longer text.
    std::array<char, 256> line;
    const int length = std::vsnprintf(line.data(), line.size(), format, arguments);
    va_end(arguments);
    std::string text;
    if (length > 0 && static_cast<std::size_t>(length) < line.size()) {
        text.assign(line.data(), static_cast<std::size_t>(length));
    } else if (length > 0) {
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(again);
    return text;
}

} // namespace Benchmark
