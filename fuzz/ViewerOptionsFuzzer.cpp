// Fuzz target: the viewer's option walk over arbitrary argument vectors (bytes split at zero bytes, the
// first part the program name) and environment ports; a trailing port option always asks for the usage box.
#include "ArgumentVector.h"
#include "app/ViewerOptions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    int environmentPort = 0;
    if (size >= sizeof environmentPort) {
        std::memcpy(&environmentPort, data, sizeof environmentPort);
        data += sizeof environmentPort;
        size -= sizeof environmentPort;
    }
    const Kestravion::Fuzz::ArgumentVector arguments(data, size);
    const int count = arguments.count();
    const ViewerOptions options = parseViewerOptions(environmentPort, count, arguments.vector());
    const auto isPortOption = [](std::string_view text) { return text == "-p" || text == "--port"; };
    if (isPortOption(arguments[count - 1]) && !options.showUsage) {
        // The last argument may be the value of an earlier port option; only then is it no option.
        if (count < 2 || !isPortOption(arguments[count - 2]))
            std::abort();
    }
    return 0;
}
