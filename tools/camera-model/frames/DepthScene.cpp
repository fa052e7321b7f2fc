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
        return distance;
    const double x = (column - principalPointX) / focalLengthX;
    const double y = (row - principalPointY) / focalLengthY;
    return distance * std::sqrt(x * x + y * y + 1.0);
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
