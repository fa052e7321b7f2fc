// The FX2 boards' frame arithmetic: transfer sizes, frame time-outs and region expansion.
#include "plugins/backends/fx2/Fx2FrameLayout.h"

#include <cstring>

namespace Kestravion::Plugin {
namespace {

// 16-bit values in one half of a group, and in a whole group.
constexpr int64_t halfGroupUnits = 8;
constexpr int64_t groupUnits = 16;
constexpr int64_t groupBytes = 32;
// Bounds that keep every product below in 64 bits: frame sides of 16 bits, a FourCC field of 8.
constexpr int32_t largestFrameSide = 65535;
constexpr int32_t largestThirdField = 255;

int64_t rowUnits(const Fx2FrameGeometry& geometry)
{
    return static_cast<int64_t>(geometry.frameWidth) * (static_cast<uint32_t>(geometry.fourCCThirdField) / 2);
}

// The first 16-bit value of region row r in the destination.
int64_t rowStartUnit(const RegionOfInterestInternal& region, int64_t rowLength, int64_t r)
{
    return (region.y + r) * rowLength + (region.x / 8) * groupUnits + region.x % 8;
}

} // namespace

int fx2FrameTimeoutMs(int framesPerSecond)
{
    if (framesPerSecond <= 0)
        return defaultFx2FrameTimeoutMs;
    return (1000 / framesPerSecond) * 3 / 2;
}

int fx2BytesPerPixel(const FourCC& fourCC)
{
    return fourCC.code == Core::FOURCC_I8IQ ? 4 : fourCC.bytesPerPixel;
}

int fx2OutputMultiplier(int32_t outputFormat, bool outputFlag)
{
    if (outputFormat == 1)
        return 1;
    return outputFlag ? 3 : 2;
}

int64_t fx2TransferBytes(int32_t width, int32_t height, const FourCC& fourCC, int32_t outputFormat,
                         bool outputFlag)
{
    const int64_t bytesPerPixel = fx2BytesPerPixel(fourCC);
    if (width <= 0 || height <= 0 || bytesPerPixel <= 0)
        return 0;
    const int64_t pixels = static_cast<int64_t>(width) * height;
    // Past the maximum the exact size no longer matters, and the products below could wrap.
    if (pixels > maxFx2TransferBytes)
        return maxFx2TransferBytes + 1;
    return pixels * bytesPerPixel * fx2OutputMultiplier(outputFormat, outputFlag);
}

const char* fx2RegionRefusal(const RegionOfInterestInternal& region, const Fx2FrameGeometry& geometry,
                             std::size_t sourceBytes, std::size_t destinationBytes)
{
    if (region.x < 0 || region.y < 0 || region.width < 0 || region.height < 0 || geometry.frameWidth < 0 ||
        geometry.frameHeight < 0 || geometry.fourCCThirdField < 0 || geometry.frameWidth > largestFrameSide ||
        geometry.frameHeight > largestFrameSide || geometry.fourCCThirdField > largestThirdField ||
        static_cast<int64_t>(region.x) + region.width > geometry.frameWidth ||
        static_cast<int64_t>(region.y) + region.height > geometry.frameHeight)
        return "the region lies outside the frame";
    const int64_t rowLength = rowUnits(geometry);
    const int64_t frameBytes = rowLength * geometry.frameHeight * 2;
    if (static_cast<uint64_t>(frameBytes) > destinationBytes)
        return "the full frame is larger than the caller's buffer";
    const int64_t groups = region.width / 8;
    if (groups == 0 || region.height == 0)
        return nullptr;
    if (static_cast<uint64_t>(groups * groupBytes * region.height) > sourceBytes)
        return "the transfer is shorter than the region's groups";
    // Rows start further on as r grows, so the last group of the last row reaches furthest.
    const int64_t s = region.x % 8;
    const int64_t lastGroup =
            rowStartUnit(region, rowLength, region.height - 1) - s + (groups - 1) * groupUnits;
    const int64_t endUnit = lastGroup + (s > 0 ? groupUnits + halfGroupUnits + s : groupUnits);
    if (static_cast<uint64_t>(endUnit) * 2 > destinationBytes)
        return "the region's groups reach past the caller's buffer";
    return nullptr;
}

void fx2ExpandRegion(const uint8_t* source, uint8_t* destination, std::size_t destinationBytes,
                     const RegionOfInterestInternal& region, const Fx2FrameGeometry& geometry)
{
    if (destinationBytes == 0)
        return;
    std::memset(destination, 0, destinationBytes);
    const int64_t groups = region.width / 8;
    const int64_t rowLength = rowUnits(geometry);
    const std::size_t s = static_cast<std::size_t>(region.x % 8);
    const std::size_t headBytes = (halfGroupUnits - s) * 2;
    const std::size_t tailBytes = s * 2;
    for (int64_t r = 0; r < region.height; ++r) {
        uint8_t* first = destination + rowStartUnit(region, rowLength, r) * 2;
        for (int64_t g = 0; g < groups; ++g) {
            uint8_t* second = first + halfGroupUnits * 2;
            // The values that do not fit before the half's end start the next group's half.
            std::memcpy(first, source, headBytes);
            std::memcpy(second, source + halfGroupUnits * 2, headBytes);
            if (tailBytes > 0) {
                std::memcpy(first + headBytes + halfGroupUnits * 2, source + headBytes, tailBytes);
                std::memcpy(second + headBytes + halfGroupUnits * 2, source + halfGroupUnits * 2 + headBytes,
                            tailBytes);
            }
            source += groupBytes;
            first += groupBytes;
        }
    }
}

} // namespace Kestravion::Plugin
