// The installed benchmark program against the camera kit, in the sandbox: device and node blocks, rate
// lines, the sample limit, a key press, quiet mode, the files it writes, a write error, the validation test
// and the server lost during a run, in standalone and client mode. Every case has a sandbox of its own.
#include <Kestravion/Enumerations.h>
#include <Kestravion/Library.h>

#include "kit/CameraKit.h"
#include "server/support/ChildProcess.h"
#include "support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {

using namespace Kestravion::Test;

const std::string benchmarkProgram = "/opt/quillomatic/KestravionSDK/bin/benchmark";

struct ProgramRun
{
    int status = -1;
    std::string output;
    std::string errors;
};

// The size of the frame format the run says its depth node streams ("    QVGA - 30 fps - ...").
std::pair<int, int> streamedResolution(const std::string& output)
{
    std::smatch name;
    if (!std::regex_search(
                output, name,
                std::regex("Depth node streaming enabled - current configuration:\\n    (\\S+) - ")))
        return {0, 0};
    for (int value = 1; value < 64; ++value) {
        const auto format = static_cast<Kestravion::FrameFormat>(value);
        if (Kestravion::FrameFormat_toString(format) == name[1].str()) {
            std::int32_t width = 0;
            std::int32_t height = 0;
            Kestravion::FrameFormat_toResolution(format, &width, &height);
            return {width, height};
        }
    }
    return {0, 0};
}

// The kit camera streams depth at this rate in the process that owns it (its own or the server's).
constexpr const char* framesPerSecond = "60";

class BenchmarkKit : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override { ::setenv(streamFramesPerSecondVariable, framesPerSecond, 1); }

    bool standalone() const { return GetParam(); }

    // The program through a shell, with input from the given shell command (a pipe), output to files.
    ProgramRun run(const std::string& arguments, const std::string& input = "true")
    {
        const std::string out = scratch.file("out.txt");
        const std::string err = scratch.file("err.txt");
        const std::string mode = standalone() ? " --standalone" : "";
        const std::string command =
                "(" + input + ") | " + benchmarkProgram + mode + " " + arguments + " >" + out + " 2>" + err;
        ProgramRun result;
        const int status = std::system(command.c_str());
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.output = fileText(out);
        result.errors = fileText(err);
        return result;
    }

    std::vector<std::string> csvLines(const std::string& path) const
    {
        std::ifstream file(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);)
            lines.push_back(line);
        return lines;
    }

    ScratchDirectory scratch;
};

TEST_P(BenchmarkKit, StreamsDepthUntilTheSampleLimitAndWritesItsFiles)
{
    const std::string csv = scratch.file("depth.csv");
    const std::string raw = scratch.file("depth.raw");
    const ProgramRun result =
            run("--depth -d --max-samples 90 --depth-export " + csv + " --depth-record-raw " + raw);
    ASSERT_EQ(result.status, 0) << result.output << result.errors;
    const std::string& out = result.output;
    EXPECT_NE(out.find("--- Device added ----------------------------------\n Model:"), std::string::npos)
            << out;
    EXPECT_NE(out.find("--- Node added ------------------------------------\n Node type: "
                       "Kestravion.DepthNode\n"),
              std::string::npos);
    EXPECT_NE(out.find("\n Depth node streaming enabled - current configuration:\n"), std::string::npos);
    EXPECT_NE(out.find("\n Color Node streaming disabled\n"), std::string::npos);
    EXPECT_NE(out.find("\n Audio Node streaming disabled\n"), std::string::npos);
    EXPECT_NE(out.find("Depth node frame rate: "), std::string::npos) << out;
    EXPECT_NE(out.find("# 90 (dropped last="), std::string::npos);
    EXPECT_EQ(out.find("# 91 "), std::string::npos);

    const std::vector<std::string> lines = csvLines(csv);
    ASSERT_EQ(lines.size(), 91u);
    EXPECT_EQ(lines[0], "Frame,Time of Capture,Time of Arrival,Time of Event,Dropped,Total Dropped");
    for (std::size_t row = 1; row < lines.size(); ++row)
        EXPECT_TRUE(lines[row].starts_with(std::to_string(row) + ",")) << lines[row];
    // 90 frames of the depth map alone (16 bits a pixel) at the configured resolution, showing the kit's
    // plane at 1 m.
    const auto [width, height] = streamedResolution(out);
    ASSERT_GT(width * height, 0) << out;
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    ASSERT_EQ(std::filesystem::file_size(raw), 90 * pixels * 2);
    std::vector<std::int16_t> lastFrame(pixels);
    std::ifstream rawFile(raw, std::ios::binary);
    rawFile.seekg(static_cast<std::streamoff>(89 * pixels * 2));
    rawFile.read(reinterpret_cast<char*>(lastFrame.data()), static_cast<std::streamsize>(pixels * 2));
    std::size_t atPlane = 0;
    for (const std::int16_t millimetres : lastFrame)
        atPlane += std::abs(millimetres - 1000) <= 20 ? 1 : 0;
    EXPECT_GT(atPlane, pixels * 9 / 10);
}

