// The installed benchmark program on the emulated default camera, as a new user runs it (tools/demo): in a
// tmux pane until a key press, to its sample limit, and until a signal, with its files, which readers
// nobody here wrote check (Python's csv and wave modules, soxi, sox), also after a write error; and the runs
// that fail: a configuration the node refuses, a frame that cannot be mapped. In client and standalone mode;
// a sandbox a case.
#include <Kestravion/Context.h>
#include <Kestravion/Enumerations.h>
#include <Kestravion/Library.h>

#include "server/support/ChildProcess.h"
#include "support/InstalledProgram.h"
#include "support/ScratchDirectory.h"
#include "tools/emulation/support/EmulatedCamera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/syscall.h>

namespace {

using namespace Kestravion::Test;

const std::string benchmarkProgram = "/opt/quillomatic/KestravionSDK/bin/benchmark";

// The frame format the run says its depth node streams ("    QQVGA - 30 fps - ..."), by the library's name.
std::string streamedDepthFormat(const std::string& output)
{
    std::smatch name;
    if (!std::regex_search(
                output, name,
                std::regex("Depth node streaming enabled - current configuration:\\n    (\\S+) - ")))
        return "";
    return name[1];
}

std::pair<int, int> resolutionOf(const std::string& formatName)
{
    for (int value = 1; value < 64; ++value) {
        const auto format = static_cast<Kestravion::FrameFormat>(value);
        if (Kestravion::FrameFormat_toString(format) == formatName) {
            std::int32_t width = 0;
            std::int32_t height = 0;
            Kestravion::FrameFormat_toResolution(format, &width, &height);
            return {width, height};
        }
    }
    return {0, 0};
}

// tests/Apps/benchmark/benchmark_files.py as the build tree holds it: reads a run's files back whole.
std::string filesCheck()
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() /
            "../tests/Apps/benchmark/benchmark_files.py")
            .string();
}

// Whether the process's main thread waits in a write to its standard output.
bool waitsWritingOutput(pid_t pid)
{
    return fileText("/proc/" + std::to_string(pid) + "/syscall")
            .starts_with(std::to_string(SYS_write) + " 0x1 ");
}

// The files a run can write, by the demo's names.
const std::vector<std::string> allFiles = {"depth.csv", "color.csv", "audio.csv", "depth.raw", "audio.wav"};

// The options that write the files named into the folder.
std::vector<std::string> fileOptions(const std::string& folder, const std::vector<std::string>& names)
{
    std::vector<std::string> arguments;
    for (const auto& [option, name] : {std::pair{"--depth-export", "depth.csv"},
                                       {"--color-export", "color.csv"},
                                       {"--audio-export", "audio.csv"},
                                       {"--depth-record-raw", "depth.raw"},
                                       {"--audio-record", "audio.wav"}}) {
        if (std::find(names.begin(), names.end(), name) == names.end())
            continue;
        arguments.emplace_back(option);
        arguments.emplace_back(folder + "/" + name);
    }
    return arguments;
}

class BenchmarkEmulated : public testing::TestWithParam<bool>
{
protected:
    std::string mode() const { return GetParam() ? " --standalone" : ""; }

    // The benchmark streaming every node with every map (-A), its files in the folder (the five, or those
    // named), the standard input a pipe that brings no key.
    std::unique_ptr<ChildProcess> startRecording(const std::string& folder, bool quiet,
                                                 const std::vector<std::string>& names = allFiles) const
    {
        std::filesystem::create_directories(folder);
        std::vector<std::string> arguments;
        if (GetParam())
            arguments.emplace_back("--standalone");
        if (quiet)
            arguments.emplace_back("-q");
        arguments.emplace_back("-A");
        for (std::string& argument : fileOptions(folder, names))
            arguments.push_back(std::move(argument));
        return std::make_unique<ChildProcess>(benchmarkProgram, ChildProcess::Options{.arguments = arguments,
                                                                                      .captureOutput = true,
                                                                                      .captureErrors = true,
                                                                                      .feedInput = true});
    }

    // A tmux server of the case's own, its socket in the scratch folder (named relative to it: the full
    // path would pass the length a socket address can hold).
    std::string tmux(const std::string& arguments) const
    {
        return "cd " + scratch.path() + " && TERM=xterm tmux -S tmux.socket -f /dev/null " + arguments;
    }

    std::string pane() const { return runProgram(tmux("capture-pane -p -J -S -5000"), 10).text; }

    ScratchDirectory scratch;
};

