// Scanner programs that cannot be run, each standing in for the installed one: one that says hello and then
// crashes or hangs on its sound library, the real program without its sound library beside it, and one
// that never says hello. The files are left to the process with one warning that says why, and the
// program is started once a process however often the plug-ins are scanned.
#include "plugin-framework/SharedObjectCheck.h"
#include "plugin-framework/scanner/PluginScanner.h"
#include "plugin-framework/scanner/ScannerReport.h"

#include "support/ElfFiles.h"
#include "support/ScratchDirectory.h"
#include "support/WarningLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace Kestravion::Core {
namespace {

using namespace Kestravion::Test;
using testing::ElementsAre;
using Fate = PluginScanner::Fate;

const std::string root = "/opt/quillomatic/KestravionSDK/";
constexpr const char* testBound = "1000";
// The shell command that writes the scanner's hello (plugin-framework/scanner/ScannerReport.h) to its report.
std::string helloCommand()
{
    std::string command = "printf '";
    for (const unsigned char byte : ScannerReport::hello()) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\%03o", byte);
        command += escaped;
    }
    return command + "' >&3\n";
}

struct StandIn
{
    const char* name;
    // What the script does after it has counted its start.
    std::string body;
    // The reason the warning gives, after "cannot run <program>: "; "%" stands for the sound library.
    std::string reason;
};

void PrintTo(const StandIn& standIn, std::ostream* out)
{
    *out << standIn.name;
}

class UnrunnableScanner : public testing::TestWithParam<StandIn>
{
protected:
    static void SetUpTestSuite() { ::setenv(PluginScanner::boundVariable, testBound, 1); }
    static void TearDownTestSuite() { ::unsetenv(PluginScanner::boundVariable); }
};

TEST_P(UnrunnableScanner, LeavesTheFilesToTheProcessWithOneWarningAndIsStartedOnce)
{
    const StandIn& standIn = GetParam();
    const ScratchDirectory scratch;
    const std::string program = scratch.file("scanner");
    const std::string starts = scratch.file("starts");
    const std::string script = "#!/bin/sh\necho started >> " + starts + "\n" + standIn.body;
    writeBytes(program, Bytes(script.begin(), script.end()));
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    PluginScanner::File file{root + "bin/Plugins/libTestDepthNode.so", {}};
    ASSERT_TRUE(isLoadableSharedObject(file.path, &file.identity));

    const WarningLog log(WarningLog::ExceptionLines::Skipped);
    PluginScanner scanner(program);
    EXPECT_THAT(scanner.fates({file}), ElementsAre(Fate::Unscanned));
    EXPECT_THAT(scanner.fates({file}), ElementsAre(Fate::Unscanned));
    EXPECT_THAT(PluginScanner(program).fates({file}), ElementsAre(Fate::Unscanned));

    std::string reason = standIn.reason;
    if (const std::size_t at = reason.find('%'); at != std::string::npos)
        reason.replace(at, 1, scratch.file(PluginScanner::soundLibraryName));
    EXPECT_THAT(log.warnings(), ElementsAre("PluginScanner: cannot run " + program + ": " + reason +
                                            " - the plug-ins are loaded without it"));
    const Bytes started = readFileBytes(starts);
    EXPECT_EQ(std::string(started.begin(), started.end()), "started\n");
}

INSTANTIATE_TEST_SUITE_P(
        StandIns, UnrunnableScanner,
        testing::Values(StandIn{"CrashesOnItsSoundLibrary", helloCommand() + "kill -SEGV $$\n",
                                "it crashed on its sound library %"},
                        StandIn{"HangsOnItsSoundLibrary", helloCommand() + "exec sleep 3600\n",
                                std::string("it hung for ") + testBound + " ms on its sound library %"},
                        StandIn{"CannotLoadItsSoundLibrary",
                                "exec " + root + "bin/" + PluginScanner::programName + "\n",
                                "it cannot load its sound library %"},
                        StandIn{"NeverSaysHello", "exec sleep 3600\n",
                                std::string("no answer within ") + testBound + " ms"}),
        [](const testing::TestParamInfo<StandIn>& info) { return std::string(info.param.name); });

} // namespace
} // namespace Kestravion::Core
