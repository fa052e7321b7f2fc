// The viewer's command line as one table: the environment's port, port values kept or taken, the last
// "-p" winning, a trailing "-p" or help ending the walk, case-sensitive whole-word matching; and the
// application's handling of exceptions escaping an event handler.
#include "ViewerTestSupport.h"

#include "app/ViewerApplication.h"
#include "app/ViewerOptions.h"

#include <Kestravion/Exception.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

// One case of the walk: the inputs of a single parseViewerOptions call and the complete result, so
// a switch that also changes something else fails its row.
struct OptionsRow
{
    const char* name;
    // Kept as int, wider than the port itself, so that rows can pass 70000 and -1; both are
    // expected to give port 0, not a truncated number.
    int environmentPort;
    std::vector<const char*> arguments; // after the program name
    ViewerOptions expected;
};

// The port is a parameter because ending in usage does not reset it: a lone "-p" with 6900 in the
// environment expects usage(6900), and "-p 7000 --port" expects usage(7000).
ViewerOptions usage(std::uint16_t port = 0)
{
    ViewerOptions options;
    options.showUsage = true;
    options.port = port;
    return options;
}

// All flags stay at their defaults, so port(0) also stands for "nothing was recognised".
ViewerOptions port(std::uint16_t value)
{
    ViewerOptions options;
    options.port = value;
    return options;
}

// The pointer to member picks the one flag to set; the others keep their defaults, which the row
// then checks as well.
ViewerOptions flags(bool ViewerOptions::*flag)
{
    ViewerOptions options;
    options.*flag = true;
    return options;
}

TEST(ViewerOptionsTest, WalkFollowsTheOptionsTable)
{
    ViewerOptions all;
    all.standalone = all.disableDepth = all.disableColor = all.disableAudio = true;
    all.showHidden = all.disablePopups = true;
    all.port = 7000;
    // A value is consumed before it is judged. In "-p x -h" the x is rejected and the walk goes on
    // to "-h", giving usage; in "-p -sa" the "-sa" is taken as a bad port, so standalone stays
    // false. A rejected value leaves the port reached so far: "-p 7000 -p x" keeps 7000.
    const OptionsRow rows[] = {
            {"nothing", 0, {}, port(0)},
            {"environment port", 6900, {}, port(6900)},
            {"environment outside 16 bits", 70000, {}, port(0)},
            {"negative environment", -1, {}, port(0)},
            {"port option", 6900, {"--port", "7000"}, port(7000)},
            {"not all digits keeps the environment", 6900, {"--port", "12x4"}, port(6900)},
            {"empty value keeps it", 6900, {"-p", ""}, port(6900)},
            {"sign", 6900, {"-p", "+7000"}, port(6900)},
            {"negative value", 6900, {"-p", "-1"}, port(6900)},
            {"beyond 16 bits", 6900, {"-p", "65536"}, port(6900)},
            {"largest", 0, {"-p", "65535"}, port(65535)},
            {"last -p wins", 0, {"-p", "7000", "-p", "7001"}, port(7001)},
            {"bad last keeps the earlier", 0, {"-p", "7000", "-p", "x"}, port(7000)},
            {"value consumed even when bad", 0, {"-p", "x", "-h"}, usage()},
            {"value consumed when it looks like an option", 0, {"-p", "-sa"}, port(0)},
            {"trailing -p", 6900, {"-p"}, usage(6900)},
            {"trailing --port after a value", 0, {"-p", "7000", "--port"}, usage(7000)},
            {"help", 0, {"-h"}, usage()},
            {"long help", 0, {"--help"}, usage()},
            {"unknown before help", 0, {"--bogus", "--help"}, usage()},
            {"help ends the walk", 0, {"--help", "-sa"}, usage()},
            {"-sa", 0, {"-sa"}, flags(&ViewerOptions::standalone)},
            {"--standalone", 0, {"--standalone"}, flags(&ViewerOptions::standalone)},
            {"capitalised standalone ignored", 0, {"--Standalone"}, port(0)},
            {"prefix ignored", 0, {"--stand"}, port(0)},
            {"-dd", 0, {"-dd"}, flags(&ViewerOptions::disableDepth)},
            {"-dc", 0, {"--disablecolor"}, flags(&ViewerOptions::disableColor)},
            {"-da", 0, {"-da"}, flags(&ViewerOptions::disableAudio)},
            {"--showhidden", 0, {"--showhidden"}, flags(&ViewerOptions::showHidden)},
            {"--disablePopups", 0, {"--disablePopups"}, flags(&ViewerOptions::disablePopups)},
            {"all together",
             0,
             {"-sa", "-dd", "--disablecolor", "-da", "--showhidden", "--disablePopups", "-p", "7000"},
             all},
    };
    for (const OptionsRow& row : rows) {
        // The program name fills argv[0] and must match no option, since the walk reads that entry
        // too. No null pointer follows the last argument, so the count alone marks the end.
        std::vector<const char*> argv{"KestravionViewer"};
        argv.insert(argv.end(), row.arguments.begin(), row.arguments.end());
        const ViewerOptions got =
                parseViewerOptions(row.environmentPort, static_cast<int>(argv.size()), argv.data());
        // Fields are compared one by one, so a field added to ViewerOptions goes unchecked until
        // it gets a line here. EXPECT lets the remaining rows run after a mismatch, and row.name
        // tells which one failed.
        const ViewerOptions& want = row.expected;
        EXPECT_EQ(got.showUsage, want.showUsage) << row.name;
        EXPECT_EQ(got.port, want.port) << row.name;
        EXPECT_EQ(got.standalone, want.standalone) << row.name;
        EXPECT_EQ(got.disableDepth, want.disableDepth) << row.name;
        EXPECT_EQ(got.disableColor, want.disableColor) << row.name;
        EXPECT_EQ(got.disableAudio, want.disableAudio) << row.name;
        EXPECT_EQ(got.showHidden, want.showHidden) << row.name;
        EXPECT_EQ(got.disablePopups, want.disablePopups) << row.name;
    }
}

