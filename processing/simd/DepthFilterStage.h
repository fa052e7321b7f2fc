// The stages of the main pass that follow the decoding: the filter chain over the phase map, the output
// codes and vertices, the horizontal mirroring and the output walk that end every call.
#pragma once

#include "processing/simd/DepthKernels.h"
#include "processing/simd/FilterKernels.h"
#include "processing/simd/Processor.h"

#include <cstdint>

namespace Kestravion::Calc {

// After an I/Q, status-word or confidence-and-phase frame has been decoded into confidence, phase (with
// interim codes) and the mask planes: the filters the settings enable, when the pass runs filters. Writes
// nothing while the processor has no frame size. The maps are the call's own: the temporal filters never keep
// a pointer to them past the call.
void filterPhase(Processor& p, const FilterKernels& kernels, const FramePass& pass, std::int16_t* confidence,
                 std::int16_t* phase) KESTRAVION_REQUIRES(p._lock);

// Whether filterPhase changes the phase map of a frame of the pass: the pass runs filters and the settings
// enable one.
bool filtersRun(const DepthProcessorData& settings, const FramePass& pass);

// filterPhase, then the final codes and, when vertexPlanes is not null, the float vertices at the pass's
// range, unmirrored. phaseWordCodes selects the invalid-phase-word mask (_flagMaskB) instead of the marker
// mask (_flagMaskA).
void filterAndOutput(Processor& p, const FilterKernels& kernels, const FramePass& pass,
                     std::int16_t* confidence, std::int16_t* phase, float* vertexPlanes, bool phaseWordCodes)
        KESTRAVION_REQUIRES(p._lock);

// The output walk of one frame, as a level runs it over a range of pixels.
struct OutputWalkCall
{
    void (*run)(const OutputWalk& walk, int begin, int end);
    OutputWalk walk;
};

// The decoding of a frame into its final form, as a level runs it over a range of pixels (RawFrameDecoding
// tells the range and the mirroring).
struct ChunkDecoding
{
    void (*run)(const RawFrameDecoding& decoding, const std::uint16_t* firstWords,
                const std::uint16_t* secondWords, std::int16_t* confidence, std::int16_t* phase,
                float* vertexPlanes);
    RawFrameDecoding decoding;
    const std::uint16_t* firstWords;
    const std::uint16_t* secondWords;
};

// The end of every call of processRawFrame, chunk of rows by chunk of rows so that a chunk's maps are still
// in the caches when the next step reads them: the decoding into final codes when decode is given (a frame
// that no filter runs on), else the final codes and vertices when the frame holds interim codes (as
// filterAndOutput writes them); the mirroring of the maps when the pass mirrors; and the output walk over
// the (mirrored) planes when walk is given. The same maps as each step over the whole frame in turn.
void finishMainPass(Processor& p, const FilterKernels& kernels, const FramePass& pass,
                    std::int16_t* confidence, std::int16_t* phase, float* vertexPlanes, bool interimCodes,
                    bool phaseWordCodes, const ChunkDecoding* decode, const OutputWalkCall* walk)
        KESTRAVION_REQUIRES(p._lock);

} // namespace Kestravion::Calc
