// Number texts of the display widgets' read-outs.
#include "render/NumberText.h"

#include <charconv>

QString shortestGeneral(float value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general);
    return QString::fromLatin1(text, static_cast<int>(result.ptr - text));
}
