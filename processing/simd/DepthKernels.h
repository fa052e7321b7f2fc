// The table of per-pixel kernels that each instruction-set level provides, and the plain arguments they
// take. The kernels are one source (DepthKernelSource.h) compiled once per level.
#pragma once

#include <cstdint>

namespace Kestravion::Calc {

// What decodePhaseConfidenceFrame needs of the processor's calibration.
struct PhaseDecodeSettings
{
    int pixelCount;
    std::int16_t confidenceThreshold;
    std::int16_t phaseOffset;
    const std::int16_t* gradientTable; // one entry a pixel
};

// The raw formats that the main pass decodes, by how their words are read.
enum class RawFormat
{
    none,
    inPhaseQuadrature,       // "I8IQ" and "PIQ"
    statusInPhaseQuadrature, // "M8IQ"
    confidencePhase,         // "I8CP"
    confidenceDepth,         // "I8CD"
    tiConfidencePhase,       // "TI32"
    stereoCodes,             // "STLR"
};

// What the decoding stage of the main pass reads besides the raw words, formed once per frame. The mask
// planes are written for the formats that go on to the filter stage. cyclicTable is the table's centre,
// null when no cyclic-error correction applies; laserGeometry the 22 elements of a usable record, null when
// the correction is off; rayPlanes null while the rays are not known (no vertex is then written).
//
// The pixels begin ... end - 1 are decoded (multiples of 8). With finalCodes, the formats that go on to the
// filter stage get, instead of interim codes and the masks, the final codes and vertices that the output
// stage would write from them when no filter runs; with mirrorWidth not 0 (the width of the whole rows
// begin ... end - 1, a multiple of 8; never with the laser geometry) those are written mirrored.
struct RawFrameDecoding
{
    RawFormat format;
    bool interleaved; // both streams in blocks of 8 words from the first
    int pixelCount;
    std::int16_t confidenceThreshold;
    std::int16_t phaseOffset;
    const std::int16_t* gradientTable;
    const short* cyclicTable;
    const float* laserGeometry;
    const float* rayPlanes;
    float range;
    std::uint16_t maxRawDepthValue;
    float outputScale;
    std::int16_t* lowConfidenceMask;
    std::int16_t* saturationMask;
    std::int16_t* markerMask;
    std::int16_t* invalidWordMask;
    int begin;
    int end;
    bool finalCodes;
    int mirrorWidth;
};

// The colour camera's projection as computeUVMap uses it; a = 1/width, b = 1/height of the colour image.
struct ColorProjection
{
    float t1, t2, t3;
    float fx, fy, cx, cy;
    float k1, k2, k3, p1, p2;
    float a, b;
};

// One walk over the float vertex planes that writes every output map a frame asks for; a null map is not
// asked for. leftHanded changes the sign of Y in every map written and, after the walk, in the planes.
// vertices are interleaved from the millimetre values (flipped where asked), which need not be kept.
struct OutputWalk
{
    int pixelCount;
    bool leftHanded;
    float* planes;
    float* fpVertices;           // FPVertex records
    float* uv;                   // UV records, with colorRayPlanes and projection
    const float* colorRayPlanes; // null: no UV map
    ColorProjection projection;
    std::int16_t* millimetres; // int16 planes
    std::int16_t* vertices;    // Vertex records
};

// The phase smoothing pass's state: the acos weights and the two work buffers of at least
// pixelCount + 3 * width + 16 entries each.
struct PhaseSmoothing
{
    int width;
    int height;
    int pixelCount;
    std::int32_t scale; // 1 ... 32767
    const std::int16_t* acosTable;
    std::int16_t* weights;
    std::int32_t* products;
};

// Kernels of one level. Every map holds pixelCount values (a multiple of 16) and starts on a 32-byte
// boundary. Records are written as their plain fields: Vertex as three int16, FPVertex as three floats, UV as
// two floats.
struct DepthKernels
{
    void (*extractUpperNibbles)(const std::uint16_t* raw, std::uint16_t* out, int pixelCount, bool twoBlocks);
    void (*extractMetadataBits)(const std::int16_t* raw, std::uint8_t* out, int wordOffset, unsigned count);
    void (*decodePhaseConfidenceFrame)(const PhaseDecodeSettings& settings, const std::uint16_t* raw,
                                       std::int16_t* confidence, std::int16_t* phase);
    void (*deinterleaveBlocks)(const std::int16_t* source, std::int16_t* destination, int pixelCount);
    void (*computeIQ)(const std::int16_t* accumulators, std::int16_t* iq, int pixelCount);
    void (*computeFPVertexPlanes)(const std::int16_t* phase, float* planes, const float* rayPlanes,
                                  int pixelCount, float range);
    void (*computeDepthMap)(const std::int16_t* phase, std::int16_t* depth, const float* rayZ, int pixelCount,
                            float range);
    void (*convertVerticesToMillimetres)(const float* planes, std::int16_t* out, int pixelCount);
    void (*interleaveVertices)(const std::int16_t* planes, std::int16_t* out, int pixelCount);
    void (*interleaveFPVertices)(const float* planes, float* out, int pixelCount);
    void (*computeUVMap)(const float* zPlane, const float* colorRayPlanes, float* out, int pixelCount,
                         const ColorProjection& projection);
    void (*smoothPhaseMap)(const PhaseSmoothing& smoothing, std::int16_t* phase);
    // The maps of the pixels begin ... end - 1 (multiples of 8), the planes pixelCount values apart.
    void (*writeOutputMaps)(const OutputWalk& walk, int begin, int end);
    // The decoding stage of the main pass: confidence, phase (interim codes for the formats that go on to
    // the filter stage, final codes for the others), the mask planes, and vertices for the formats whose
    // path ends here when vertexPlanes is given.
    void (*decodeRawFrame)(const RawFrameDecoding& decoding, const std::uint16_t* firstWords,
                           const std::uint16_t* secondWords, std::int16_t* confidence, std::int16_t* phase,
                           float* vertexPlanes);
};

// One namespace a level, so that nothing compiled with one level's instructions can stand in for another's.
namespace Sse2Kernels {
extern const DepthKernels kernels;
}
namespace Ssse3Kernels {
extern const DepthKernels kernels;
}
namespace Sse41Kernels {
extern const DepthKernels kernels;
}
namespace AvxKernels {
extern const DepthKernels kernels;
}

} // namespace Kestravion::Calc
