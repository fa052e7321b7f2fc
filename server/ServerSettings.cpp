// The server program's settings from the environment and the command line.
#include "server/ServerSettings.h"

#include "foundation/system/EnvironmentVariable.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <map>

namespace Kestravion {

namespace {

std::optional<int> wholeEnvironmentNumber(const char* name)
{
    try {
        return Utils::EnvironmentVariable(name).getIntValue();
    } catch (const Utils::EnvironmentVariable::ConversionException&) {
        return std::nullopt;
    }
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

using ValueOption = std::function<void(ServerSettings&, const std::string&)>;

// The options that take the next argument as their value.
const std::map<std::string, ValueOption>& valueOptions()
{
    static const std::map<std::string, ValueOption> options = {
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
    };
    return options;
}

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
        const std::string& argument = arguments[index];
        if (argument == "--package-info") {
            settings.packageInfoOnly = true;
            break;
        }
        if (argument == "-n") {
            settings.foreground = true;
            continue;
        }
        const auto option = valueOptions().find(argument);
        if (option == valueOptions().end() || index + 1 == arguments.size())
            continue;
        option->second(settings, arguments[++index]);
    }
    return settings;
}

} // namespace Kestravion
