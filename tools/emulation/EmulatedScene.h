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

} // namespace Kestravion::Emulation
