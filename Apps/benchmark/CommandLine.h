// The benchmark's command line: options to settings, the help text and the summary of a run's settings.
#pragma once

#include "BenchmarkSettings.h"

#include <optional>
#include <string>

namespace Benchmark {

// The outcome of parsing: the settings, the flags of the entry point and the paths of the output files.
// Parsing opens nothing: the files are created once the whole command line is known to be good.
struct CommandLine
{
    BenchmarkSettings settings;
    // The help text is printed (and nothing run) when set: "-h", no options at all, or a refused argument.
    bool usage = false;
    // An argument was refused (an unknown option, a missing or refused value): after the help the program
    // ends with a failure status, so that a script does not take the run for done.
    bool refused = false;
    bool validation = false;
    std::optional<std::string> depthCsvPath;
    std::optional<std::string> depthRawPath;
    std::optional<std::string> colorCsvPath;
    std::optional<std::string> colorRawPath;
    std::optional<std::string> audioCsvPath;
    std::optional<std::string> audioRecordPath;
    // What parsing prints, in order ("YES\n" for "--depth-saturation yes", the power-line error).
    std::string messages;
};

// Reads argv[1] to argv[argc - 1]; argv[0] is the program. Never throws: a bad option, a missing or
// malformed value sets refused. Any thread; touches nothing outside its result.
CommandLine parseCommandLine(int argc, const char* const* argv);

// Looks the name up in the benchmark's frame format names (case-sensitive, "WXGA-H" with a hyphen). On a
// match stores the format and its size and returns true; otherwise stores 0 in all three.
bool parseFrameFormat(const char* name, Kestravion::FrameFormat* format, int* width, int* height);
// The library's name of a frame format.
std::string frameFormatName(Kestravion::FrameFormat format);

// The help text, with the program's name taken from its path.
std::string helpText(const char* programPath);

// Which output files a run has open, for the summary.
struct OpenOutputs
{
    bool depthCsv = false;
    bool depthRaw = false;
    bool colorCsv = false;
    bool audioCsv = false;
    bool audioRecording = false;
};

// The summary of the settings printed before a run. With audio enabled it writes the audio defaults
// into the settings as it names them.
std::string summaryText(BenchmarkSettings& settings, const OpenOutputs& outputs);

} // namespace Benchmark
