// The frames a KV290 time-of-flight controller and its QVGA-D sensor are programmed for: their layout, the
// sensor PLLs' modulation frequencies and their length in the sensor's ticks.
#pragma once

#include "camera-model/RegisterFile.h"

#include <cstdint>

namespace Kestravion::CameraModel {

// What the frames of a board's current programming are: the controller's bytes a pixel (register 1: 8 for
// the two frequencies' I/Q words, 4 for one frequency's words, laid out as the board's image sends them; 0
// never written) and frame size (width in register 5, height in 4; 0 never written), the modulation
// frequencies of the sensor's two PLLs, and whether the controller switches between its two timing sets
// (strobe 6, bit 0x0800 of register 7), marking each frame with the set it was measured with.
struct ProgrammedFrames
{
    uint32_t bytesPerPixel = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    float frequency1MHz = 0.0F;
    float frequency2MHz = 0.0F;
    bool switchesTimingSets = false;
};

// The sensor's ticks, 48 a microsecond.
inline constexpr uint32_t qvgadTicksPerMicrosecond = 48;

ProgrammedFrames programmedFrames(const RegisterFile& controller, const RegisterFile& sensor);

// How long a frame of the programming lasts, in the sensor's ticks: micro-frames x (quads x the quad's ticks
// + the micro-frame's dead time) + the frame's dead time, from the sensor's timing fields; while the
// controller switches timing sets, the quad's ticks and the two counts of set timingSet instead (0: the set
// at controller register 53, whose frames carry mode bit 0; 1: the set at 70). 0 for a timing that counts
// nothing.
uint64_t programmedFrameTicks(const RegisterFile& controller, const RegisterFile& sensor, int timingSet);

} // namespace Kestravion::CameraModel
