// Fuzz target: the property editors' reading of a range refusal (which in client mode comes from the
// server) over arbitrary texts; a failed read leaves the caller's values, a successful one sets all three.
#include "panels/PropertyRangeParsing.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string message(reinterpret_cast<const char*>(data), size);
    int minimum = 7;
    int maximum = 8;
    int step = 9;
    if (!parseIntRange(message, minimum, maximum, step) && (minimum != 7 || maximum != 8 || step != 9))
        std::abort();
    float floatMinimum = 7.0f;
    float floatMaximum = 8.0f;
    float floatStep = 9.0f;
    if (!parseFloatRange(message, floatMinimum, floatMaximum, floatStep) &&
        (floatMinimum != 7.0f || floatMaximum != 8.0f || floatStep != 9.0f))
        std::abort();
    return 0;
}
