// The console line that names a colour node's configuration in force.
#include "ColorConfigurationLine.h"

#include "CommandLine.h"
#include "FormatText.h"

#include <Kestravion/Library.h>

namespace Benchmark {

using namespace Kestravion;

int powerLineHertz(PowerLineFrequency code)
{
    switch (code) {
    case POWER_LINE_FREQUENCY_50HZ:
        return 50;
    case POWER_LINE_FREQUENCY_60HZ:
        return 60;
    default:
        return 0;
    }
}

std::string colorConfigurationLine(const ColorNodeValues::Configuration& configuration)
{
    // The frequency itself: the code (1 for 50 Hz, 2 for 60 Hz) read as hertz would mislead.
    return formatText("    %s [%s], %d fps, Power Line Frequency: %d Hz\n",
                      frameFormatName(configuration.frameFormat).c_str(),
                      CompressionType_toString(configuration.compression).c_str(), configuration.framerate,
                      powerLineHertz(configuration.powerLineFrequency));
}

} // namespace Benchmark
