// The rounds of a client's wait for control: the time-out a round travels with on the timed requestControl
// rows, and the operations by which the server tells a round from a request.
#pragma once

#include <cstdint>

namespace Kestravion {
class ContextImpl;
class DeviceImpl;
class NodeImpl;
} // namespace Kestravion

namespace KVR {

// A client that waits for control through the server asks in rounds that the server answers at once
// (api/ControlWait.h). A round is the timed request of control with this time-out, which no caller of
// this library can mean as one: the public methods refuse every time-out below -1 in both modes, and the
// client sends none as a request. The rounds therefore need no request id of their own, and a server that
// knows nothing of them answers a round as the negative time-out it is. This library's server answers it as a
// request with a time-out of 0, except that "another context has control" is its TimeoutException without the
// log line that a request's time-out leaves: a waiting client asks ten times a second. No server thread waits
// for a round.
inline constexpr std::int32_t controlRoundTimeoutMs = -2;

} // namespace KVR

namespace KVR::Skeleton {

// The server's operations of the timed rows: a round asks tryRequestControl of the connection's context
// and answers "not granted" with the unlogged TimeoutException; any other time-out goes to requestControl
// as it came, which refuses those below -1.
void requestControlOrRound(Kestravion::ContextImpl* context, Kestravion::ContextImpl* caller,
                           Kestravion::DeviceImpl* device, std::int32_t timeoutMs);
void requestControlOrRound(Kestravion::ContextImpl* context, Kestravion::ContextImpl* caller,
                           Kestravion::NodeImpl* node, std::int32_t timeoutMs);

} // namespace KVR::Skeleton
