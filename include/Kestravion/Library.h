// The library's free functions: its version, the active-laser mask and the frame formats' image sizes.
#pragma once

#include <Kestravion/EnumerationValues.h>
#include <Kestravion/Values.h>

#include <cstdint>

namespace Kestravion {

// Any thread may call these; none sends anything to the server.

// The version of this library, 1.9.0.5.
Version getLibraryVersion();

// Whether the laser's bit is set in a mask of active lasers (Depth::SampleData::getActiveLasers).
bool isLaserActive(Laser laser, std::uint32_t activeLasers);

// Writes the image size of a frame format (320 and 240 for FRAME_FORMAT_QVGA). A format without a size
// raises ArgumentException "unsupported frame format \"<name>\"" (parameter "frameFormat") and writes
// nothing.
void FrameFormat_toResolution(FrameFormat format, std::int32_t* width, std::int32_t* height);
// The frame format of an image size; a size no format has raises ArgumentException
// "resolution <width>x<height> is unsupported" (parameter "width, height").
FrameFormat FrameFormat_fromResolution(std::int32_t width, std::int32_t height);

} // namespace Kestravion
