// The server program's settings from the environment and the command line.
#include "server/ServerSettings.h"

#include "foundation/system/EnvironmentVariable.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>

namespace Kestravion {

namespace {

std::optional<int> wholeEnvironmentNumber(const char* name)
{
    return Utils::EnvironmentVariable(name).getOptionalIntValue();
}

// A decimal number (leading blanks and a sign allowed) that ends where the argument ends; an empty argument
// reads as 0. Beyond the range of an int32 it is held at the nearest limit, as the program has always read
// it.
std::optional<int> wholeDecimal(const std::string& argument)
{
    const char* start = argument.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(start, &end, 10);
    if (*end != '\0')
        return std::nullopt;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// A port is the low 16 bits of a number; 0 there would be a port no client looks for, so it means the
// default on both sides.
std::optional<std::uint16_t> portOf(int number)
{
    const auto port = static_cast<std::uint16_t>(static_cast<unsigned>(number) & 0xFFFFu);
    if (port == 0)
        return std::nullopt;
    return port;
}

// An option that takes the next argument as its value, and what it makes of the value.
struct ValueOption
{
    std::string_view name;
    void (*apply)(ServerSettings& settings, const std::string& value);
};

constexpr std::array<ValueOption, 4> valueOptions{{
        {"-t",
         [](ServerSettings& settings, const std::string& value) {
             settings.maxSecondsWithNoClient = wholeDecimal(value).value_or(0);
         }},
        {"-o", [](ServerSettings& settings, const std::string& value) { settings.logTarget = value; }},
        {"-p",
         [](ServerSettings& settings, const std::string& value) {
             if (const std::optional<int> number = wholeDecimal(value))
                 settings.port = portOf(*number).value_or(settings.port);
         }},
        {"--closefd",
         [](ServerSettings& settings, const std::string& value) {
             settings.startedByLibrary = true;
             settings.descriptorToClose = wholeDecimal(value).value_or(settings.descriptorToClose);
         }},
}};

} // namespace

ServerEnvironment ServerEnvironment::read()
{
    return {wholeEnvironmentNumber(maxTimeVariable), wholeEnvironmentNumber(portVariable),
            wholeEnvironmentNumber(firstClientVariable)};
}

ServerSettings ServerSettings::parse(const ServerEnvironment& environment,
                                     const std::vector<std::string>& arguments)
{
    ServerSettings settings;
    settings.maxSecondsWithNoClient = environment.maxSecondsWithNoClient.value_or(0);
    if (environment.port)
        settings.port = portOf(*environment.port).value_or(defaultPort);
    if (environment.firstClientSeconds && *environment.firstClientSeconds > 0)
        settings.firstClientTimeout = std::chrono::seconds(*environment.firstClientSeconds);

    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string_view argument = arguments[index];
        // Every option starts with a dash: any other argument is skipped without a look at the names.
        if (!argument.starts_with('-'))
            continue;
        if (argument == "--package-info") {
            settings.packageInfoOnly = true;
            break;
        }
        if (argument == "-n") {
            settings.foreground = true;
            continue;
        }
        const auto option = std::ranges::find(valueOptions, argument, &ValueOption::name);
        if (option == valueOptions.end() || index + 1 == arguments.size())
            continue;
        option->apply(settings, arguments[++index]);
    }
    return settings;
}

} // namespace Kestravion
