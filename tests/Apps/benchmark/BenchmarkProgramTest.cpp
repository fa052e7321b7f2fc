// The built benchmark program outside any installation: the help, files that are never touched before the
// command line is known to be good, files that cannot be created, and, in a sandbox without an installation,
// the validation test and a run in client mode with no server to start.
#include "server/support/ChildProcess.h"
#include "support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace Kestravion::Test;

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

Outcome runProgram(std::vector<std::string> arguments, bool sandboxed = false)
{
    std::string program = builtProgram();
    if (sandboxed) {
        arguments.insert(arguments.begin(), {"--", program});
        program = sandboxProgram();
    }
    ChildProcess child(
            program,
            {.arguments = arguments, .captureOutput = true, .captureErrors = true, .feedInput = true});
    std::string output = child.readOutputToEnd();
    return {child.waitForExit().value_or(-1), std::move(output)};
}

class BenchmarkProgram : public testing::Test
{
protected:
    ScratchDirectory scratch;
    const std::string kept = scratch.file("results.csv");
};

TEST_F(BenchmarkProgram, LeavesFilesAloneWhenTheHelpIsPrinted)
{
    std::ofstream(kept) << "earlier results\n";
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
                 {"-h", "--audio-export", kept}, {"--depth-export", kept, "--help"}}) {
        const Outcome outcome = runProgram(arguments);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_TRUE(outcome.output.starts_with("Usage: benchmark OPTIONS...\n")) << outcome.output;
        EXPECT_EQ(fileText(kept), "earlier results\n");
    }
}

// A wrong command line is a failure that names the option, not the help with success, and touches no file.
TEST_F(BenchmarkProgram, RefusesAWrongCommandLineNamingTheOption)
{
    struct Case
    {
        std::vector<std::string> arguments;
        std::string fault;
    };
    const Case cases[] = {
            {{"--depth-export", kept, "-x"}, "unknown option '-x'"},
            {{"--remote-connect", "-h"}, "unknown option '--remote-connect'"},
            {{"--color-record-raw", kept, "--max-samples", "ten"}, "invalid value 'ten' for --max-samples"},
            {{"--depth", "--audio-record"}, "--audio-record needs a value"},
    };
    std::ofstream(kept) << "earlier results\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const Outcome outcome = runProgram(c.arguments);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.output, "benchmark: " + c.fault + " (-h lists the options)\n");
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
