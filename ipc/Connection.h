// IPC::Connection: the server side of one client connection, as the core's context servers use it.
#pragma once

#include "foundation/messages/UException.h"
#include "foundation/serialisation/ByteArray.h"

#include <chrono>
#include <optional>
#include <string>
#include <utility>

namespace Kestravion::IPC {

// A send or receive that failed because the connection has ended: its peer left, or broke the protocol
// (which was logged where the connection ended). A routine end, not a fault of the side that meets it.
class ConnectionEnded : public Utils::UIOException
{
public:
    explicit ConnectionEnded(std::string message)
        : UIOException(std::move(message))
    {}
};

// Channel 0 carries requests and their replies, channel 1 the notifications to the client and the
// client's acknowledgements of them.
//
// Failures of send and receive are ConnectionEnded once the connection has ended, otherwise
// Utils::UIOException (a send that did not go out in time, a failed read); a receive woken without a
// message raises Utils::UNullMessageException.
// Threads: one sender and one receiver per channel at a time; markClosed from any thread.
class Connection
{
public:
    using Deadline = std::chrono::steady_clock::time_point;

    static constexpr int requestChannel = 0;
    static constexpr int notificationChannel = 1;

    virtual ~Connection() = default;

    // Frames and sends one message.
    virtual void send(int channel, const Utils::ByteArray& payload) = 0;
    // The next message of the channel, or none when the deadline passed first; a deadline already past
    // takes only a message that is waiting.
    virtual std::optional<Utils::ByteArray> receive(int channel, Deadline deadline) = 0;
    // Ends the connection's request loop.
    virtual void markClosed() = 0;
};

} // namespace Kestravion::IPC
