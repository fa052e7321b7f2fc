// Fuzz target: the viewer's option walk over arbitrary argument vectors (bytes split at zero bytes, the
// first part the program name) and environment ports; a trailing port option always asks for the usage box.
#include "FuzzBytes.h"
#include "app/ViewerOptions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    int environmentPort = 0;
    if (size >= sizeof environmentPort) {
        std::memcpy(&environmentPort, data, sizeof environmentPort);
        data += sizeof environmentPort;
        size -= sizeof environmentPort;
    }
    const std::vector<std::string> parts = Kestravion::Fuzz::textsOf(data, size);
    std::vector<const char*> argv;
    for (const std::string& part : parts)
        argv.push_back(part.c_str());
    const ViewerOptions options =
            parseViewerOptions(environmentPort, static_cast<int>(argv.size()), argv.data());
    if (!argv.empty() && (parts.back() == "-p" || parts.back() == "--port") && !options.showUsage) {
        // The last argument may be the value of an earlier port option; only then is it no option.
        if (argv.size() < 2 || (parts[parts.size() - 2] != "-p" && parts[parts.size() - 2] != "--port"))
            std::abort();
    }
    return 0;
}