TEST_P(BenchmarkEmulated, RunsInATmuxPaneUntilAKeyIsPressed)
{
    if (!installed("tmux"))
        GTEST_SKIP() << "tmux is not installed (tools/setup.sh installs it)";
    const std::string status = scratch.file("status");
    const std::string command = "cd " + scratch.path() + " && " + benchmarkProgram + mode() +
                                " -q -A; echo \\$? > " + status + "; sleep 30";
    const ProgramOutput started = runProgram(tmux("new-session -d -x 160 -y 50 \"" + command + "\""));
    ASSERT_EQ(started.status, 0) << started.text;
    ASSERT_TRUE(eventually([&] { return pane().find("Depth node frame rate:") != std::string::npos; }))
            << pane();
    ASSERT_TRUE(eventually([&] { return pane().find("Color node frame rate:") != std::string::npos; }))
            << pane();
    ASSERT_TRUE(eventually([&] { return pane().find("Audio node frame rate:") != std::string::npos; }))
            << pane();
    const std::string screen = pane();
    EXPECT_NE(screen.find("--- Device added ----------------------------------\n Model:        KV150\n"),
              std::string::npos)
            << screen;
    EXPECT_NE(screen.find(" Node type: Kestravion.DepthNode\n VID:       6d1a\n PID:       0a11\n Revision:  "
                          "0709\n"),
              std::string::npos);
    EXPECT_NE(screen.find("\n Depth node streaming enabled - current configuration:\n"), std::string::npos);
    EXPECT_NE(screen.find(" Node type: Kestravion.ColorNode\n VID:       6d1a\n"), std::string::npos);
    EXPECT_NE(screen.find("\n Audio node streaming enabled - current configuration:\n"), std::string::npos);
    EXPECT_EQ(screen.find("Color frame: data="), std::string::npos) << "quiet mode prints no frame lines";

    ASSERT_EQ(runProgram(tmux("send-keys x")).status, 0);
    ASSERT_TRUE(eventually([&] { return !fileText(status).empty(); })) << pane();
    EXPECT_EQ(fileText(status), "0\n") << pane();
    runProgram(tmux("kill-server"));
}

TEST_P(BenchmarkEmulated, EndsAtTheSampleLimitWithFilesOtherReadersAccept)
{
    const std::string colorCsv = scratch.file("color.csv");
    const std::string audioCsv = scratch.file("audio.csv");
    const std::string wav = scratch.file("audio.wav");
    const ProgramOutput run = runProgram(
            benchmarkProgram + mode() + " --color --audio --max-samples 90 --color-export " + colorCsv +
                    " --audio-export " + audioCsv + " --audio-record " + wav + " </dev/null",
            120);
    ASSERT_EQ(run.status, 0) << run.text;
    EXPECT_NE(run.text.find("# 90 Color frame: data="), std::string::npos) << run.text;
    EXPECT_EQ(run.text.find("# 91 Color frame"), std::string::npos);
    // The emulated colour device runs at 60 Hz mains: its frequency, not the setting's code 2.
    EXPECT_NE(run.text.find(
                      "Color node streaming enabled - current configuration:\n    VGA [YUY2], 30 fps, Power "
                      "Line Frequency: 60 Hz\n"),
              std::string::npos)
            << run.text;

    // Each audio sample's size as the run printed it: the WAV holds exactly their bytes.
    long delivered = 0;
    const std::regex size(R"(Audio frame: data=\S+, samples=\d+ size=(\d+))");
    for (auto match = std::sregex_iterator(run.text.begin(), run.text.end(), size);
         match != std::sregex_iterator(); ++match)
        delivered += std::stol((*match)[1]);
    ASSERT_GT(delivered, 0);

    if (!installed("python3"))
        GTEST_SKIP() << "python3 is not installed";
    const std::string check = scratch.file("check.py");
    std::ofstream(check)
            << "import csv, sys, wave\n"
               "def rows(path, header):\n"
               "    with open(path, newline='') as f:\n"
               "        table = list(csv.reader(f))\n"
               "    assert table[0] == header, table[0]\n"
               "    for number, row in enumerate(table[1:], 1):\n"
               "        assert len(row) == len(header), row\n"
               "        assert int(row[0]) == number, row\n"
               "        capture, arrival, event = map(float, row[1:4])\n"
               "        assert event >= 0 and capture <= arrival <= event + 0.001, row\n"
               "    return len(table) - 1\n"
               "common = ['Frame', 'Time of Capture', 'Time of Arrival', 'Time of Event', 'Dropped',\n"
               "          'Total Dropped']\n"
               "assert rows(sys.argv[1], common + ['Compressed size', 'Compression ratio']) == 90\n"
               "audio = rows(sys.argv[2], common)\n"
               "assert audio > 0\n"
               "with wave.open(sys.argv[3]) as w:\n"
               "    assert (w.getframerate(), w.getnchannels(), w.getsampwidth()) == (48000, 2, 2)\n"
               "    assert w.getnframes() * 4 == int(sys.argv[4]), (w.getnframes(), sys.argv[4])\n"
               // The card's 1 kHz tone, by the sign changes of the left channel.
               "    frames = w.readframes(w.getnframes())\n"
               "left = [int.from_bytes(frames[i:i + 2], 'little', signed=True) for i in range(0, "
               "len(frames), 4)]\n"
               "crossings = sum((a < 0) != (b < 0) for a, b in zip(left, left[1:]))\n"
               "tone = crossings / 2 / (len(left) / 48000)\n"
               "assert abs(tone - 1000) < 20, tone\n";
    const ProgramOutput read = runProgram("python3 " + check + " " + colorCsv + " " + audioCsv + " " + wav +
                                          " " + std::to_string(delivered));
    EXPECT_EQ(read.status, 0) << read.text;

    if (!installed("soxi") || !installed("sox"))
        GTEST_SKIP() << "sox is not installed (tools/setup.sh installs it)";
    EXPECT_EQ(runProgram("soxi -r " + wav).text, "48000\n");
    EXPECT_EQ(runProgram("soxi -c " + wav).text, "2\n");
    EXPECT_EQ(runProgram("soxi -b " + wav).text, "16\n");
    // sox reads every sample that was delivered.
    const std::string statistics = runProgram("sox " + wav + " -n stat").text;
    std::smatch samples;
    ASSERT_TRUE(std::regex_search(statistics, samples, std::regex(R"(Samples read:\s+(\d+))"))) << statistics;
    EXPECT_EQ(std::stol(samples[1]) * 2, delivered) << statistics;
}

