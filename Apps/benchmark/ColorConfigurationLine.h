// The console line that names a colour node's configuration in force, with its power-line frequency in hertz.
#pragma once

#include <Kestravion/Values.h>

#include <string>

namespace Benchmark {

// The mains frequency a power-line frequency code stands for: 50 for POWER_LINE_FREQUENCY_50HZ, 60 for
// POWER_LINE_FREQUENCY_60HZ, 0 for disabled (and for a code the library does not name).
int powerLineHertz(Kestravion::PowerLineFrequency code);

// "    <format> [<compression>], <rate> fps, Power Line Frequency: <hertz> Hz" with its line end.
std::string colorConfigurationLine(const Kestravion::ColorNodeValues::Configuration& configuration);

} // namespace Benchmark
