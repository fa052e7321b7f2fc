// The server's answer to a request of control with a time-out: a round, or the request itself.
#include "ipc/dispatch/ControlRound.h"

#include "remote/ContextImpl.h"
#include "remote/ExceptionFactoryPrivate.h"

namespace KVR::Skeleton {

namespace {

template <typename Subject>
void serveTimedRequest(Kestravion::ContextImpl* context, Kestravion::ContextImpl* caller, Subject* subject,
                       std::int32_t timeoutMs)
{
    if (timeoutMs != controlRoundTimeoutMs) {
        context->requestControl(caller, subject, timeoutMs);
        return;
    }
    if (!context->tryRequestControl(caller, subject))
        throw Kestravion::PTimeoutException::createUnlogged();
}

} // namespace

void requestControlOrRound(Kestravion::ContextImpl* context, Kestravion::ContextImpl* caller,
                           Kestravion::DeviceImpl* device, std::int32_t timeoutMs)
{
    serveTimedRequest(context, caller, device, timeoutMs);
}

void requestControlOrRound(Kestravion::ContextImpl* context, Kestravion::ContextImpl* caller,
                           Kestravion::NodeImpl* node, std::int32_t timeoutMs)
{
    serveTimedRequest(context, caller, node, timeoutMs);
}

} // namespace KVR::Skeleton
