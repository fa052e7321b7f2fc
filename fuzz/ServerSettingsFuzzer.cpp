// Fuzz target: the server program's environment and command line as it reads them, from arbitrary bytes
// split at zero bytes: the first three parts are the texts of the three environment variables (an empty
// part leaves its variable unset), the rest the arguments.
#include "FuzzBytes.h"
#include "server/ServerSettings.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using Kestravion::ServerEnvironment;

// A text with no decimal digit can never be read as a number, whatever its base prefix.
void checkNumber(const std::string& text, const std::optional<int>& number)
{
    if (number && text.find_first_of("0123456789") == std::string::npos)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> parts = Kestravion::Fuzz::textsOf(data, size);
    parts.resize(std::max<std::size_t>(parts.size(), 3));
    const char* const variables[] = {ServerEnvironment::maxTimeVariable, ServerEnvironment::portVariable,
                                     ServerEnvironment::firstClientVariable};
    for (std::size_t index = 0; index < 3; ++index) {
        if (parts[index].empty())
            ::unsetenv(variables[index]);
        else
            ::setenv(variables[index], parts[index].c_str(), 1);
    }
    const ServerEnvironment environment = ServerEnvironment::read();
    checkNumber(parts[0], environment.maxSecondsWithNoClient);
    checkNumber(parts[1], environment.port);
    checkNumber(parts[2], environment.firstClientSeconds);

    parts.erase(parts.begin(), parts.begin() + 3);
    const Kestravion::ServerSettings settings = Kestravion::ServerSettings::parse(environment, parts);
    // No port a client cannot find; a first-client wait of at least a second.
    if (settings.port == 0 || settings.firstClientTimeout.count() <= 0)
        std::abort();
    return 0;
}
