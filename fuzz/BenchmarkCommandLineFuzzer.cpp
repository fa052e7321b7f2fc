// Fuzz target: the benchmark's command-line parser over arbitrary argument vectors (bytes split at zero
// bytes, the first part the program path), with the help text and the summary of what it parsed.
#include "ArgumentVector.h"
#include "CommandLine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Kestravion::Fuzz::ArgumentVector arguments(data, size);
    Benchmark::CommandLine commandLine = Benchmark::parseCommandLine(arguments.count(), arguments.vector());
    const Benchmark::BenchmarkSettings& s = commandLine.settings;
    // Only the values the options accept get through.
    if (s.compressionType < -1 || s.compressionType > 1)
        std::abort();
    if (s.powerLineFrequency != 0 && s.powerLineFrequency != 50 && s.powerLineFrequency != 60)
        std::abort();
    if (!s.depthConfigName.empty() && s.depthConfigName[0] == '-')
        std::abort();
    if (arguments.count() == 1 && !commandLine.usage)
        std::abort();
    // The program prints the help text when the command line asks for it or is wrong, and the summary
    // otherwise. The help text is made of the program path alone: made again only for a new one.
    static std::string helpedPath;
    if (commandLine.usage && helpedPath != arguments[0]) {
        if (Benchmark::helpText(arguments[0]).find("Usage: ") != 0)
            std::abort();
        helpedPath = arguments[0];
    } else if (!commandLine.usage) {
        Benchmark::summaryText(commandLine.settings, {});
    }
    return 0;
}
