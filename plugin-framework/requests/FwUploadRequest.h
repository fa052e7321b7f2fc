// The command record that uploads an FPGA image file to the camera.
#pragma once

#include "plugin-framework/requests/xuRequest.h"

#include <string>

namespace Kestravion::IO {

// Kind XU_REQUEST_FIRMWARE_UPLOAD. The executing plug-in looks the file up in "firmware/" under the
// installation root.
class FwUploadRequest : public xuRequest
{
public:
    explicit FwUploadRequest(std::string fileName);
    explicit FwUploadRequest(const FwUploadRequest* other);
    ~FwUploadRequest() override;

    FwUploadRequest* clone() const override;

    std::string fileName;
};

} // namespace Kestravion::IO
