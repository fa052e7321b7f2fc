// Kestravion::ProcessingHelper: the public handle, forwarding to its private calculator.
#include <Kestravion/ProcessingHelper.h>

#include "processing/projection/CalcProcessingHelper.h"

namespace Kestravion {

// Every public call follows two owning pointers, from the handle to this private object and on to
// the Calc::CalcProcessingHelper, which receives the arguments unchanged. Nothing is computed or
// checked on the way, so preconditions on buffers and parameters are the calculator's. The
// constructor and setParameters supply its settings, and all applyConfidenceThreshold overloads
// run on that same object.
class ProcessingHelper::ProcessingHelperPrivate
{
public:
    ProcessingHelperPrivate(const StereoCameraParameters& parameters, std::int16_t confidenceThreshold)
        : _helper(std::make_unique<Calc::CalcProcessingHelper>(parameters, confidenceThreshold))
    {}
    virtual ~ProcessingHelperPrivate() = default;

    // Filled by the constructor and not reseated in this file, which is why the forwarding methods
    // dereference it without a null test.
    std::unique_ptr<Calc::CalcProcessingHelper> _helper;
};

// The by-value parameters end with this constructor and are passed on by reference, so anything
// needed later has to be copied further down.
ProcessingHelper::ProcessingHelper(StereoCameraParameters parameters, std::int16_t confidenceThreshold)
    : _private(std::make_unique<ProcessingHelperPrivate>(parameters, confidenceThreshold))
{}

// Defaulted after the private class is complete, since std::unique_ptr cannot delete an incomplete
// type.
ProcessingHelper::~ProcessingHelper() = default;

// Takes no lock, so callers sharing a handle between threads must order this against their other
// calls.
void ProcessingHelper::setParameters(StereoCameraParameters parameters, std::int16_t confidenceThreshold)
{
    _private->_helper->setParameters(parameters, confidenceThreshold);
}

// No element count is passed, so the buffers must match the extent the calculator works with.
void ProcessingHelper::applyConfidenceThreshold(const std::int16_t* confidence, const std::int16_t* depth,
                                                std::int16_t* output) const
{
    _private->_helper->applyConfidenceThreshold(confidence, depth, output);
}

// Both pointers address 16-bit values, so the compiler accepts them swapped when both are
// writable; confidence comes first.
void ProcessingHelper::applyConfidenceThreshold(const std::int16_t* confidence, std::int16_t* depth) const
{
    _private->_helper->applyConfidenceThreshold(confidence, depth);
}

void ProcessingHelper::applyConfidenceThreshold(const std::int16_t* confidence, const float* depth,
                                                float* output) const
{
    _private->_helper->applyConfidenceThreshold(confidence, depth, output);
}

void ProcessingHelper::applyConfidenceThreshold(const std::int16_t* confidence, float* depth) const
{
    _private->_helper->applyConfidenceThreshold(confidence, depth);
}

void ProcessingHelper::applyConfidenceThreshold(const std::int16_t* confidence, const Vertex* vertices,
                                                Vertex* output) const
{
    _private->_helper->applyConfidenceThreshold(confidence, vertices, output);
}

void ProcessingHelper::applyConfidenceThreshold(const std::int16_t* confidence, Vertex* vertices) const
{
    _private->_helper->applyConfidenceThreshold(confidence, vertices);
}

void ProcessingHelper::applyConfidenceThreshold(const std::int16_t* confidence, const FPVertex* vertices,
                                                FPVertex* output) const
{
    _private->_helper->applyConfidenceThreshold(confidence, vertices, output);
}

void ProcessingHelper::applyConfidenceThreshold(const std::int16_t* confidence, FPVertex* vertices) const
{
    _private->_helper->applyConfidenceThreshold(confidence, vertices);
}

void ProcessingHelper::applyConfidenceThreshold(const std::int16_t* confidence, const UV* uv,
                                                UV* output) const
{
    _private->_helper->applyConfidenceThreshold(confidence, uv, output);
}

// const covers the handle only: the caller's uv buffer is both input and output here.
void ProcessingHelper::applyConfidenceThreshold(const std::int16_t* confidence, UV* uv) const
{
    _private->_helper->applyConfidenceThreshold(confidence, uv);
}

} // namespace Kestravion
