// The FPGA image upload record.
#include "plugin-framework/requests/FwUploadRequest.h"
#include "foundation/counting/MakeCounted.h"

#include <utility>

namespace Kestravion::IO {

FwUploadRequest::FwUploadRequest(std::string fileName)
    : xuRequest(XU_REQUEST_FIRMWARE_UPLOAD)
    , fileName(std::move(fileName))
{}

FwUploadRequest::FwUploadRequest(const FwUploadRequest* other)
    : xuRequest(other)
    , fileName(other->fileName)
{}

FwUploadRequest::~FwUploadRequest() = default;

FwUploadRequest* FwUploadRequest::clone() const
{
    return Utils::makeCounted<FwUploadRequest>(this).detach();
}

} // namespace Kestravion::IO
