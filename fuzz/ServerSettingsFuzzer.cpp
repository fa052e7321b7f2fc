// Fuzz target: the server program's command line and environment numbers as it reads them, from arbitrary
// bytes: the first twelve give the three environment values (each present or not), the rest the arguments,
// separated by zero bytes.
#include "server/ServerSettings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

std::optional<int> environmentValue(const std::uint8_t* data)
{
    std::int32_t value;
    std::memcpy(&value, data, sizeof value);
    // The low bit says whether the variable is set, so that unset values come up as often as any other.
    if ((value & 1) == 0)
        return std::nullopt;
    return value >> 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t environmentBytes = 12;
    if (size < environmentBytes)
        return 0;
    const Kestravion::ServerEnvironment environment{environmentValue(data), environmentValue(data + 4),
                                                    environmentValue(data + 8)};
    std::vector<std::string> arguments(1);
    for (std::size_t index = environmentBytes; index < size; ++index) {
        if (data[index] == 0)
            arguments.emplace_back();
        else
            arguments.back().push_back(static_cast<char>(data[index]));
    }
    const Kestravion::ServerSettings settings = Kestravion::ServerSettings::parse(environment, arguments);
    // No port a client cannot find; a first-client wait of at least a second.
    if (settings.port == 0 || settings.firstClientTimeout.count() <= 0)
        std::abort();
    return 0;
}
