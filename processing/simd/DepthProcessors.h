// The five depth processor classes, one per instruction-set level: the same passes over the kernels that
// their level's source was compiled to.
#pragma once

#include "processing/simd/DepthKernels.h"
#include "processing/simd/LaserGeometry.h"
#include "processing/simd/Processor.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Kestravion::Calc {

// What tells the levels apart: the kernels and the level number that "KESTRAVION_SIMD_MAX_LEVEL" compares
// with. SSE4_2Processor runs the SSE4.1 kernels: the level has no instruction that the passes need.
template <int Level, const DepthKernels& Kernels>
struct InstructionSetLevel
{
    static constexpr int level = Level;
    static const DepthKernels& kernels() { return Kernels; }
};

using Sse2Level = InstructionSetLevel<0, Sse2Kernels::kernels>;
using Ssse3Level = InstructionSetLevel<1, Ssse3Kernels::kernels>;
using Sse41Level = InstructionSetLevel<2, Sse41Kernels::kernels>;
using Sse42Level = InstructionSetLevel<3, Sse41Kernels::kernels>;
using AvxLevel = InstructionSetLevel<4, AvxKernels::kernels>;

// One class per level; each derives from Processor alone. Threads as Processor says.
template <typename Level>
class DepthProcessor final : public Processor
{
public:
    static constexpr int level = Level::level;

    explicit DepthProcessor(std::uint64_t flags);
    ~DepthProcessor() override;

    void processRawFrame(const FramePass& pass, const std::uint16_t* raw, const std::uint16_t* secondRaw,
                         std::int16_t* confidence, std::int16_t* phase, float* vertexPlanes) override
            KESTRAVION_REQUIRES(_lock);
    void processRawFrame(const FramePass& pass, const std::uint16_t* raw, const std::uint16_t* secondRaw,
                         std::int16_t* confidence, std::int16_t* phase, const OutputMaps& outputs) override
            KESTRAVION_REQUIRES(_lock);
    void extractUpperNibbles(const FramePass& pass, const std::uint16_t* raw, const void* ignored,
                             std::uint16_t* out) override KESTRAVION_REQUIRES(_lock);
    void convertVerticesToMillimetres(const float* planes, std::int16_t* out) override
            KESTRAVION_REQUIRES(_lock);
    void interleaveVertices(const std::int16_t* planes, Vertex* out) override KESTRAVION_REQUIRES(_lock);
    void interleaveFPVertices(const float* planes, FPVertex* out) override KESTRAVION_REQUIRES(_lock);
    void computeUVMap(const float* planes, UV* out, const StereoCameraParameters* parameters) override
            KESTRAVION_REQUIRES(_lock);
    void smoothPhaseMap(std::int16_t* phase) override KESTRAVION_REQUIRES(_lock);
    // One walk over the planes (see Processor).
    void writeOutputMaps(const OutputMaps& maps) override KESTRAVION_REQUIRES(_lock);
    void extractMetadataBits(const std::int16_t* raw, std::uint8_t* out, int wordOffset,
                             unsigned count) override KESTRAVION_REQUIRES(_lock);
    void decodePhaseConfidenceFrame(const FramePass& pass, const std::uint16_t* raw, std::int16_t* confidence,
                                    std::int16_t* phase) override KESTRAVION_REQUIRES(_lock);
    void computeFPVertexPlanes(const std::int16_t* phase, float* planes) override KESTRAVION_REQUIRES(_lock);
    void computeDepthMap(const std::int16_t* phase, std::int16_t* depth) override KESTRAVION_REQUIRES(_lock);
    void deinterleaveBlocks(const std::int16_t* source, std::int16_t* destination) override
            KESTRAVION_REQUIRES(_lock);
    void deinterleaveBlocksScalar(const std::int16_t* source, std::int16_t* destination) override
            KESTRAVION_REQUIRES(_lock);
    void accumulateSubFrame(const std::int16_t* raw, std::int16_t* accumulators, std::int8_t* counts) override
            KESTRAVION_REQUIRES(_lock);
    bool shouldRestartAccumulation(int rawWord, int accumulator, int count) override;
    void computeIQ(const std::int16_t* accumulators, std::int16_t* iq) override KESTRAVION_REQUIRES(_lock);
    void computeIQScalar(const std::int16_t* accumulators, std::int16_t* iq) override
            KESTRAVION_REQUIRES(_lock);
    void setLaserGeometry(const std::vector<LaserPosition>* positions, const float* pixelSize,
                          const IntrinsicParameters* depthIntrinsics) override KESTRAVION_REQUIRES(_lock);
    void selectLaser(int activeLaser) override;

    // The stages of processRawFrame. decodeRawFrame writes confidence, phase, the mask planes and, for the
    // formats whose path ends there, vertices; true when the frame goes on to the filter and output stages,
    // which turn interim codes into final ones (finishMainPass, which also mirrors and runs the walk).
    bool decodeRawFrame(const FramePass& pass, const std::uint16_t* firstWords,
                        const std::uint16_t* secondWords, std::int16_t* confidence, std::int16_t* phase,
                        float* vertexPlanes) KESTRAVION_REQUIRES(_lock);

    // The filter stage's helpers, one copy per level; they use no member. Maps of any size: the border rules
    // read and write nothing outside a map of fewer than three rows or columns.
    static void removeFlyingPixels(const std::int16_t* source, std::int16_t* destination, int width,
                                   int height, std::int32_t delta, std::int16_t invalidValue);
    static void removeFlyingPixelBlocks(const std::int16_t* source, std::int16_t* destination, int width,
                                        int height, std::int32_t delta, std::int16_t invalidValue,
                                        unsigned blockSize);
    static void filterPixelDensity(const std::int16_t* source, std::int16_t* destination, int width,
                                   int height, std::uint32_t maxBadNeighbors, std::int16_t invalidFrom,
                                   std::int16_t replacement);

private:
    friend class ProcessorInternals;

    // The main pass with the output walk of outputs when given.
    void runMainPass(const FramePass& pass, const std::uint16_t* firstWords, const std::uint16_t* secondWords,
                     std::int16_t* confidence, std::int16_t* phase, float* vertexPlanes,
                     const OutputMaps* outputs) KESTRAVION_REQUIRES(_lock);
    // What the level's walk takes for the maps of outputs.
    OutputWalk outputWalkOf(const OutputMaps& outputs) const KESTRAVION_REQUIRES(_lock);
    // What the level's decoding takes for the pass, over the whole frame in the interim form; none when the
    // pass decodes nothing (a format without a decoding, no frame size, no gradient table yet).
    std::optional<RawFrameDecoding> decodingOf(const FramePass& pass) const KESTRAVION_REQUIRES(_lock);

    std::vector<LaserGeometry> _laserGeometry KESTRAVION_GUARDED_BY(_lock);
    LaserGeometry _activeLaserGeometry KESTRAVION_GUARDED_BY(_lock);
};

using SSEProcessor = DepthProcessor<Sse2Level>;
using SSSE3Processor = DepthProcessor<Ssse3Level>;
using SSE4_1Processor = DepthProcessor<Sse41Level>;
using SSE4_2Processor = DepthProcessor<Sse42Level>;
using AVXProcessor = DepthProcessor<AvxLevel>;

extern template class DepthProcessor<Sse2Level>;
extern template class DepthProcessor<Ssse3Level>;
extern template class DepthProcessor<Sse41Level>;
extern template class DepthProcessor<Sse42Level>;
extern template class DepthProcessor<AvxLevel>;

} // namespace Kestravion::Calc
