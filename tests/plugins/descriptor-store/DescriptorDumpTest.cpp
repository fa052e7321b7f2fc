// Tests of the descriptor dump: its output for the KV150, StereoLR and placeholder descriptors and the device
// table against expected files written from the descriptor tables by hand, and the choices and refusals of
// its command line.
#include "tools/descriptor-dump/DumpSelection.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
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

std::string expected(const std::string& name)
{
    std::ifstream file(std::string(KESTRAVION_DESCRIPTOR_EXPECTED) + "/" + name);
    if (!file)
        throw std::runtime_error("no expected file " + name);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

TEST(DescriptorDump, PrintsWhatTheExpectedFilesHold)
{
    const struct
    {
        const char* file;
        const char* arguments;
    } cases[] = {
            {"kv150.txt", "--nodes 1-4"},
            {"stereo-lr.txt", "--nodes 89-92"},
            {"placeholders.txt", "--nodes 93-96,124"},
            {"devices.txt", "--devices 1-38"},
    };
    for (const auto& [file, arguments] : cases) {
        SCOPED_TRACE(file);
        const DumpRun run = runDump(arguments);
        ASSERT_EQ(run.status, 0);
        const std::vector<std::string> want = lines(expected(file));
        const std::vector<std::string> got = lines(run.output);
        for (std::size_t i = 0; i < std::min(want.size(), got.size()); ++i)
            ASSERT_EQ(got[i], want[i]) << "line " << i + 1;
        EXPECT_EQ(got.size(), want.size());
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