TEST_P(BenchmarkEmulated, RecordsTheDepthMapsAndTheCalibrationOfTheCamera)
{
    const std::string csv = scratch.file("depth.csv");
    const std::string raw = scratch.file("depth.raw");
    const std::string yaml = scratch.file("calibration.yaml");
    const ProgramOutput run =
            runProgram(benchmarkProgram + mode() + " --depth -d -D --max-samples 90 --depth-export " + csv +
                               " --depth-record-raw " + raw + " --depth-export-rom " + yaml + " </dev/null",
                       120);
    ASSERT_EQ(run.status, 0) << run.text;
    EXPECT_NE(run.text.find("\n \"" + yaml + "\" successfully written\n"), std::string::npos) << run.text;
    const std::string format = streamedDepthFormat(run.text);
    const auto [width, height] = resolutionOf(format);
    ASSERT_GT(width * height, 0) << run.text;
    // The centre value of the last frame as the console showed it.
    std::smatch last;
    ASSERT_TRUE(std::regex_search(run.text, last, std::regex(R"(# 90 \(dropped[^|]*\| depth=(-?\d+))")))
            << run.text;

    if (!installed("python3") || std::system("python3 -c 'import yaml' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 with PyYAML is not installed (tools/setup.sh installs it)";
    const std::string check = scratch.file("check.py");
    std::ofstream(check)
            << "import csv, os, statistics, struct, sys, yaml\n"
               "csv_path, raw_path, yaml_path, format_name = sys.argv[1:5]\n"
               "width, height, centre = map(int, sys.argv[5:8])\n"
               "with open(csv_path, newline='') as f:\n"
               "    table = list(csv.reader(f))\n"
               "assert table[0] == ['Frame', 'Time of Capture', 'Time of Arrival', 'Time of Event', "
               "'Dropped',\n"
               "                    'Total Dropped'], table[0]\n"
               "assert [int(row[0]) for row in table[1:]] == list(range(1, 91)), table\n"
               // Every frame: the 16-bit depth plane, then the floating-point one.
               "pixels = width * height\n"
               "frame = pixels * (2 + 4)\n"
               "assert os.path.getsize(raw_path) == 90 * frame, os.path.getsize(raw_path)\n"
               "with open(raw_path, 'rb') as f:\n"
               "    f.seek(89 * frame)\n"
               "    data = f.read(frame)\n"
               "depth = struct.unpack('<%dh' % pixels, data[:2 * pixels])\n"
               "metres = struct.unpack('<%df' % pixels, data[2 * pixels:])\n"
               "assert depth[width * (height // 2) + width // 2] == centre, (depth[width * (height // 2)], "
               "centre)\n"
               "valid = [(d, m) for d, m in zip(depth, metres) if 0 < d < 32001 and m > 0]\n"
               "assert len(valid) > pixels * 0.9, len(valid)\n"
               "assert all(abs(d - m * 1000) <= 1 for d, m in valid)\n"
               // The emulated plane 1.2 m away, in the patch above the box the scene puts in the middle
               // third (tests/e2e/emulated reads the same patch).
               "patch = [depth[r * width + c] for r in range(height // 4, height // 3)\n"
               "         for c in range(width // 2 - 4, width // 2 + 5)]\n"
               "assert abs(statistics.median(patch) - 1200) <= 2, statistics.median(patch)\n"
               "document = yaml.safe_load(open(yaml_path))\n"
               "entry = document[0]\n"
               "assert entry['Type'] == 'KV150', entry\n"
               "calibration = entry['System Calibration'][0]\n"
               "depth_entry = calibration['Depth Intrinsics'][0]\n"
               "colour_entry = calibration['Color Intrinsics'][0]\n"
               "assert depth_entry['FrameFormat'] == format_name, depth_entry\n"
               "assert colour_entry['FrameFormat'] == 'VGA', colour_entry\n"
               "for entry in (depth_entry, colour_entry):\n"
               "    values = entry['Intrinsics']\n"
               "    assert len(values) == 11 and all(isinstance(v, (int, float)) for v in values), values\n"
               "assert depth_entry['Intrinsics'][:2] == [width, height]\n"
               "assert len(calibration['Extrinsics']) == 12\n";
    const ProgramOutput read =
            runProgram("python3 " + check + " " + csv + " " + raw + " " + yaml + " " + format + " " +
                       std::to_string(width) + " " + std::to_string(height) + " " + last[1].str());
    EXPECT_EQ(read.status, 0) << read.text;
}

// A write that fails ends the run with status 1 and names its file, and leaves every file whole: each cut
// back to its last whole row, frame or block of samples, the WAV header giving the data the file holds. A
// file size limit of the benchmark's own, set once it streams (the frame buffers of the process that owns the
// camera are files too), plays a full disk at a byte chosen beyond the file that grows fastest; the program
// takes a write past it for a failed write, not for the end of the process.
TEST_P(BenchmarkEmulated, AWriteErrorLeavesEveryFileWhole)
{
    if (!installed("python3"))
        GTEST_SKIP() << "python3 is not installed";
    struct Case
    {
        std::string file;
        std::vector<std::string> names;
        // The room the file still has once the limit is set: past a frame and a half, two blocks and a half,
        // or two thousand bytes (about 40 rows).
        std::uintmax_t room;
        std::string message;
    };
    const std::string folder = scratch.file("full");
    const Case cases[] = {
            {"depth.raw", allFiles, 691'200 * 3 / 2, "Error writing to '" + folder + "/depth.raw'\n"},
            {"audio.wav",
             {"depth.csv", "color.csv", "audio.csv", "audio.wav"},
             9'600 * 5 / 2,
             "Error writing to wave file!\n"},
            {"depth.csv",
             {"depth.csv", "color.csv", "audio.csv"},
             2'000,
             "Error writing to '" + folder + "/depth.csv'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::filesystem::remove_all(folder);
        const std::unique_ptr<ChildProcess> run = startRecording(folder, true, c.names);
        for (const char* kind : {"Depth", "Color", "Audio"})
            ASSERT_TRUE(run->outputShows(std::string(kind) + " node frame rate:")) << kind;
        rlimit limit{};
        ASSERT_EQ(::prlimit(run->pid(), RLIMIT_FSIZE, nullptr, &limit), 0);
        const std::uintmax_t beyond = std::filesystem::file_size(folder + "/" + c.file) + c.room;
        limit.rlim_cur = beyond;
        ASSERT_EQ(::prlimit(run->pid(), RLIMIT_FSIZE, &limit, nullptr), 0);
        EXPECT_EQ(run->waitForExit(), 1);
        const std::string output = run->readOutputToEnd();
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
        EXPECT_LE(std::filesystem::file_size(folder + "/" + c.file), beyond);
        const ProgramOutput read = runProgram("python3 " + filesCheck() + " " + folder + " --cut-short");
        EXPECT_EQ(read.status, 0) << read.text;
    }
}

// A configuration the node refuses, or any other failure to set a node up as asked, ends the run at once with
// status 255, as a start that fails does: a script must not take it for done.
TEST_P(BenchmarkEmulated, AConfigurationThatFailsEndsWith255)
{
    struct Case
    {
        std::string arguments;
        std::string message;
    };
    const Case cases[] = {
            {"--depth --depth-config NoSuchConfiguration", "Incorrect configuration : NoSuchConfiguration\n"},
            {"--color --color-frameformat QQVGA", "Incorrect configuration :\n - Frame format: QQVGA\n"},
            {"--audio --audio-samplerate 8000", "Incorrect configuration :\n - Sample rate: 8000Hz\n"},
            {"--audio --audio-level 250", "Could not set input mixer level : "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ProgramOutput run = runProgram(benchmarkProgram + mode() + " " + c.arguments + " </dev/null");
        EXPECT_EQ(run.status, 255) << run.text;
        EXPECT_NE(run.text.find("---------------------------------------------------\n\n" + c.message),
                  std::string::npos)
                << run.text;
    }
}

// A sample whose frame cannot be mapped (std::bad_alloc from the API, which names the segment and the
// system's reason) ends the run with a line on the standard error and status 255, its files whole; in client
// mode, where the frames are the server's shared memory. The server is this process's context's, in the
// sandbox; the benchmark runs in a mount namespace of its own, whose empty /dev/shm holds none of the
// server's frame buffers.
TEST(BenchmarkEmulatedClient, AFrameThatCannotBeMappedEndsWith255)
{
    if (!installed("unshare") || !installed("python3"))
        GTEST_SKIP() << "unshare (util-linux) or python3 is not installed";
    const Kestravion::Context server = Kestravion::Context::create();
    const ScratchDirectory scratch;
    std::string files;
    for (const std::string& argument : fileOptions(scratch.path(), allFiles))
        files += " " + argument;
    const ProgramOutput run = runProgram("unshare --mount sh -c \"mount -t tmpfs shm /dev/shm && exec " +
                                         benchmarkProgram + " -q -A" + files + " </dev/null\"");
    EXPECT_EQ(run.status, 255) << run.text;
    EXPECT_TRUE(std::regex_search(run.text,
                                  std::regex("\nCouldn't map a frame of the (depth|color|audio) node : "
                                             "the shared-memory segment /KestravionSDK_[0-9]+_[0-9]+ of "
                                             "[0-9]+ bytes cannot be mapped: No such file or directory\n")))
            << run.text;
    const ProgramOutput read = runProgram("python3 " + filesCheck() + " " + scratch.path() + " --cut-short");
    EXPECT_EQ(read.status, 0) << read.text;
}

// A signal ends the run as a key does, whether it comes alone (a terminal's Ctrl-C or hang-up, kill) or
// with a copy at once (timeout signals its command and then its group): every file is completed, and the
// status is 128 plus the signal's number.
TEST_P(BenchmarkEmulated, EndsOnASignalWithWholeFiles)
{
    if (!installed("python3"))
        GTEST_SKIP() << "python3 is not installed";
    struct Case
    {
        int signal;
        int copies;
    };
    for (const Case& c : {Case{SIGINT, 1}, Case{SIGTERM, 2}, Case{SIGHUP, 1}}) {
        const std::string name = sigabbrev_np(c.signal);
        SCOPED_TRACE("SIG" + name + " x" + std::to_string(c.copies));
        const std::string folder = scratch.file(name);
        const std::unique_ptr<ChildProcess> run = startRecording(folder, true);
        // Once every node's rate has been printed, every file has had samples.
        for (const char* kind : {"Depth", "Color", "Audio"})
            ASSERT_TRUE(run->outputShows(std::string(kind) + " node frame rate:")) << kind;
        for (int copy = 0; copy < c.copies; ++copy)
            ::kill(run->pid(), c.signal);
        EXPECT_EQ(run->waitForExit(), 128 + c.signal);
        const ProgramOutput read = runProgram("python3 " + filesCheck() + " " + folder);
        EXPECT_EQ(read.status, 0) << read.text;
    }
}

// A run whose end cannot come (its output is not read, so its main thread waits in a write) still ends at a
// signal that comes after the first one's copies, at once and with the status of that signal.
TEST_P(BenchmarkEmulated, EndsAtOnceAtALaterSignal)
{
    const std::unique_ptr<ChildProcess> run = startRecording(scratch.file("stuck"), false);
    ASSERT_TRUE(eventually([&] { return waitsWritingOutput(run->pid()); }));
    ::kill(run->pid(), SIGTERM);
    int status = 0;
    ASSERT_TRUE(within(std::chrono::seconds(20), [&] {
        ::kill(run->pid(), SIGTERM);
        return ::waitpid(run->pid(), &status, WNOHANG) == run->pid();
    }));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(, BenchmarkEmulated, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return info.param ? "Standalone" : "Client";
});

} // namespace
