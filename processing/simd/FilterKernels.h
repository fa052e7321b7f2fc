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

// The coefficients of one first-order recursion, (numNew x + numPrev previous) >> shift.
struct Ar1Coefficients
{
    std::int16_t numNew;
    std::int16_t numPrev;
    std::int16_t shift;
};

// The edge-preserving smoother's pass along the rows: what the filter library's vector column pass gives on
// the transposed map with that map as its value state, transposed back and scaled by 4 (the removed code
// kept), without either transpose. source and destination are pipeline maps (they may not overlap);
// forward and forwardDeltas are work space of 8 x width words each.
struct RowSmoothing
{
    const std::int16_t* source;
    std::int16_t* destination;
    int width;
    int height;
    std::int16_t threshold;
    Ar1Coefficients values;
    Ar1Coefficients deltas;
    std::int16_t removed;
    std::int16_t* forward;
    std::int16_t* forwardDeltas;
};

// The Shampoo smoother's input maps (32-byte aligned) from the phase map (pixelCount values, width a row,
// any alignment): data = phase x
// scale, weight = lambda, and sigmaX and sigmaY = sigma, or 0 where the pixel and its next neighbour in pixel
// order (sigmaX) or the pixel one row below (sigmaY) differ in validity (valid: at most 32000); the last two
// pixels keep sigma in sigmaX, the last width + 1 in sigmaY.
struct ShampooMaps
{
    const std::int16_t* phase;
    int pixelCount;
    int width;
    float scale;
    float lambda;
    float sigma;
    float* data;
    float* weight;
    float* sigmaX;
    float* sigmaY;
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
    // Returns false, writing nothing, unless width and height are multiples of 8.
    bool (*smoothRowsEdgePreserving)(const RowSmoothing& rows);
    void (*fillShampooMaps)(const ShampooMaps& maps);
    // phase = the low 16 bits of result x toPhase + 0.5 truncated toward zero (0 outside the 32-bit range);
    // result 32-byte aligned.
    void (*shampooResultToPhase)(const float* result, std::int16_t* phase, int pixelCount, float toPhase);
    // Interim codes and masks to final codes in place, for the pixels begin ... end - 1 (multiples of 8);
    // vertex planes by the vertex rule when not null.
    void (*applyOutputCodes)(const OutputCodes& codes, std::int16_t* phase, float* vertexPlanes, int begin,
                             int end);
    // applyOutputCodes and then mirrorRows over the whole rows begin ... end - 1 in one walk; width a
    // multiple of 8.
    void (*applyMirroredCodes)(const OutputCodes& codes, std::int16_t* confidence, std::int16_t* phase,
                               float* vertexPlanes, int width, int begin, int end);
    // Every row of both maps reversed; X planes reversed and negated, Y and Z reversed, when not null, the
    // planes planeStride values apart.
    void (*mirrorRows)(std::int16_t* confidence, std::int16_t* phase, float* vertexPlanes, int width,
                       int height, int planeStride);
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
