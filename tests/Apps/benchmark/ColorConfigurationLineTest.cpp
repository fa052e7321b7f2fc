// The colour node's configuration line: the power-line frequency in hertz, never the code that stands for it.
#include "ColorConfigurationLine.h"

#include <Kestravion/Enumerations.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Benchmark;
using namespace Kestravion;

// Formats three colour configurations and compares each result with the complete line, including
// the four leading blanks and the line break at the end.
TEST(ColorConfigurationLine, NamesTheMainsFrequencyInHertz)
{
    struct Case
    {
        ColorNodeValues::Configuration configuration;
        const char* line;
    };
    // Between them the rows use each of the three frequency settings. The disabled one still
    // prints a number, 0 Hz, and the format name keeps its underscore, WXGA_H, unlike the WXGA-H
    // that the command line takes.
    const Case cases[] = {
            {{FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_YUY2},
             "    VGA [YUY2], 30 fps, Power Line Frequency: 60 Hz\n"},
            {{FRAME_FORMAT_WXGA_H, 25, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_MJPEG},
             "    WXGA_H [MJPEG], 25 fps, Power Line Frequency: 50 Hz\n"},
            {{FRAME_FORMAT_QVGA, 15, POWER_LINE_FREQUENCY_DISABLED, COMPRESSION_TYPE_YUY2},
             "    QVGA [YUY2], 15 fps, Power Line Frequency: 0 Hz\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(colorConfigurationLine(c.configuration), c.line);
}

} // namespace
