// Tests of the plug-in exceptions: their kinds, their WARNING lines and raising them again by kind.
#include "plugin-framework/PluginException.h"
#include "support/WarningLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>

namespace Kestravion::Plugin {
namespace {

using Kestravion::Test::WarningLog;
using testing::ElementsAre;
using testing::IsEmpty;

struct KindCase
{
    PluginExceptionType type;
    std::function<void(const std::string&)> raise;
    const std::type_info& exceptionClass;
    std::string warningPrefix;
};

template <typename Exception>
KindCase kind(PluginExceptionType type, std::string warningPrefix)
{
    return {type, [](const std::string& message) { throw Exception(message); }, typeid(Exception),
            std::move(warningPrefix)};
}

const KindCase kinds[] = {
        kind<StreamingPluginException>(PLUGIN_EXCEPTION_STREAMING, "Streaming Exception: "),
        kind<ConfigurationPluginException>(PLUGIN_EXCEPTION_CONFIGURATION, "Configuration Exception: "),
        kind<TimeoutPluginException>(PLUGIN_EXCEPTION_TIMEOUT, "Timeout Exception: "),
        kind<ArgumentPluginException>(PLUGIN_EXCEPTION_ARGUMENT, "Argument Exception: "),
        kind<IOPluginException>(PLUGIN_EXCEPTION_IO, "I/O Exception: "),
        kind<NotSupportedPluginException>(PLUGIN_EXCEPTION_NOT_SUPPORTED, "Not Supported Exception: "),
        kind<InitializationPluginException>(PLUGIN_EXCEPTION_INITIALIZATION, "Initialization Exception: "),
        kind<InvalidOperationPluginException>(PLUGIN_EXCEPTION_INVALID_OPERATION,
                                              "Invalid Operation Exception: "),
        kind<UnauthorizedAccessPluginException>(PLUGIN_EXCEPTION_UNAUTHORIZED_ACCESS,
                                                "Unauthorized Access Exception: "),
};

// Throws through raise and returns a copy of what a handler for the base class caught.
PluginException caught(const std::function<void()>& raise)
{
    try {
        raise();
    } catch (const PluginException& failure) {
        return failure;
    }
    ADD_FAILURE() << "nothing was thrown";
    return PluginException(PLUGIN_EXCEPTION_STREAMING, "");
}

TEST(PluginException, EachKindCarriesItsCodeAndMessageAndLogsOneWarning)
{
    for (const KindCase& kind : kinds) {
        SCOPED_TRACE(kind.warningPrefix);
        const WarningLog log;
        try {
            kind.raise("camera unplugged");
            ADD_FAILURE() << "nothing was thrown";
        } catch (const PluginException& failure) {
            EXPECT_EQ(typeid(failure), kind.exceptionClass);
            EXPECT_EQ(failure.type(), kind.type);
            EXPECT_EQ(failure.message(), "camera unplugged");
            EXPECT_STREQ(failure.what(), "camera unplugged");
        }
        // Caught by reference and copied by value: only the construction logged.
        EXPECT_THAT(log.warnings(), ElementsAre(kind.warningPrefix + "camera unplugged"));
    }
}

TEST(PluginException, MessageIsNeverReadAsAFormat)
{
    const WarningLog log;
    const TimeoutPluginException failure("100% of % done");
    EXPECT_EQ(failure.message(), "100% of % done");
    EXPECT_THAT(log.warnings(), ElementsAre("Timeout Exception: 100% of % done"));
}

TEST(PluginException, EmptyMessageEndsTheWarningAfterItsText)
{
    const WarningLog log;
    const IOPluginException failure("");
    EXPECT_EQ(failure.message(), "");
    EXPECT_THAT(log.warnings(), ElementsAre("I/O Exception: "));
}

TEST(PluginException, BaseClassLogsNothing)
{
    const WarningLog log;
    const PluginException failure(PLUGIN_EXCEPTION_IO, "quiet");
    EXPECT_EQ(failure.type(), PLUGIN_EXCEPTION_IO);
    EXPECT_EQ(failure.message(), "quiet");
    EXPECT_THAT(log.warnings(), IsEmpty());
}

TEST(PluginException, IsBuiltWithoutAProcessLogger)
{
    ASSERT_EQ(Utils::ZQLogger::instance(), nullptr);
    const IOPluginException failure("no logger");
    EXPECT_EQ(failure.type(), PLUGIN_EXCEPTION_IO);
    EXPECT_EQ(failure.message(), "no logger");
}

TEST(PluginException, KvThrowRaisesTheClassOfTheKindAgainAndLogsAgain)
{
    for (const KindCase& kind : kinds) {
        SCOPED_TRACE(kind.warningPrefix);
        const WarningLog log;
        // A failure that crossed a boundary as a kind and a text.
        const PluginException travelled(kind.type, "lost frame");
        try {
            kv_throw(travelled);
        } catch (const PluginException& failure) {
            EXPECT_EQ(typeid(failure), kind.exceptionClass);
            EXPECT_EQ(failure.type(), kind.type);
            EXPECT_EQ(failure.message(), "lost frame");
        }
        EXPECT_THAT(log.warnings(), ElementsAre(kind.warningPrefix + "lost frame"));
    }
}

TEST(PluginException, KvThrowOfARaisedExceptionLogsItTwice)
{
    const WarningLog log;
    const PluginException first = caught([] { throw TimeoutPluginException("no answer"); });
    const PluginException again = caught([&] { kv_throw(first); });
    EXPECT_EQ(again.type(), PLUGIN_EXCEPTION_TIMEOUT);
    EXPECT_THAT(log.warnings(), ElementsAre("Timeout Exception: no answer", "Timeout Exception: no answer"));
}

// A recorded failure of an unknown kind must stay a failure.
TEST(PluginException, KvThrowOfAnUnknownKindStillThrowsWithThatKind)
{
    for (const int code : {9, 10, 1000, -1}) {
        SCOPED_TRACE(code);
        const WarningLog log;
        const PluginException travelled(static_cast<PluginExceptionType>(code), "strange failure");
        const PluginException failure = caught([&] { kv_throw(travelled); });
        EXPECT_EQ(failure.type(), code);
        EXPECT_EQ(failure.message(), "strange failure");
        EXPECT_THAT(log.warnings(), IsEmpty());
    }
}

} // namespace
} // namespace Kestravion::Plugin