TEST_P(BenchmarkKit, EndsAtAKeyPress)
{
    // The key comes once the program has printed a rate (its output reaches the file at each rate line),
    // polled for a minute at most.
    const std::string waitForRate = "for i in $(seq 600); do grep -q 'Depth node frame rate: ' " +
                                    scratch.file("out.txt") + " && break; sleep 0.1; done";
    const ProgramRun result = run("--depth -d -q", waitForRate + "; printf x");
    EXPECT_EQ(result.status, 0) << result.output << result.errors;
    EXPECT_EQ(result.output.find("#  1 "), std::string::npos) << "quiet mode prints no frame lines";
    EXPECT_NE(result.output.find("Depth node frame rate: "), std::string::npos) << result.output;
}

TEST_P(BenchmarkKit, QuietModeWritesZeroDroppedCounts)
{
    const std::string csv = scratch.file("depth.csv");
    const ProgramRun result = run("-q --depth -d --max-samples 10 --depth-export " + csv);
    ASSERT_EQ(result.status, 0) << result.output << result.errors;
    const std::vector<std::string> lines = csvLines(csv);
    ASSERT_EQ(lines.size(), 11u);
    for (std::size_t row = 1; row < lines.size(); ++row)
        EXPECT_TRUE(lines[row].ends_with(",0,0")) << lines[row];
}

TEST_P(BenchmarkKit, AFailedWriteEndsTheRunWithOne)
{
    for (const char* option : {"--depth-record-raw", "--depth-export"}) {
        const ProgramRun result =
                run(std::string("--depth -d --max-samples 100000 ") + option + " /dev/full");
        EXPECT_EQ(result.status, 1) << option << result.output << result.errors;
        const std::string message = "Error writing to '/dev/full'\n";
        const std::size_t first = result.output.find(message);
        EXPECT_NE(first, std::string::npos) << option << result.output;
        EXPECT_EQ(result.output.find(message, first + 1), std::string::npos)
                << "told once: " << result.output;
    }
}

TEST_P(BenchmarkKit, ValidationTestWaitsForAKeyOnceAContextExists)
{
    const ProgramRun result = run("--validation-test", "printf '\\n'");
    EXPECT_EQ(result.status, 0) << result.output << result.errors;
    if (standalone())
        EXPECT_EQ(result.output, "No server found");
    else
        EXPECT_NE(result.output.find("/bin/KestravionServer\n"), std::string::npos) << result.output;
}

// Ended by a signal with its output on a pipe: every line printed before it has reached the pipe, none waits
// in a buffer that the end takes with it. Quiet, the run prints far less than a buffer in its first seconds.
TEST_P(BenchmarkKit, ALineReachesAPipeAsItIsPrinted)
{
    std::vector<std::string> arguments{"--depth", "-d", "-q"};
    if (standalone())
        arguments.emplace_back("--standalone");
    ChildProcess benchmark(benchmarkProgram,
                           {.arguments = arguments, .captureOutput = true, .feedInput = true});
    ASSERT_TRUE(benchmark.outputShows("Depth node frame rate: ")) << "no rate line within 20 s";
    ::kill(benchmark.pid(), SIGTERM);
    EXPECT_EQ(benchmark.waitForExit(), 128 + SIGTERM);
    const std::string out = benchmark.readOutputToEnd();
    EXPECT_NE(out.find("Quiet mode:           yes\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\n Depth node streaming enabled - current configuration:\n"), std::string::npos)
            << out;
    EXPECT_TRUE(out.ends_with("\n")) << out;
}

INSTANTIATE_TEST_SUITE_P(, BenchmarkKit, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return info.param ? "Standalone" : "Client";
});

TEST(BenchmarkClient, LosingTheServerEndsTheRunWith255)
{
    ::setenv(streamFramesPerSecondVariable, framesPerSecond, 1);
    const ScratchDirectory scratch;
    const std::string csv = scratch.file("depth.csv");
    ChildProcess benchmark(benchmarkProgram, {.arguments = {"--depth", "-d", "-q", "--depth-export", csv},
                                              .captureOutput = true,
                                              .captureErrors = true,
                                              .feedInput = true});
    ASSERT_TRUE(eventually([&] { return !serverProcesses().empty(); }));
    ASSERT_TRUE(eventually(
            [&] { return std::filesystem::exists(csv) && std::filesystem::file_size(csv) > 100; }));
    for (const pid_t server : serverProcesses())
        ::kill(server, SIGKILL);
    const std::optional<int> status = benchmark.waitForExit();
    EXPECT_EQ(status, 255);
    EXPECT_FALSE(benchmark.readOutputToEnd().empty());
}

} // namespace
