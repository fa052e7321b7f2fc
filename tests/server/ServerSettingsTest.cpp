// The server program's settings from its environment and command line, as tables of cases.
#include "server/ServerSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Kestravion::ServerEnvironment;
using Kestravion::ServerSettings;

struct SettingsCase
{
    const char* name;
    ServerEnvironment environment;
    std::vector<std::string> arguments;
    ServerSettings expected;
};

auto fields(const ServerSettings& settings)
{
    return std::make_tuple(settings.maxSecondsWithNoClient, settings.port, settings.logTarget,
                           settings.foreground, settings.descriptorToClose, settings.startedByLibrary,
                           settings.packageInfoOnly, settings.firstClientTimeout.count());
}

class ServerSettingsParse : public testing::TestWithParam<SettingsCase>
{};

TEST_P(ServerSettingsParse, GivesTheSettingsOfTheTable)
{
    EXPECT_EQ(fields(ServerSettings::parse(GetParam().environment, GetParam().arguments)),
              fields(GetParam().expected));
}

const SettingsCase settingsCases[] = {
        {"Defaults", {}, {}, {}},
        // Ports: the low 16 bits of a whole number, unless they are 0.
        {"PortOption", {}, {"-p", "7000"}, {.port = 7000}},
        {"PortOptionZeroKeepsThePort", {.port = 7000}, {"-p", "0"}, {.port = 7000}},
        {"PortOption65536KeepsThePort", {}, {"-p", "65536"}, {.port = 6809}},
        {"PortOption70000IsItsLow16Bits", {}, {"-p", "70000"}, {.port = 4464}},
        {"PortOptionMinusOneIs65535", {}, {"-p", "-1"}, {.port = 65535}},
        {"PortOptionWithTrailingCharactersKeepsThePort", {.port = 7000}, {"-p", "80x"}, {.port = 7000}},
        {"PortOptionEmptyKeepsThePort", {.port = 7000}, {"-p", ""}, {.port = 7000}},
        {"PortOptionWithLeadingBlanks", {}, {"-p", "  7001"}, {.port = 7001}},
        {"PortOptionBeyondInt32IsHeldAtTheLimit", {}, {"-p", "99999999999"}, {.port = 65535}},
        {"PortFromEnvironment", {.port = 7000}, {}, {.port = 7000}},
        {"PortFromEnvironmentIsItsLow16Bits", {.port = 70000}, {}, {.port = 4464}},
        {"PortFromEnvironmentZeroIsTheDefault", {.port = 0}, {}, {.port = 6809}},
        {"PortFromEnvironment65536IsTheDefault", {.port = 65536}, {}, {.port = 6809}},
        {"PortOptionOverridesTheEnvironment", {.port = 7000}, {"-p", "7001"}, {.port = 7001}},
        {"LaterOptionOverridesEarlier", {}, {"-p", "7000", "-p", "7001"}, {.port = 7001}},
        // The maximum time with no client.
        {"TimeFromEnvironment", {.maxSecondsWithNoClient = 30}, {}, {.maxSecondsWithNoClient = 30}},
        {"TimeOption", {}, {"-t", "12"}, {.maxSecondsWithNoClient = 12}},
        {"TimeOptionNegativeIsTaken", {}, {"-t", "-5"}, {.maxSecondsWithNoClient = -5}},
        {"TimeOptionWithTrailingCharactersIsZero", {.maxSecondsWithNoClient = 30}, {"-t", "10s"}, {}},
        {"TimeOptionEmptyIsZero", {.maxSecondsWithNoClient = 30}, {"-t", ""}, {}},
        {"TimeOptionLettersAreZero", {}, {"-t", "ten"}, {}},
        // The log target and the foreground.
        {"LogTarget", {}, {"-o", "/tmp/server.log"}, {.logTarget = "/tmp/server.log"}},
        {"LogTargetAsTheLastArgumentIsSkipped", {}, {"-o"}, {}},
        {"OptionValueIsNotExaminedAsAnOption", {}, {"-o", "-n"}, {.logTarget = "-n"}},
        {"Foreground", {}, {"-n"}, {.foreground = true}},
        {"NamesAreCaseSensitiveAndUnknownOnesSkipped", {}, {"-N", "-x", "--CLOSEFD", "5"}, {}},
        {"NamesMatchWhole", {}, {"-", "-pp", "7000", "--closef", "7", "-n ", "--package-infos"}, {}},
        {"ArgumentsWithoutADashAreSkipped",
         {},
         {"p", "7000", "n", "package-info", "-t", "3", "t", "4"},
         {.maxSecondsWithNoClient = 3}},
        // The descriptor to close: main closes only one above 2.
        {"CloseDescriptor", {}, {"--closefd", "7"}, {.descriptorToClose = 7, .startedByLibrary = true}},
        {"CloseDescriptorTwo", {}, {"--closefd", "2"}, {.descriptorToClose = 2, .startedByLibrary = true}},
        {"CloseDescriptorMinusOne", {}, {"--closefd", "-1"}, {.startedByLibrary = true}},
        {"CloseDescriptorLettersKeepTheSetting", {}, {"--closefd", "ab"}, {.startedByLibrary = true}},
        {"CloseDescriptorEmptyIsZero",
         {},
         {"--closefd", ""},
         {.descriptorToClose = 0, .startedByLibrary = true}},
        // Package information ends the examination.
        {"PackageInfoEndsTheExamination",
         {},
         {"-n", "--package-info", "-p", "1"},
         {.foreground = true, .packageInfoOnly = true}},
        // The first-client time-out of a server the library started.
        {"FirstClientTimeoutFromEnvironment",
         {.firstClientSeconds = 2},
         {},
         {.firstClientTimeout = std::chrono::seconds(2)}},
        {"FirstClientTimeoutZeroIsTheDefault", {.firstClientSeconds = 0}, {}, {}},
};

