// The emulated camera's log: what the camera saw the host do (streams started and stopped, controller
// registers written), one line an event, for tests that see the camera only through the public API.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

namespace Kestravion::CameraModel {

// Names the file the log is appended to; no log without it. Every process of the camera appends to the one
// file (the standalone program or the server, and the rig's children), so a line is written in one call.
inline constexpr const char* cameraLogVariable = "KESTRAVION_EMULATION_CAMERA_LOG";

inline void appendCameraLog(const std::string& line)
{
    static const char* const path = std::getenv(cameraLogVariable);
    if (!path)
        return;
    std::ofstream(path, std::ios::app) << line + '\n';
}

} // namespace Kestravion::CameraModel