TEST(ViewerOptionsTest, TheProgramNameIsExaminedToo)
{
    // With a count of 1 the only entry is argv[0], so usage can come from nowhere else.
    const char* argv[] = {"-h"};
    EXPECT_TRUE(parseViewerOptions(0, 1, argv).showUsage);
}

TEST(ViewerOptionsTest, UsageListsTheSixOptionsOnly)
{
    const std::string text = viewerUsageText();
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix check; any other text gives npos.
    EXPECT_EQ(text.rfind("\nUsage :\n\n    KestravionViewer [options]\n\nOptions :\n\n", 0), 0u);
    for (const char* option :
         {"--help", "--standalone", "--port <PORT>", "--disabledepth", "--disablecolor", "--disableaudio"})
        EXPECT_NE(text.find(option), std::string::npos) << option;
    // The parser still accepts these two, as the table shows; only the help text leaves them out.
    for (const char* hidden : {"--showhidden", "--disablePopups"})
        EXPECT_EQ(text.find(hidden), std::string::npos) << hidden;
}

// An event handler that throws: a library exception is logged and the event reported unhandled.
class ThrowingObject : public QObject
{
public:
    bool event(QEvent*) override { throw Kestravion::Exception(); }
};

TEST(ViewerOptionsTest, LibraryExceptionFromAnEventHandlerIsNotFatal)
{
    // Has to come before the send, because sendEvent passes through the virtual notify of the
    // application instance, around the handler that throws.
    viewerTestApplication();
    ThrowingObject object;
    // May live on the stack: sendEvent delivers synchronously and, unlike postEvent, takes no
    // ownership.
    QEvent event(QEvent::User);
    // An exception that got past the application would leave sendEvent without a return value and
    // fail the test.
    EXPECT_FALSE(QCoreApplication::sendEvent(&object, &event));
}

} // namespace
} // namespace Kestravion::Test
