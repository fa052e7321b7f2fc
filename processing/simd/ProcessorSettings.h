// Calc::ProcessorSettings: what the depth processor is configured with, holding across frames until the next
// configuration.
#pragma once

#include "plugin-framework/configurations/DepthProcessorData.h"

#include <utility>

namespace Kestravion::Calc {

struct ProcessorSettings
{
    // Implicit, so that a stream's settings record configures a processor whose maps are not mirrored.
    ProcessorSettings(DepthProcessorData stream, bool mirrorOutput = false)
        : stream(std::move(stream))
        , mirrorOutput(mirrorOutput)
    {}

    // The stream's settings record: size, format, calibration, range and every filter's arguments.
    DepthProcessorData stream;
    // Whether the main pass ends by mirroring the rows of its maps (the cameras whose sensor is read from
    // right to left).
    bool mirrorOutput = false;
};

} // namespace Kestravion::Calc
