// The viewer's command line: one table of options read by one walk.
#include "app/ViewerOptions.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <optional>

namespace {

enum class Effect
{
    Usage,
    Port,
    Flag,
};

struct Option
{
    const char* shortName; // null when the option has only its long name
    const char* longName;
    Effect effect;
    bool ViewerOptions::*flag; // for Effect::Flag
};

constexpr Option options[] = {
        {"-h", "--help", Effect::Usage, nullptr},
        {"-sa", "--standalone", Effect::Flag, &ViewerOptions::standalone},
        {"-p", "--port", Effect::Port, nullptr},
        {"-dd", "--disabledepth", Effect::Flag, &ViewerOptions::disableDepth},
        {"-dc", "--disablecolor", Effect::Flag, &ViewerOptions::disableColor},
        {"-da", "--disableaudio", Effect::Flag, &ViewerOptions::disableAudio},
        {nullptr, "--showhidden", Effect::Flag, &ViewerOptions::showHidden},
        {nullptr, "--disablePopups", Effect::Flag, &ViewerOptions::disablePopups},
};

const Option* findOption(const char* argument)
{
    for (const Option& option : options) {
        if (std::strcmp(argument, option.longName) == 0 ||
            (option.shortName && std::strcmp(argument, option.shortName) == 0))
            return &option;
    }
    return nullptr;
}

bool isPort(long long value)
{
    return value >= 0 && value <= std::numeric_limits<std::uint16_t>::max();
}

std::optional<std::uint16_t> parsePort(const char* text)
{
    const char* end = text + std::strlen(text);
    long long value = 0;
    const auto [last, error] = std::from_chars(text, end, value, 10);
    if (text == end || error != std::errc() || last != end || !isPort(value))
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

} // namespace

ViewerOptions parseViewerOptions(int environmentPort, int argc, const char* const* argv)
{
    ViewerOptions result;
    if (isPort(environmentPort))
        result.port = static_cast<std::uint16_t>(environmentPort);
    for (int i = 0; i < argc; ++i) {
        const Option* option = argv[i] ? findOption(argv[i]) : nullptr;
        if (!option)
            continue;
        switch (option->effect) {
        case Effect::Usage:
            result.showUsage = true;
            return result;
        case Effect::Port:
            if (i + 1 >= argc || !argv[i + 1]) {
                result.showUsage = true;
                return result;
            }
            if (const std::optional<std::uint16_t> port = parsePort(argv[++i]))
                result.port = *port;
            break;
        case Effect::Flag:
            result.*(option->flag) = true;
            break;
        }
    }
    return result;
}

const char* viewerUsageText()
{
    return "\nUsage :\n\n    KestravionViewer [options]\n\nOptions :\n\n"
           "    -h,  --help                     Print this help\n"
           "    -sa, --standalone               Uses the kestravion driver in standalone mode\n"
           "    -p,  --port <PORT>              Uses PORT to connect to the Kestravion server\n"
           "    -dd, --disabledepth             Don't use depth nodes\n"
           "    -dc, --disablecolor             Don't use color nodes\n"
           "    -da, --disableaudio             Don't use audio nodes\n\n";
}
