// The geometry of the depth test scene: distances and phases per pixel.
#include "camera-model/frames/DepthScene.h"

#include <array>
#include <cmath>

namespace Kestravion::Test {

float DepthScene::unambiguousRange(float frequency)
{
    // Half the speed of light in m/s, as the single-precision constant of the depth pipeline.
    return 149896224.0F / (frequency * 1000000.0F);
}

namespace {

// The undistorted normalised point (x, y) of a pixel's ray: the lens distorts it to the pixel's normalised
// position.
void pixelRay(const DepthScene& scene, int column, int row, double& x, double& y)
{
    const double xd = (column - scene.principalPointX) / scene.focalLengthX;
    const double yd = (row - scene.principalPointY) / scene.focalLengthY;
    const auto [k1, k2, k3, p1, p2] = std::array{scene.k1, scene.k2, scene.k3, scene.p1, scene.p2};
    x = xd;
    y = yd;
    if (k1 == 0.0 && k2 == 0.0 && k3 == 0.0 && p1 == 0.0 && p2 == 0.0)
        return;
    // Newton steps on distortion(x, y) = (xd, yd) from the distorted point itself; a lens of a camera's
    // kind converges in a few.
    for (int step = 0; step < 50; ++step) {
        const double r2 = x * x + y * y;
        const double radial = 1.0 + k1 * r2 + k2 * r2 * r2 + k3 * r2 * r2 * r2;
        const double slope = k1 + 2.0 * k2 * r2 + 3.0 * k3 * r2 * r2;
        const double ex = x * radial + 2.0 * p1 * x * y + p2 * (r2 + 2.0 * x * x) - xd;
        const double ey = y * radial + p1 * (r2 + 2.0 * y * y) + 2.0 * p2 * x * y - yd;
        const double jxx = radial + 2.0 * x * x * slope + 2.0 * p1 * y + 6.0 * p2 * x;
        const double jxy = 2.0 * x * y * slope + 2.0 * p1 * x + 2.0 * p2 * y;
        const double jyy = radial + 2.0 * y * y * slope + 6.0 * p1 * y + 2.0 * p2 * x;
        const double determinant = jxx * jyy - jxy * jxy;
        const double dx = (jyy * ex - jxy * ey) / determinant;
        const double dy = (jxx * ey - jxy * ex) / determinant;
        x -= dx;
        y -= dy;
        if (std::fabs(dx) + std::fabs(dy) < 1e-15)
            break;
    }
}

} // namespace

double DepthScene::pixelDistance(int column, int row) const
{
    if (focalLengthX <= 0.0 || focalLengthY <= 0.0)
        return distance + relief(column, row);
    double x = 0.0;
    double y = 0.0;
    pixelRay(*this, column, row, x, y);
    return (distance + relief(column, row)) * std::sqrt(x * x + y * y + 1.0);
}

double DepthScene::echoDistance(int column, int row) const
{
    if (focalLengthX <= 0.0 || focalLengthY <= 0.0 || (lightX == 0.0 && lightY == 0.0 && lightZ == 0.0))
        return pixelDistance(column, row);
    double x = 0.0;
    double y = 0.0;
    pixelRay(*this, column, row, x, y);
    const double z = distance + relief(column, row);
    const double back = z * std::sqrt(x * x + y * y + 1.0);
    const double out = std::hypot(x * z - lightX, y * z - lightY, z - lightZ);
    return (out + back) / 2.0;
}

double DepthScene::relief(int column, int row) const
{
    double metres = slopePerColumn * (column - width / 2);
    if (column >= width / 3 && column < 2 * width / 3 && row >= height / 3 && row < 2 * height / 3)
        metres += stepHeight;
    if (column < edgeColumn)
        metres += edgeHeight;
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

int DepthScene::amplitudeAt(int column, int) const
{
    return column < edgeColumn ? edgeAmplitude : amplitude;
}

int DepthScene::phase(int column, int row, float frequency) const
{
    const double range = unambiguousRange(frequency);
    const double turns = std::fmod(echoDistance(column, row), range) / range;
    return static_cast<int>(std::lround(turns * 32768.0)) & 0x7FFF;
}

int DepthScene::measuredPhase(int column, int row, float frequency) const
{
    const int offset = frequency == frequency2 && frequency != frequency1 ? phaseOffset2 : phaseOffset1;
    return (phase(column, row, frequency) + offset) & 0x7FFF;
}

} // namespace Kestravion::Test
