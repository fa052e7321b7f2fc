// Whether a program is on the PATH, for tests that check output with an independent reader.
#pragma once

#include <cstdlib>
#include <string>

namespace Kestravion::Test {

inline bool installed(const char* program)
{
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

} // namespace Kestravion::Test
