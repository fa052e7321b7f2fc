// Kestravion::Calc::CalcProcessingHelper: the confidence thresholding behind the public processing helper.
#pragma once

#include <Kestravion/Values.h>

#include <cstdint>

namespace Kestravion::Calc {

// Processes depth width x depth height pixels of the stored parameters; see Kestravion::ProcessingHelper.
class CalcProcessingHelper
{
public:
    CalcProcessingHelper(const StereoCameraParameters& parameters, std::int16_t confidenceThreshold);

    void setParameters(const StereoCameraParameters& parameters, std::int16_t confidenceThreshold);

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

    // What the depth pipeline writes into its phase map for a low-confidence pixel (nothing here writes it),
    // and what each map kind gets here.
    static const std::int16_t _lowConfidenceValue;
    static const std::int16_t _lowConfidenceValueDepthMap;
    static const float _lowConfidenceValueFPDepthMap;
    static const Vertex _lowConfidenceValueVertex;
    static const FPVertex _lowConfidenceValueFPVertex;
    static const UV _lowConfidenceValueUV;

private:
    std::int64_t pixelCount() const;

    StereoCameraParameters _parameters;
    std::int16_t _confidenceThreshold;
};

} // namespace Kestravion::Calc
