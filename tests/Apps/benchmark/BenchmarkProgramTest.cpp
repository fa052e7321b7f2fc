// The built benchmark program outside any installation: the help, files that are never touched before the
// command line is known to be good, files that cannot be created, and, in a sandbox without an installation,
// the validation test and a run in client mode with no server to start.
#include "server/support/ChildProcess.h"
#include "support/ScratchDirectory.h"

#include "GoldenHelp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace Kestravion::Test;
using Benchmark::goldenHelp;

std::string builtProgram()
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "benchmark").string();
}

struct Outcome
{
    int status;
    std::string output;
};

// The test sandbox without a staged installation: a process table and network of its own, where no server
// runs and none can be started.
std::string sandboxProgram()
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "../tools/sandbox").string();
}

// The program's standard output, and its standard error in the same pipe unless outputOnly.
Outcome runProgram(std::vector<std::string> arguments, bool sandboxed = false, bool outputOnly = false)
{
    std::string program = builtProgram();
    if (sandboxed) {
        arguments.insert(arguments.begin(), {"--", program});
        program = sandboxProgram();
    }
    ChildProcess child(
            program,
            {.arguments = arguments, .captureOutput = true, .captureErrors = !outputOnly, .feedInput = true});
    std::string output = child.readOutputToEnd();
    return {child.waitForExit().value_or(-1), std::move(output)};
}

class BenchmarkProgram : public testing::Test
{
protected:
    ScratchDirectory scratch;
    const std::string kept = scratch.file("results.csv");
};

// The help alone, or after the power line error, is all a line prints that runs nothing, on the standard
// output; a refused argument ends with 2 whether "-h" is beside it or not, so that a script does not take
// the run for done.
TEST_F(BenchmarkProgram, PrintsTheHelpAloneAndRefusesAWrongLineWithTwo)
{
    const std::string help = goldenHelp();
    ASSERT_FALSE(help.empty());
    struct Case
    {
        std::vector<std::string> arguments;
        int status;
        std::string before;
    };
    const Case cases[] = {
            {{}, 0, ""},
            {{"-h"}, 0, ""},
            {{"-x"}, 2, ""},
            {{"-h", "-x"}, 2, ""},
            {{"--help"}, 2, ""},
            {{"-rc"}, 2, ""},
            {{"--depth", "--audio-record"}, 2, ""},
            {{"--color-plf", "55"}, 2, "Error: Invalid power line frequency!\n\n"},
            {{"--depth-saturation", "Yes", "--max-samples", "ten"}, 2, "YES\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const Outcome output = runProgram(c.arguments, false, true);
        EXPECT_EQ(output.status, c.status);
        EXPECT_EQ(output.output, c.before + help);
        // Nothing on the standard error either.
        EXPECT_EQ(runProgram(c.arguments).output, output.output);
    }
}

// Files are created only once the whole line is accepted: a mistyped line, or one with "-h", leaves a
// user's earlier results as they were.
TEST_F(BenchmarkProgram, LeavesFilesAloneWhenTheHelpIsPrinted)
{
    struct Case
    {
        std::vector<std::string> arguments;
        int status;
    };
    const Case cases[] = {
            {{"-h", "--audio-export", kept}, 0},
            {{"--depth-export", kept, "--help"}, 2},
            {{"--depth-export", kept, "-x"}, 2},
            {{"--remote-connect", "-h", "--color-export", kept}, 2},
            {{"--color-record-raw", kept, "--max-samples", "ten"}, 2},
    };
    std::ofstream(kept) << "earlier results\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const Outcome outcome = runProgram(c.arguments);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_TRUE(outcome.output.starts_with("Usage: benchmark OPTIONS...\n")) << outcome.output;
        EXPECT_EQ(fileText(kept), "earlier results\n");
    }
}

TEST_F(BenchmarkProgram, FileThatCannotBeCreatedEndsWithOneUnlessTheHelpFollows)
{
    const std::string missing = scratch.file("missing/x.csv");
    const Outcome help = runProgram({"--depth-export", missing, "-h"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.output.starts_with("Usage: ")) << help.output;

    std::ofstream(kept) << "earlier results\n";
    const Outcome failed = runProgram({"--depth-export", kept, "--depth-record-raw", missing, "-d"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.output, "Error creating '" + missing + "' !");
}

TEST_F(BenchmarkProgram, ValidationTestWithoutAServerEndsWithOneAtOnce)
{
    if (std::filesystem::exists("/opt/quillomatic/KestravionSDK/bin/KestravionServer"))
        GTEST_SKIP() << "an installed SDK would start its server";
    const Outcome outcome = runProgram({"--validation-test"}, true);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.output, "No server found");
}

TEST_F(BenchmarkProgram, ContextThatCannotBeCreatedEndsWith255)
{
    if (std::filesystem::exists("/opt/quillomatic/KestravionSDK/bin/KestravionServer"))
        GTEST_SKIP() << "an installed SDK would start its server";
    const Outcome outcome = runProgram({"--depth"}, true);
    EXPECT_EQ(outcome.status, 255);
    EXPECT_NE(outcome.output.find("Couldn't create Context : "), std::string::npos) << outcome.output;
}

} // namespace
