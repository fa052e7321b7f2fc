// IPC::ReplyTimeout: a client's request that got no reply, or no turn to be sent, within its bound.
#pragma once

#include "foundation/messages/UException.h"

#include <string>
#include <utility>

namespace Kestravion::IPC {

// A transport failure like any other to the callers that turn every Utils::UException into a
// TransportException; the public methods' frame reports it as a TimeoutException instead.
class ReplyTimeout : public Utils::UIOException
{
public:
    explicit ReplyTimeout(std::string message)
        : UIOException(std::move(message))
    {}
};

} // namespace Kestravion::IPC
