// The system calibration write record.
#include "plugin-framework/requests/setSystemCalibrationRequest.h"
#include "foundation/counting/MakeCounted.h"

#include <utility>

namespace Kestravion::IO {

// Bundles a calibration into one record, taking the two intrinsics lists by value and moving them
// into place, so temporaries cost no element copy. The flags are stored as given and not derived
// from the lists: a filled list with flag 0 stays that way. clone() goes through the pointer
// constructor.
setSystemCalibrationRequest::setSystemCalibrationRequest(
        std::vector<IntrinsicParametersInternal> depthIntrinsics,
        std::vector<IntrinsicParametersInternal> colorIntrinsics, ExtrinsicParametersInternal extrinsics,
        uint32_t depthPresent, uint32_t colorPresent, uint32_t extrinsicsPresent)
    : xuRequest(XU_REQUEST_INTRINSICS)
    , depthIntrinsics(std::move(depthIntrinsics))
    , colorIntrinsics(std::move(colorIntrinsics))
    , extrinsics(extrinsics)
    , depthPresent(depthPresent)
    , colorPresent(colorPresent)
    , extrinsicsPresent(extrinsicsPresent)
{}

// Copies the vectors instead of moving them, because the source is const and keeps its own; other
// must not be null.
setSystemCalibrationRequest::setSystemCalibrationRequest(const setSystemCalibrationRequest* other)
    : xuRequest(other)
    , depthIntrinsics(other->depthIntrinsics)
    , colorIntrinsics(other->colorIntrinsics)
    , extrinsics(other->extrinsics)
    , depthPresent(other->depthPresent)
    , colorPresent(other->colorPresent)
    , extrinsicsPresent(other->extrinsicsPresent)
{}

setSystemCalibrationRequest::~setSystemCalibrationRequest() = default;

setSystemCalibrationRequest* setSystemCalibrationRequest::clone() const
{
    return Utils::makeCounted<setSystemCalibrationRequest>(this).detach();
}

} // namespace Kestravion::IO
