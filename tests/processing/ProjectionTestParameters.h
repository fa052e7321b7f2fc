// Camera parameter records for the projection tests (a pinhole pair and a distorted, rotated pair) and the
// helpers' invalid results.
#pragma once

#include <Kestravion/Values.h>

#include <cfloat>

namespace Kestravion::Test {

inline const Point2D s_invalidPoint(-FLT_MAX, -FLT_MAX);
inline const UV s_invalidUV(-FLT_MAX, -FLT_MAX);

inline IntrinsicParameters pinhole(int width, int height, float f, float cx, float cy)
{
    return IntrinsicParameters(width, height, f, f, cx, cy, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

inline ExtrinsicParameters identityExtrinsics()
{
    return ExtrinsicParameters(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
}

// A QVGA depth camera and a VGA colour camera, every distortion coefficient non-zero, the colour camera a
// few centimetres aside and turned by a few degrees (rotation about (0.3, -0.5, 0.8) by 0.06 rad).
inline StereoCameraParameters distortedPair()
{
    const IntrinsicParameters depth(320, 240, 221.5f, 219.75f, 161.25f, 118.5f, -0.12f, 0.045f, -0.008f,
                                    0.0012f, -0.0021f);
    const IntrinsicParameters color(640, 480, 540.0f, 538.0f, 318.0f, 242.5f, 0.08f, -0.15f, 0.05f, -0.0009f,
                                    0.0014f);
    const ExtrinsicParameters extrinsics(0.99836580f, -0.04873366f, -0.02984571f, 0.04818281f, 0.99865959f,
                                         -0.01890631f, 0.03072708f, 0.01743736f, 0.99937570f, 0.025f, -0.003f,
                                         0.0015f);
    return StereoCameraParameters(depth, color, extrinsics);
}

} // namespace Kestravion::Test
