// The scalar reference of the depth main pass's decoding: each raw format's per-pixel formulas written out
// pixel by pixel, giving confidence, interim or final phase, the mask planes and the vertices of the formats
// whose path ends in the decoding.
#pragma once

#include "plugin-framework/configurations/FourCC.h"

#include <cstdint>
#include <vector>

namespace Kestravion::Test {

// One frame and the processor state the decoding reads. Null tables mean: no cyclic-error correction
// (cyclicCentre), no laser-geometry correction (laserGeometry, 22 floats; the model decides whether the
// record is usable), no rays (rays: X, Y and Z planes of pixelCount floats each).
struct DecodeModelInput
{
    std::uint32_t fourCC = 0;
    bool interleaved = false;
    int pixelCount = 0;
    const std::uint16_t* firstWords = nullptr;
    const std::uint16_t* secondWords = nullptr;
    std::int32_t confidenceThreshold = 50;
    std::int16_t phaseOffset = 0;
    const std::int16_t* gradient = nullptr;
    const short* cyclicCentre = nullptr;
    const float* laserGeometry = nullptr;
    const float* rays = nullptr;
    float range = 5.0F;
    std::uint16_t maxRawDepthValue = 0;
    float outputScale = 1.0F;
    bool wantVertices = false;
};

// What the decoding writes. A map the format leaves alone is empty; masks is indexed by DecodeMask.
struct DecodeModelOutput
{
    bool continuesToFilterStage = false;
    std::vector<std::int16_t> confidence;
    std::vector<std::int16_t> phase;
    std::vector<std::int16_t> masks[4];
    std::vector<float> vertices; // X, Y, Z planes
};

enum DecodeMask
{
    LowConfidenceMask,
    SaturationMask,
    MarkerMask,
    InvalidWordMask,
};

DecodeModelOutput decodeModel(const DecodeModelInput& input);

// The arctangent of a sample pair in phase units before any correction, as the decoding forms it.
std::int16_t modelArctangent(int i, int q);

} // namespace Kestravion::Test
