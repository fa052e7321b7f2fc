// The benchmark's help text as written down beside its tests, for the programs built in the build tree.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace Benchmark {

// The text of help.golden, with "benchmark" as the program's name; empty when the file is missing.
inline std::string goldenHelp()
{
    const std::filesystem::path golden = std::filesystem::read_symlink("/proc/self/exe").parent_path() /
                                         "../tests/Apps/benchmark/help.golden";
    std::ifstream file(golden);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace Benchmark
