// ServerSettings: what the server program takes from its environment and command line.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Kestravion {

// The two environment variables as whole numbers (strtol with base 0 over the whole value); none when a
// variable is unset, empty or not such a number.
struct ServerEnvironment
{
    std::optional<int> maxSecondsWithNoClient{};
    std::optional<int> port{};
    std::optional<int> firstClientSeconds{};

    static constexpr const char* maxTimeVariable = "KESTRAVION_SERVER_MAX_TIME_WITH_NO_CLIENT";
    static constexpr const char* portVariable = "KESTRAVION_SERVER_PORT_NUMBER";
    // How long a server that the library started waits for its first client; for tests, which cannot wait
    // the default. Values of 0 or less give the default.
    static constexpr const char* firstClientVariable = "KESTRAVION_SERVER_FIRST_CLIENT_TIMEOUT";

    // Reads both variables of the process environment once.
    static ServerEnvironment read();
};

struct ServerSettings
{
    static constexpr std::uint16_t defaultPort = 6809;
    static constexpr std::chrono::seconds defaultFirstClientTimeout{30};

    // Seconds without a client, once one came, before the server ends; 0 or less ends after the first idle
    // second.
    int maxSecondsWithNoClient = 0;
    std::uint16_t port = defaultPort;
    std::string logTarget = "/dev/null";
    bool foreground = false;
    // Above 2: closed once the server has become a daemon, which ends its starter's wait on a pipe.
    int descriptorToClose = -1;
    // "--closefd" was given: the library started the server, which then waits only so long for its first
    // client.
    bool startedByLibrary = false;
    std::chrono::seconds firstClientTimeout = defaultFirstClientTimeout;
    // "--package-info": print the package information and do nothing else.
    bool packageInfoOnly = false;

    // The log goes to an inherited standard stream, which the daemon must then keep open.
    bool keepsStandardStreams() const { return logTarget == "STDOUT" || logTarget == "STDERR"; }

    // The settings from the environment, then the arguments (without the program name) in order. An
    // argument that names no option is skipped; an option's value is the next argument whatever it looks
    // like; an option that wants a value but ends the list is skipped; malformed values follow the rules of
    // each option silently. "--package-info" ends the examination.
    static ServerSettings parse(const ServerEnvironment& environment,
                                const std::vector<std::string>& arguments);
};

} // namespace Kestravion
