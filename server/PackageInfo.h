// The server program's package information ("--package-info") and its version texts.
#pragma once

#include <ostream>

namespace Kestravion::PackageInfo {

// The version the server logs at start.
inline constexpr const char* serverVersionText = "1.9.0-5 linux32 gcc (Release)";

// The eight lines, each ended by a newline and a flush; the branch and commit are those of the build.
void print(std::ostream& out);

} // namespace Kestravion::PackageInfo
