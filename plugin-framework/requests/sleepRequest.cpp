// The sleep command record.
#include "plugin-framework/requests/sleepRequest.h"
#include "foundation/counting/MakeCounted.h"

namespace Kestravion::IO {

// Carries a wait as plain data: nothing here sleeps or limits the duration, and cloning a record
// of 20 gives another sleep record of 20.
sleepRequest::sleepRequest(uint32_t duration)
    : xuRequest(XU_REQUEST_SLEEP)
    , duration(duration)
{}

sleepRequest::sleepRequest(const sleepRequest* other)
    : xuRequest(other)
    , duration(other->duration)
{}

sleepRequest::~sleepRequest() = default;

sleepRequest* sleepRequest::clone() const
{
    return Utils::makeCounted<sleepRequest>(this).detach();
}

} // namespace Kestravion::IO
