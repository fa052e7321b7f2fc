// The pin read record.
#include "plugin-framework/requests/getGPIORequest.h"
#include "foundation/counting/MakeCounted.h"

namespace Kestravion::IO {

getGPIORequest::getGPIORequest(unsigned int pin, bool* level)
    : xuRequest(XU_REQUEST_GET_GPIO)
    , pin(pin)
    , level(level)
{}

getGPIORequest::getGPIORequest(const getGPIORequest* other)
    : xuRequest(other)
    , pin(other->pin)
    , level(other->level)
{}

getGPIORequest::~getGPIORequest() = default;

getGPIORequest* getGPIORequest::clone() const
{
    return Utils::makeCounted<getGPIORequest>(this).detach();
}

} // namespace Kestravion::IO
