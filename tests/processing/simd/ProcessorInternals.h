// Calc::ProcessorInternals: the white-box door of the depth processor's tests and fuzz targets, which read
// its tables and plant tables of their own making (any gradient, laser record or mask) to drive the passes.
#pragma once

#include "processing/simd/DepthProcessors.h"

#include <cstdint>
#include <vector>

namespace Kestravion::Calc {

// Every call requires the processor's lock, as the passes do.
class ProcessorInternals
{
public:
    // The gradient table of set 1, 2 or 3; 0 for the one in use.
    static std::int16_t* gradientTable(Processor& p, int set) KESTRAVION_REQUIRES(p._lock)
    {
        switch (set) {
        case 1:
            return p._gradientTable1.get();
        case 2:
            return p._gradientTable2.get();
        case 3:
            return p._gradientTable3.get();
        default:
            return p._activeGradientTable;
        }
    }
    // The cyclic-error table of set 1, 2 or 3; 0 for the one in use.
    static CyclicErrorCorrectionTable* cyclicErrorTable(Processor& p, int set) KESTRAVION_REQUIRES(p._lock)
    {
        switch (set) {
        case 1:
            return &p._cyclicErrorTable1;
        case 2:
            return &p._cyclicErrorTable2;
        case 3:
            return &p._cyclicErrorTable3;
        default:
            return p._activeCyclicErrorTable;
        }
    }
    static float* rayPlanes(Processor& p) KESTRAVION_REQUIRES(p._lock) { return p._rayPlanes.get(); }
    static float* colorRayPlanes(Processor& p) KESTRAVION_REQUIRES(p._lock)
    {
        return p._colorRayPlanes.get();
    }
    // The decoding's mask planes, in the order low confidence, saturation, marker, invalid phase word.
    static std::int16_t* mask(Processor& p, int plane) KESTRAVION_REQUIRES(p._lock)
    {
        std::int16_t* const planes[4] = {p._lowConfidenceMask.get(), p._saturationMask.get(),
                                         p._flagMaskA.get(), p._flagMaskB.get()};
        return planes[plane];
    }
    static int smoothingScale(const Processor& p) KESTRAVION_REQUIRES(p._lock) { return p._smoothingScale; }
    static const std::int16_t* acosTable(const Processor& p) KESTRAVION_REQUIRES(p._lock)
    {
        return p._acosTable.get();
    }
    // The settings in force, changed in place: a filter argument that changes between frames without the
    // rebuilds of a configuration.
    static DepthProcessorData& settings(Processor& p) KESTRAVION_REQUIRES(p._lock)
    {
        return p._processorData;
    }

    template <typename Level>
    static LaserGeometry& activeLaserGeometry(DepthProcessor<Level>& p) KESTRAVION_REQUIRES(p._lock)
    {
        return p._activeLaserGeometry;
    }
    template <typename Level>
    static const std::vector<LaserGeometry>& laserGeometry(const DepthProcessor<Level>& p)
            KESTRAVION_REQUIRES(p._lock)
    {
        return p._laserGeometry;
    }
};

} // namespace Kestravion::Calc