INSTANTIATE_TEST_SUITE_P(, ServerSettingsParse, testing::ValuesIn(settingsCases),
                         [](const testing::TestParamInfo<SettingsCase>& info) { return info.param.name; });

TEST(ServerSettings, KeepsTheStandardStreamsOnlyForTheirTwoTargets)
{
    for (const auto& [target, keeps] : {std::pair{"STDOUT", true},
                                        {"STDERR", true},
                                        {"-", false},
                                        {"stdout", false},
                                        {"/dev/null", false}}) {
        ServerSettings settings;
        settings.logTarget = target;
        EXPECT_EQ(settings.keepsStandardStreams(), keeps) << target;
    }
}

struct EnvironmentCase
{
    const char* value; // null: unset
    std::optional<int> expected;
};

// The variables are read as whole numbers of any base that strtol knows; anything else is none.
TEST(ServerEnvironment, ReadsWholeNumbersOfTheVariables)
{
    const EnvironmentCase cases[] = {
            {nullptr, std::nullopt}, {"", std::nullopt}, {"letters", std::nullopt}, {"80x", std::nullopt},
            {"0x1a0b", 0x1a0b},      {"010", 8},         {"65536", 65536},          {"-5", -5},
    };
    for (const EnvironmentCase& entry : cases) {
        for (const char* name : {ServerEnvironment::maxTimeVariable, ServerEnvironment::portVariable,
                                 ServerEnvironment::firstClientVariable}) {
            if (entry.value)
                ::setenv(name, entry.value, 1);
            else
                ::unsetenv(name);
        }
        const ServerEnvironment read = ServerEnvironment::read();
        const std::string shown = entry.value ? entry.value : "(unset)";
        EXPECT_EQ(read.maxSecondsWithNoClient, entry.expected) << shown;
        EXPECT_EQ(read.port, entry.expected) << shown;
        EXPECT_EQ(read.firstClientSeconds, entry.expected) << shown;
    }
}

TEST(ServerEnvironment, HexadecimalPortGivesThatPort)
{
    ::setenv(ServerEnvironment::portVariable, "0x1a0b", 1);
    EXPECT_EQ(ServerSettings::parse(ServerEnvironment::read(), {}).port, 0x1a0b);
    ::setenv(ServerEnvironment::portVariable, "letters", 1);
    EXPECT_EQ(ServerSettings::parse(ServerEnvironment::read(), {}).port, 6809);
    ::unsetenv(ServerEnvironment::portVariable);
}

} // namespace
