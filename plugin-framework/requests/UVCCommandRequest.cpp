// The UVC command record.
#include "plugin-framework/requests/UVCCommandRequest.h"
#include "foundation/counting/MakeCounted.h"

namespace Kestravion::IO {

UVCCommandRequest::UVCCommandRequest(UVCPrefix prefix, unsigned int address, unsigned int value)
    : xuRequest(XU_REQUEST_UVC_COMMAND)
    , prefix(prefix)
    , address(address)
    , value(value)
{}

UVCCommandRequest::UVCCommandRequest(const UVCCommandRequest* other)
    : xuRequest(other)
    , prefix(other->prefix)
    , address(other->address)
    , value(other->value)
{}

UVCCommandRequest::~UVCCommandRequest() = default;

UVCCommandRequest* UVCCommandRequest::clone() const
{
    return Utils::makeCounted<UVCCommandRequest>(this).detach();
}

} // namespace Kestravion::IO
