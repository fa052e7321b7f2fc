// Tests of the descriptor dump: its output for every family's descriptors and for the device table against
// the expected files in expected/, each written from the descriptions by a reader who did not write the rows,
// and the choices and refusals of its command line.
#include "tools/descriptor-dump/DumpSelection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace Kestravion::Tools {
namespace {

struct DumpRun
{
    int status;
    std::string output;
};

// Runs the dump with arguments inside this test's sandbox, which holds the descriptor store plug-in alone.
DumpRun runDump(const std::string& arguments)
{
    const std::string command = std::string("KESTRAVION_DESCRIPTOR_DUMP_SANDBOXED=1 ") +
                                KESTRAVION_DESCRIPTOR_DUMP + " " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    std::string output;
    std::array<char, 4096> buffer{};
    std::size_t count = 0;
    while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), count);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

// An expected file: its first line names the dump's arguments ("# descriptor-dump --nodes 1-4"), the rest
// is the output they give.
struct ExpectedDump
{
    std::string arguments;
    std::vector<std::string> output;
};

ExpectedDump readExpected(const std::filesystem::path& path)
{
    std::ifstream file(path);
    if (!file)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << file.rdbuf();
    std::vector<std::string> all = lines(text.str());
    const std::string header = "# descriptor-dump ";
    if (all.empty() || all.front().rfind(header, 0) != 0)
        throw std::runtime_error(path.string() + " does not begin with \"" + header + "<arguments>\"");
    ExpectedDump expected{all.front().substr(header.size()), {}};
    expected.output.assign(all.begin() + 1, all.end());
    return expected;
}

// Every expected file of the folder, so a family's table brings its own file and touches no list here.
TEST(DescriptorDump, PrintsWhatTheExpectedFilesHold)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(KESTRAVION_DESCRIPTOR_EXPECTED))
        if (entry.path().extension() == ".txt")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const ExpectedDump want = readExpected(file);
        const DumpRun run = runDump(want.arguments);
        ASSERT_EQ(run.status, 0);
        const std::vector<std::string> got = lines(run.output);
        for (std::size_t i = 0; i < std::min(want.output.size(), got.size()); ++i)
            ASSERT_EQ(got[i], want.output[i]) << "line " << i + 2;
        EXPECT_EQ(got.size(), want.output.size());
    }
}

TEST(DumpSelection, RefusesWhatItCannotRead)
{
    const std::vector<std::vector<const char*>> cases = {
            {"--nodes", "0"},           {"--nodes", "125"},
            {"--nodes", "4-1"},         {"--nodes", "1,x"},
            {"--nodes", "1,"},          {"--devices"},
            {"--ids", "6D1A"},          {"--ids", "6D1A:0A11:x"},
            {"--colour", "1"},          {"--ids", "6D1A:0A11:1:2:3"},
            {"--ids", "6D1A:1FFFFFFFF"}};
    for (const std::vector<const char*>& arguments : cases) {
        SCOPED_TRACE(arguments.front() + std::string(" ") + (arguments.size() > 1 ? arguments[1] : ""));
        EXPECT_THROW(DumpSelection::parse(arguments, 124), std::invalid_argument);
    }
}

TEST(DumpSelection, ChoosesByPositionRowAndIds)
{
    const char* const arguments[] = {"--nodes", "2-3,9", "--devices", "5", "--ids", "0x6d1a:A11:709"};
    const DumpSelection selection = DumpSelection::parse(arguments, 124);
    EXPECT_FALSE(selection.node(1, {0x1E4E, 0x0568, 0, 0}));
    EXPECT_TRUE(selection.node(2, {0x1E4E, 0x0568, 0, 0}));
    EXPECT_TRUE(selection.node(3, {0x1E4E, 0x0568, 0, 0}));
    EXPECT_TRUE(selection.node(9, {0x1E4E, 0x0568, 0, 0}));
    EXPECT_TRUE(selection.node(50, {0x6D1A, 0x0A11, 709, 7}));
    EXPECT_FALSE(selection.node(50, {0x6D1A, 0x0A11, 708, 0}));
    EXPECT_TRUE(selection.device(5, {0x1E4E, 0x0568, 0}));
    EXPECT_TRUE(selection.device(2, {0x6D1A, 0x0A11, 709}));
    EXPECT_FALSE(selection.device(1, {0x6D1A, 0x0A11, 708}));

    const DumpSelection everything = DumpSelection::parse({}, 124);
    EXPECT_TRUE(everything.node(124, {}));
    EXPECT_TRUE(everything.device(38, {}));
}

} // namespace
} // namespace Kestravion::Tools
