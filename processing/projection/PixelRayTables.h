// The per-pixel ray tables of the depth camera: each pixel's undistorted viewing ray, and that ray rotated
// into the colour camera's axes.
#pragma once

#include <Kestravion/Values.h>

namespace Kestravion::Calc {

// Fills six float planes of width x height values each (row-major): the unit ray of each pixel scaled by
// 1/32768 (X, Y, Z), then the extrinsic rotation applied to the pixel's undistorted point (x, y, 1). Reads
// the depth intrinsics and the rotation only. Writes nothing when width or height is not positive.
// Each pixel's lens inversion stops after at most 100 iterations, whatever the parameters: zero or NaN
// focal lengths give non-finite rays, not a longer search.
void compute_undistorted_ray_tables(float* rayX, float* rayY, float* rayZ, float* rotatedX, float* rotatedY,
                                    float* rotatedZ, int width, int height,
                                    const StereoCameraParameters& parameters);

} // namespace Kestravion::Calc
