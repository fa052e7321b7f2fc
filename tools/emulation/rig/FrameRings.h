// The rig's pre-rendered frames: one ring file for each colour format and size of each video node.
#pragma once

#include "emulation/CameraDescription.h"

#include <string>

namespace Kestravion::Emulation {

// Writes the rings of every colour function of camera into folder (emulation/FrameRingFile.h). Depth frames
// are not among them, a depth node's nor an FPGA board's: the process that owns the camera renders them as
// the camera measures its scene (emulation/MeasuredDepthRings.h). Throws std::runtime_error.
void renderFrameRings(const CameraDescription& camera, const std::string& folder);

} // namespace Kestravion::Emulation
