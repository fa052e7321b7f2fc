// The base of the camera command records.
#include "plugin-framework/requests/xuRequest.h"

namespace Kestravion::IO {

xuRequest::xuRequest(XURequestType type)
    : type(type)
{}

xuRequest::xuRequest(const xuRequest* other)
    : type(other->type)
{}

xuRequest::~xuRequest() = default;

} // namespace Kestravion::IO
