// The pin write record.
#include "plugin-framework/requests/setGPIORequest.h"
#include "foundation/counting/MakeCounted.h"

namespace Kestravion::IO {

setGPIORequest::setGPIORequest(unsigned int pin, uint8_t level)
    : xuRequest(XU_REQUEST_SET_GPIO)
    , pin(pin)
    , level(level)
{}

setGPIORequest::setGPIORequest(const setGPIORequest* other)
    : xuRequest(other)
    , pin(other->pin)
    , level(other->level)
{}

setGPIORequest::~setGPIORequest() = default;

setGPIORequest* setGPIORequest::clone() const
{
    return Utils::makeCounted<setGPIORequest>(this).detach();
}

} // namespace Kestravion::IO
