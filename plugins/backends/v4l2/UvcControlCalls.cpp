// Reading the kernel release into the code that chooses the extension-unit calls.
#include "plugins/backends/v4l2/UvcControlCalls.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace Kestravion::Plugin {
namespace {

// Large enough for any real release, small enough that 100 times it fits an int.
constexpr int64_t numberLimit = 1000000;

int64_t numberAt(std::string_view release, std::size_t position)
{
    int64_t number = 0;
    for (std::size_t i = position; i < release.size() && release[i] >= '0' && release[i] <= '9'; ++i)
        number = std::min(number * 10 + (release[i] - '0'), numberLimit);
    return number;
}

} // namespace

int kernelReleaseCode(std::string_view release)
{
    return static_cast<int>(100 * numberAt(release, 0) + 10 * numberAt(release, 2) + numberAt(release, 4));
}

ExtensionUnitAccess extensionUnitAccessFor(int releaseCode)
{
    if (releaseCode <= 287)
        return ExtensionUnitAccess::None;
    if (releaseCode <= 298)
        return ExtensionUnitAccess::Legacy;
    return ExtensionUnitAccess::Query;
}

} // namespace Kestravion::Plugin
