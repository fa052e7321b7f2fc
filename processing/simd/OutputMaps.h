// Calc::OutputMaps: the output maps that one frame asks for, written from its float vertex planes together.
#pragma once

#include <Kestravion/Values.h>

#include <cstdint>

namespace Kestravion::Calc {

// A null map is not asked for. vertices are interleaved from the millimetre planes and are written only
// with them. leftHanded changes the sign of Y in every map written and, last, in the planes themselves;
// the UV map reads only Z and is the same in both coordinate systems.
struct OutputMaps
{
    float* planes = nullptr;
    FPVertex* fpVertices = nullptr;
    UV* uv = nullptr;
    const StereoCameraParameters* camera = nullptr; // the UV map's colour camera
    std::int16_t* millimetres = nullptr;
    Vertex* vertices = nullptr;
    bool leftHanded = false;
};

} // namespace Kestravion::Calc
