// Fuzz target: the palette XML loader over arbitrary files; a loaded palette keeps its full table and a
// range the file allows.
//
// Slower by design: every palette the loader takes fills its whole colour table.
#include "render/DepthPalette.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// One in-memory file, rewritten for every input and read by its /proc path as any file would be.
int fuzzFile()
{
    static const int descriptor = memfd_create("palette-fuzz", 0);
    return descriptor;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int descriptor = fuzzFile();
    if (descriptor < 0 || ftruncate(descriptor, 0) != 0)
        std::abort();
    if (size > 0 && pwrite(descriptor, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();
    const std::string path = "/proc/self/fd/" + std::to_string(descriptor);
    const auto palette = loadXmlPalette(path.c_str());
    if (palette && (palette->getRange() < 2 || palette->getRange() > DepthPalette::TableSize))
        std::abort();
    return 0;
}
