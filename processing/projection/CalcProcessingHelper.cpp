// The confidence thresholding of depth, vertex and UV maps: one loop, one rule per map kind.
#include "processing/projection/CalcProcessingHelper.h"

#include <cfloat>

namespace Kestravion::Calc {

// Replaces the values of low-confidence pixels with a marker for their map kind and keeps all
// others. Each public overload picks the marker and passes the stored threshold and pixelCount()
// to one of two loops: threshold, which fills a separate output, or thresholdInPlace, which edits
// the map itself. Both loops ask the replaceable overload of the element type whether a pixel may
// be overwritten. The stored parameters serve only to size the loops, so confidence and map
// buffers must hold at least depth width x height elements.
const std::int16_t CalcProcessingHelper::_lowConfidenceValue = -32767;
// Lies above the 31999 limit of replaceable, so a second pass, even with a higher threshold,
// leaves pixels marked earlier as they are. The float marker -1 gets the same effect by not being
// positive.
const std::int16_t CalcProcessingHelper::_lowConfidenceValueDepthMap = 32001;
const float CalcProcessingHelper::_lowConfidenceValueFPDepthMap = -1.0f;
// The marker sits in z, the component that replaceable tests; x and y are just zeroed.
const Vertex CalcProcessingHelper::_lowConfidenceValueVertex(0, 0, 32001);
const FPVertex CalcProcessingHelper::_lowConfidenceValueFPVertex(0.0f, 0.0f, -1.0f);
const UV CalcProcessingHelper::_lowConfidenceValueUV(-FLT_MAX, -FLT_MAX);

namespace {

// Whether a low-confidence pixel may be overwritten: values that already mark the pixel invalid stay (32000
// and above in integer maps, zero, negative and NaN in float ones); UVs are always replaced.
bool replaceable(std::int16_t depth)
{
    // Zero and negative integer depths count as replaceable, unlike in the float rule: a
    // low-confidence 0 becomes 32001, while 32000 stays.
    return depth <= 31999;
}
bool replaceable(float depth)
{
    // Written as a positive test because a comparison with NaN is false, which keeps NaN in the
    // map.
    return depth > 0.0f;
}
bool replaceable(const Vertex& vertex)
{
    return replaceable(vertex.z);
}
bool replaceable(const FPVertex& vertex)
{
    return replaceable(vertex.z);
}
bool replaceable(const UV&)
{
    return true;
}

// input may equal output.
template <typename Value>
void threshold(const std::int16_t* confidence, const Value* input, Value* output, std::int64_t count,
               std::int16_t confidenceThreshold, const Value& lowConfidence)
{
    for (std::int64_t i = 0; i < count; ++i) {
        const Value value = input[i];
        // The comparison is strict: with a threshold of 10, confidence 9 is replaced and
        // confidence 10 is kept. The output is written for kept pixels too, so it ends up
        // complete.
        output[i] = confidence[i] < confidenceThreshold && replaceable(value) ? lowConfidence : value;
    }
}

template <typename Value>
void thresholdInPlace(const std::int16_t* confidence, Value* map, std::int64_t count,
                      std::int16_t confidenceThreshold, const Value& lowConfidence)
{
    for (std::int64_t i = 0; i < count; ++i) {
        // Kept pixels are not written at all here, since the map already holds their values.
        if (confidence[i] < confidenceThreshold && replaceable(map[i]))
            map[i] = lowConfidence;
    }
}

} // namespace

CalcProcessingHelper::CalcProcessingHelper(const StereoCameraParameters& parameters,
                                           std::int16_t confidenceThreshold)
    : _parameters(parameters)
    , _confidenceThreshold(confidenceThreshold)
{}

// Replaces both settings together; the next threshold call takes its pixel count from the new
// depth size.
void CalcProcessingHelper::setParameters(const StereoCameraParameters& parameters,
                                         std::int16_t confidenceThreshold)
{
    _parameters = parameters;
    _confidenceThreshold = confidenceThreshold;
}

std::int64_t CalcProcessingHelper::pixelCount() const
{
    // Each factor is widened before the multiplication, so the product is formed in 64 bits and
    // cannot overflow 32-bit arithmetic.
    return std::int64_t{_parameters.depthIntrinsics.width} * std::int64_t{_parameters.depthIntrinsics.height};
}

void CalcProcessingHelper::applyConfidenceThreshold(const std::int16_t* confidence, const std::int16_t* depth,
                                                    std::int16_t* output) const
{
    threshold(confidence, depth, output, pixelCount(), _confidenceThreshold, _lowConfidenceValueDepthMap);
}

void CalcProcessingHelper::applyConfidenceThreshold(const std::int16_t* confidence, std::int16_t* depth) const
{
    thresholdInPlace(confidence, depth, pixelCount(), _confidenceThreshold, _lowConfidenceValueDepthMap);
}

void CalcProcessingHelper::applyConfidenceThreshold(const std::int16_t* confidence, const float* depth,
                                                    float* output) const
{
    threshold(confidence, depth, output, pixelCount(), _confidenceThreshold, _lowConfidenceValueFPDepthMap);
}

void CalcProcessingHelper::applyConfidenceThreshold(const std::int16_t* confidence, float* depth) const
{
    thresholdInPlace(confidence, depth, pixelCount(), _confidenceThreshold, _lowConfidenceValueFPDepthMap);
}

void CalcProcessingHelper::applyConfidenceThreshold(const std::int16_t* confidence, const Vertex* vertices,
                                                    Vertex* output) const
{
    threshold(confidence, vertices, output, pixelCount(), _confidenceThreshold, _lowConfidenceValueVertex);
}

void CalcProcessingHelper::applyConfidenceThreshold(const std::int16_t* confidence, Vertex* vertices) const
{
    thresholdInPlace(confidence, vertices, pixelCount(), _confidenceThreshold, _lowConfidenceValueVertex);
}

void CalcProcessingHelper::applyConfidenceThreshold(const std::int16_t* confidence, const FPVertex* vertices,
                                                    FPVertex* output) const
{
    threshold(confidence, vertices, output, pixelCount(), _confidenceThreshold, _lowConfidenceValueFPVertex);
}

void CalcProcessingHelper::applyConfidenceThreshold(const std::int16_t* confidence, FPVertex* vertices) const
{
    thresholdInPlace(confidence, vertices, pixelCount(), _confidenceThreshold, _lowConfidenceValueFPVertex);
}

void CalcProcessingHelper::applyConfidenceThreshold(const std::int16_t* confidence, const UV* uv,
                                                    UV* output) const
{
    // Because UVs carry no validity test, confidence alone decides here; pixels already marked
    // just receive the same marker again.
    threshold(confidence, uv, output, pixelCount(), _confidenceThreshold, _lowConfidenceValueUV);
}

void CalcProcessingHelper::applyConfidenceThreshold(const std::int16_t* confidence, UV* uv) const
{
    thresholdInPlace(confidence, uv, pixelCount(), _confidenceThreshold, _lowConfidenceValueUV);
}

} // namespace Kestravion::Calc
