// Calc::FramePass: the choices of one decoding call of the depth processor, which may differ from frame to
// frame and from call to call within a frame.
#pragma once

#include "plugin-framework/configurations/FourCC.h"

#include <cstdint>

namespace Kestravion::Calc {

// Processor::framePass() gives the configured stream's; a caller changes what its own steps change: binning,
// phase steps and dealiasing hand over words of another format, and dealiasing decodes each frequency with
// its own offset, without threshold, filters or mirroring, and the combined frame at the longer range.
struct FramePass
{
    FourCC format;                        // of the words handed in
    std::int32_t confidenceThreshold = 0; // compared as its low 16 bits, signed
    std::int16_t phaseOffset = 0;         // the frame's drift-compensated offset, or one of the caller's
    float range = 0.0F;                   // metres of one full turn of phase: vertices and Shampoo's scale
    bool filters = true;                  // run the filters that the settings enable
    bool mirror = false;                  // mirror the rows of the maps at the end of the main pass
};

} // namespace Kestravion::Calc
