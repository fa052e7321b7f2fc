// Fuzz target: the benchmark's command-line parser over arbitrary argument vectors (bytes split at zero
// bytes, the first part the program path), with the help text and the summary of what it parsed.
#include "CommandLine.h"
#include "FuzzBytes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> parts = Kestravion::Fuzz::textsOf(data, size);
    std::vector<const char*> argv;
    for (const std::string& part : parts)
        argv.push_back(part.c_str());
    Benchmark::CommandLine commandLine =
            Benchmark::parseCommandLine(static_cast<int>(argv.size()), argv.data());
    const Benchmark::BenchmarkSettings& s = commandLine.settings;
    // Only the values the options accept get through.
    if (s.compressionType < -1 || s.compressionType > 1)
        std::abort();
    if (s.powerLineFrequency != 0 && s.powerLineFrequency != 50 && s.powerLineFrequency != 60)
        std::abort();
    if (!s.depthConfigName.empty() && s.depthConfigName[0] == '-')
        std::abort();
    if (argv.size() == 1 && !commandLine.usage)
        std::abort();
    // The program prints the help text when the command line asks for it or is wrong, and the summary
    // otherwise. The help text is made of the program path alone: made again only for a new one.
    static std::string helpedPath;
    if (commandLine.usage && parts[0] != helpedPath) {
        if (Benchmark::helpText(argv[0]).find("Usage: ") != 0)
            std::abort();
        helpedPath = parts[0];
    } else if (!commandLine.usage) {
        Benchmark::summaryText(commandLine.settings, {});
    }
    return 0;
}
