// The stages of the main pass that follow the decoding: the filter chain over the phase map, the output
// codes and vertices, and the horizontal mirroring that ends every call.
#pragma once

#include "processing/simd/FilterKernels.h"
#include "processing/simd/Processor.h"

#include <cstdint>

namespace Kestravion::Calc {

// After an I/Q, status-word or confidence-and-phase frame has been decoded into confidence, phase (with
// interim codes) and the mask planes: the filters the settings enable (when the pass runs filters), then
// the final codes and, when vertexPlanes is not null, the float vertices at the pass's range. phaseWordCodes
// selects the invalid-phase-word mask (_flagMaskB) instead of the marker mask (_flagMaskA). Writes nothing
// while the processor has no frame size. The maps are the call's own: the temporal filters never keep a
// pointer to them past the call.
void filterAndOutput(Processor& p, const FilterKernels& kernels, const FramePass& pass,
                     std::int16_t* confidence, std::int16_t* phase, float* vertexPlanes, bool phaseWordCodes)
        KESTRAVION_REQUIRES(p._lock);

// Mirrors the frame's maps when the pass mirrors (the end of every call of processRawFrame).
void mirrorOutput(Processor& p, const FilterKernels& kernels, const FramePass& pass, std::int16_t* confidence,
                  std::int16_t* phase, float* vertexPlanes) KESTRAVION_REQUIRES(p._lock);

} // namespace Kestravion::Calc
