// The rig's pre-rendered frames: one ring file for each format and size of each video node.
#pragma once

#include "emulation/CameraDescription.h"

#include <string>

namespace Kestravion::Emulation {

// Frames in each ring: depth frames differ by their noise, and a stream mixes them pixel group by pixel group
// anew in every frame (emulation/FrameRingFile.h); colour frames repeat.
inline constexpr int depthRingFrames = 8;
inline constexpr int colorRingFrames = 2;

// Writes the rings of every video function and FPGA board of camera into folder (emulation/FrameRingFile.h).
// Throws std::runtime_error.
void renderFrameRings(const CameraDescription& camera, const std::string& folder);

} // namespace Kestravion::Emulation
