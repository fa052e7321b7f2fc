// Kestravion::ProcessingHelper: invalidates, after the fact, the pixels of a depth sample's maps whose
// confidence is below a threshold of the program's choosing.
#pragma once

#include <Kestravion/Values.h>

#include <cstdint>
#include <memory>

namespace Kestravion {

// Every operation processes depth width x depth height pixels of the parameters (nothing when that is not
// positive) and writes the low-confidence values the depth node writes itself: 32001 into integer depths and
// vertex z, -1 into float depths and vertex z, (-FLT_MAX, -FLT_MAX) into UVs. A pixel that already marks
// an invalid value (integer 32000 and above, float 0 and below) keeps it; a UV is always replaced. The copy
// forms write every output pixel and accept the input array as output; the in-place forms change only the
// low-confidence pixels. Nothing is validated: each map must hold the pixel count.
//
// The thresholding operations only read the object and may run on several threads at once; setParameters
// must not run while another thread uses the object.
class ProcessingHelper
{
public:
    class ProcessingHelperPrivate;

    ProcessingHelper(StereoCameraParameters parameters, std::int16_t confidenceThreshold);
    ~ProcessingHelper();
    ProcessingHelper(const ProcessingHelper&) = delete;
    ProcessingHelper& operator=(const ProcessingHelper&) = delete;

    void setParameters(StereoCameraParameters parameters, std::int16_t confidenceThreshold);

    void applyConfidenceThreshold(const std::int16_t* confidence, const std::int16_t* depth,
                                  std::int16_t* output) const;
    void applyConfidenceThreshold(const std::int16_t* confidence, std::int16_t* depth) const;
    void applyConfidenceThreshold(const std::int16_t* confidence, const float* depth, float* output) const;
    void applyConfidenceThreshold(const std::int16_t* confidence, float* depth) const;
    void applyConfidenceThreshold(const std::int16_t* confidence, const Vertex* vertices,
                                  Vertex* output) const;
    void applyConfidenceThreshold(const std::int16_t* confidence, Vertex* vertices) const;
    void applyConfidenceThreshold(const std::int16_t* confidence, const FPVertex* vertices,
                                  FPVertex* output) const;
    void applyConfidenceThreshold(const std::int16_t* confidence, FPVertex* vertices) const;
    void applyConfidenceThreshold(const std::int16_t* confidence, const UV* uv, UV* output) const;
    void applyConfidenceThreshold(const std::int16_t* confidence, UV* uv) const;

private:
    std::unique_ptr<ProcessingHelperPrivate> _private;
};

} // namespace Kestravion
