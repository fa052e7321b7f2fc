// Fuzz target: the palette XML loader over arbitrary files; a loaded palette keeps its full table and a
// range the file allows.
//
// Slower by design: every palette the loader takes fills its whole colour table.
#include "InputFile.h"
#include "render/DepthPalette.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto palette = loadXmlPalette(Kestravion::Fuzz::inputFile(data, size).c_str());
    if (palette && (palette->getRange() < 2 || palette->getRange() > DepthPalette::TableSize))
        std::abort();
    return 0;
}
