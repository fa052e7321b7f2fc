// The FX2 boards' frame arithmetic: transfer sizes, frame time-outs and the expansion of a region of interest
// into a full frame.
#pragma once

#include "plugin-framework/configurations/FourCC.h"
#include "plugin-framework/nodes/DeviceControlValues.h"

#include <cstddef>
#include <cstdint>

namespace Kestravion::Plugin {

// The largest bulk IN transfer a stream is set up with: a VGA frame of 4 bytes a pixel three times over is
// 3.7 MB, so this leaves room for every board while keeping four slots far from exhausting memory.
inline constexpr int64_t maxFx2TransferBytes = 32 * 1024 * 1024;

// The wait for a frame before the first setFrameRate, and for a rate of 0 or below.
inline constexpr int defaultFx2FrameTimeoutMs = 100;

// (1000 / fps) x 3 / 2, integer division first: 60 ms at 25, 49 at 30, 24 at 60 frames a second. A rate of 0
// or below keeps the default instead of dividing by it.
int fx2FrameTimeoutMs(int framesPerSecond);

// 4 for I8IQ, else the FourCC's third field.
int fx2BytesPerPixel(const FourCC& fourCC);

// 1 for output format 1, else 3 when its flag is set, else 2.
int fx2OutputMultiplier(int32_t outputFormat, bool outputFlag);

// width x height x bytes per pixel x multiplier; 0 when a factor is 0 or below (two negative ones never make
// a size), and some value above maxFx2TransferBytes for any size beyond it, so that no product wraps.
int64_t fx2TransferBytes(int32_t width, int32_t height, const FourCC& fourCC, int32_t outputFormat,
                         bool outputFlag);

// Where a region's data goes in a full frame. A frame row holds groups of eight pixels, 32 bytes a group:
// the eight 16-bit values of the first half, then those of the second. The board sends the region alone,
// width / 8 whole groups a row, rows back to back.
struct Fx2FrameGeometry
{
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    // The FourCC's third field; a row is frameWidth x (third field / 2) 16-bit values.
    int32_t fourCCThirdField = 0;
};

// Null when the region can be expanded from source bytes into a destination of destinationBytes; otherwise
// why not: a region outside the frame, a full frame larger than the destination, a source shorter than the
// region's groups, or a placement that would write past the destination.
const char* fx2RegionRefusal(const RegionOfInterestInternal& region, const Fx2FrameGeometry& geometry,
                             std::size_t sourceBytes, std::size_t destinationBytes);

// Zeroes destinationBytes of destination and places the region's groups; the caller has had
// fx2RegionRefusal answer null for the same arguments. Regions narrower than 8 pixels place nothing.
void fx2ExpandRegion(const uint8_t* source, uint8_t* destination, std::size_t destinationBytes,
                     const RegionOfInterestInternal& region, const Fx2FrameGeometry& geometry);

} // namespace Kestravion::Plugin
