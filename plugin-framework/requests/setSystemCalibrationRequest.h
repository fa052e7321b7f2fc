// The command record that writes a camera's system calibration (lens intrinsics and extrinsics) to its ROM.
#pragma once

#include "plugin-framework/descriptors/DescriptorValueRecords.h"
#include "plugin-framework/requests/xuRequest.h"

#include <cstdint>
#include <vector>

namespace Kestravion::IO {

// Kind XU_REQUEST_INTRINSICS. An intrinsics set names its frame format by width and height; the executing
// node refuses a size without a frame format before it writes anything. A present flag is a 32-bit value,
// non-zero meaning present; without colour intrinsics or extrinsics the node writes an empty colour list and
// the identity extrinsics. Built by an outside caller of a node's process; the record checks nothing.
class setSystemCalibrationRequest : public xuRequest
{
public:
    setSystemCalibrationRequest(std::vector<IntrinsicParametersInternal> depthIntrinsics,
                                std::vector<IntrinsicParametersInternal> colorIntrinsics,
                                ExtrinsicParametersInternal extrinsics, uint32_t depthPresent,
                                uint32_t colorPresent, uint32_t extrinsicsPresent);
    explicit setSystemCalibrationRequest(const setSystemCalibrationRequest* other);
    ~setSystemCalibrationRequest() override;

    setSystemCalibrationRequest* clone() const override;

    std::vector<IntrinsicParametersInternal> depthIntrinsics;
    std::vector<IntrinsicParametersInternal> colorIntrinsics;
    ExtrinsicParametersInternal extrinsics;
    uint32_t depthPresent;
    uint32_t colorPresent;
    uint32_t extrinsicsPresent;
};

} // namespace Kestravion::IO
