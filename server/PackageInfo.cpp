// The server program's package information.
#include "server/PackageInfo.h"

#include "server/BuildInfo.h"

#include <iomanip>
#include <string>
#include <utility>

namespace Kestravion::PackageInfo {

namespace {

// The longest label, "Package sub-type:", has 17 characters, which leaves two blanks before its
// value; a label of 19 would touch it.
constexpr int labelWidth = 19;
// The literals join into one string, so the blank that ends a part keeps two flags apart.
constexpr const char* packageFlags = "-DENABLE_MULTI_CLIENT=1 -DENABLE_REMOTE_CLIENT_SERVER=0 "
                                     "-DENABLE_NORVALE_CAMERA=0 -DZQFILTER=ON -DSOFTWARE_BINNING=ON "
                                     "-DWITH_CONDA_ENV_CREATION=ON";

} // namespace

void print(std::ostream& out)
{
    const std::pair<const char*, std::string> lines[] = {
            {"Version:", "1.9.0.5"},          {"Package type:", "Release"},
            {"Package sub-type:", "Release"}, {"Branch:", BuildInfo::branch},
            {"Revision:", BuildInfo::branch}, {"Commit ID:", BuildInfo::commitID},
            {"Package flags:", packageFlags},
    };
    out << "Package information:" << std::endl;
    // setw holds for the next output only, so the value is not padded; left stays set on the
    // caller's stream.
    for (const auto& [label, value] : lines)
        out << std::left << std::setw(labelWidth) << label << value << std::endl;
}

} // namespace Kestravion::PackageInfo
