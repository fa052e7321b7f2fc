// printf-style formatting into a std::string, for the benchmark's console texts.
#pragma once

#include <string>

namespace Benchmark {

// The text printf would print for the format and arguments.
std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace Benchmark
