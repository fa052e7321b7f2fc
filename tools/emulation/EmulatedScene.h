// The one scene every emulated camera looks at.
#pragma once

#include "camera-model/frames/DepthScene.h"

#include <cstdint>

namespace Kestravion::Emulation {

// A plane 1.2 m away.
inline Test::DepthScene barePlane()
{
    Test::DepthScene scene;
    scene.distance = 1.2;
    scene.amplitude = 1200;
    return scene;
}

// A wall 2.0 m away, its echo 1,500, with a board 1.0 m away before it over the columns left of
// brightEdgeColumn, whose echo is 6,000: stronger than 4,096, and the edge on an odd column, inside the
// blocks that binning sums (2 x 2 and 4 x 4 from the first column), so that they mix both echoes. The wall
// lies beyond half the range of a 48 MHz modulation, so that its phase words have their top bit set.
inline constexpr int brightEdgeColumn = 161;

inline Test::DepthScene brightEdge()
{
    Test::DepthScene scene = barePlane();
    scene.distance = 2.0;
    scene.amplitude = 1500;
    scene.edgeColumn = brightEdgeColumn;
    scene.edgeHeight = -1.0;
    scene.edgeAmplitude = 6000;
    return scene;
}

// The plane slanted by 2 mm a column, with a box standing 0.3 m out of it over the middle third of the
// columns and rows of an image of width x height, and ±4 mm of noise.
inline Test::DepthScene emulatedScene(uint32_t width, uint32_t height)
{
    Test::DepthScene scene = barePlane();
    scene.slopePerColumn = 0.002;
    scene.stepHeight = -0.3;
    scene.width = static_cast<int>(width);
    scene.height = static_cast<int>(height);
    scene.noise = 0.004;
    return scene;
}

// The scene seen through a camera's lens: its focal lengths and principal point in pixels, its radial
// distortion (k1, k2, k3) and, where the lens has it, its tangential distortion (p1, p2).
template <typename Lens>
void seeThrough(const Lens& lens, Test::DepthScene& scene)
{
    scene.focalLengthX = lens.focalLengthX;
    scene.focalLengthY = lens.focalLengthY;
    scene.principalPointX = lens.principalPointX;
    scene.principalPointY = lens.principalPointY;
    scene.k1 = lens.k1;
    scene.k2 = lens.k2;
    scene.k3 = lens.k3;
    if constexpr (requires { lens.p1 + lens.p2; }) {
        scene.p1 = lens.p1;
        scene.p2 = lens.p2;
    }
}

} // namespace Kestravion::Emulation
