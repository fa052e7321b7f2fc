// The table of per-pixel kernels behind the main pass's filter stage, output stage and mirroring, which each
// instruction-set level provides from one source (FilterKernelSource.h) compiled with its kernels.
#pragma once

#include <cstdint>

namespace Kestravion::Calc {

// What the output stage reads besides the phase map. The mask planes hold -1 or 0 per pixel; `markers` is
// the marker mask, or for confidence-and-phase frames the invalid-phase-word mask (`phaseWordCodes` set).
struct OutputCodes
{
    int pixelCount;
    bool phaseWordCodes;
    const std::int16_t* lowConfidence;
    const std::int16_t* saturated;
    const std::int16_t* markers;
    const float* rayPlanes; // three planes of pixelCount values; read only when vertices are written
    float range;
};

// Kernels of one level. The helpers take maps of any size and alignment and read and write nothing outside
// them, whatever the size; the output stage and the mirroring take pipeline maps (32-byte aligned, a pixel
// count that is a multiple of 16 and a width that is a multiple of 4).
struct FilterKernels
{
    void (*removeFlyingPixels)(const std::int16_t* source, std::int16_t* destination, int width, int height,
                               std::int32_t delta, std::int16_t invalidValue);
    void (*removeFlyingPixelBlocks)(const std::int16_t* source, std::int16_t* destination, int width,
                                    int height, std::int32_t delta, std::int16_t invalidValue,
                                    unsigned blockSize);
    void (*filterPixelDensity)(const std::int16_t* source, std::int16_t* destination, int width, int height,
                               std::uint32_t maxBadNeighbors, std::int16_t invalidFrom,
                               std::int16_t replacement);
    // Each value shifted left by shift bits (16-bit), or right arithmetically by -shift bits, the removed
    // code kept: the edge-preserving smoother's input and output. Pipeline maps, which may be one and the
    // same.
    void (*shiftValues)(const std::int16_t* source, std::int16_t* destination, int pixelCount, int shift,
                        std::int16_t removed);
    // Interim codes and masks to final codes in place; vertex planes by the vertex rule when not null.
    void (*applyOutputCodes)(const OutputCodes& codes, std::int16_t* phase, float* vertexPlanes);
    // Every row of both maps reversed; X planes reversed and negated, Y and Z reversed, when not null.
    void (*mirrorRows)(std::int16_t* confidence, std::int16_t* phase, float* vertexPlanes, int width,
                       int height);
};

namespace Sse2Kernels {
extern const FilterKernels filterKernels;
}
namespace Ssse3Kernels {
extern const FilterKernels filterKernels;
}
namespace Sse41Kernels {
extern const FilterKernels filterKernels;
}
namespace AvxKernels {
extern const FilterKernels filterKernels;
}

// The table of a level number 0 (SSE2) ... 4 (AVX); SSE4.2 runs the SSE4.1 kernels. Defined outside the level
// sources, so that no copy compiled with one level's instructions serves another.
const FilterKernels& filterKernelsOfLevel(int level);

} // namespace Kestravion::Calc
