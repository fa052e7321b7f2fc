// The geometry of the depth test scene: distances and phases per pixel.
#include "camera-model/frames/DepthScene.h"

#include <cmath>

namespace Kestravion::Test {

float DepthScene::unambiguousRange(float frequency)
{
    // Half the speed of light in m/s, as the single-precision constant of the depth pipeline.
    return 149896224.0F / (frequency * 1000000.0F);
}

double DepthScene::pixelDistance(int column, int row) const
{
    if (focalLengthX <= 0.0 || focalLengthY <= 0.0)
        return distance + relief(column, row);
    const double x = (column - principalPointX) / focalLengthX;
    const double y = (row - principalPointY) / focalLengthY;
    return (distance + relief(column, row)) * std::sqrt(x * x + y * y + 1.0);
}

double DepthScene::relief(int column, int row) const
{
    double metres = slopePerColumn * (column - width / 2);
    if (column >= width / 3 && column < 2 * width / 3 && row >= height / 3 && row < 2 * height / 3)
        metres += stepHeight;
    if (noise > 0.0) {
        // A small integer hash: the same pixel and seed give the same value on every machine.
        uint32_t hash = static_cast<uint32_t>(column) * 0x9E3779B1U ^
                        static_cast<uint32_t>(row) * 0x85EBCA77U ^ noiseSeed * 0xC2B2AE3DU;
        hash ^= hash >> 15;
        hash *= 0x2C1B3C6DU;
        hash ^= hash >> 12;
        metres += noise * (static_cast<double>(hash & 0xFFFF) / 32767.5 - 1.0);
    }
    return metres;
}

int DepthScene::phase(int column, int row, float frequency) const
{
    const double range = unambiguousRange(frequency);
    const double turns = std::fmod(pixelDistance(column, row), range) / range;
    return static_cast<int>(std::lround(turns * 32768.0)) & 0x7FFF;
}

int DepthScene::measuredPhase(int column, int row, float frequency) const
{
    const int offset = frequency == frequency2 && frequency != frequency1 ? phaseOffset2 : phaseOffset1;
    return (phase(column, row, frequency) + offset) & 0x7FFF;
}

} // namespace Kestravion::Test
