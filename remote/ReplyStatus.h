// The status that opens every reply of a remote call, and how exceptions cross the connection in it.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace Kestravion {
class Exception;
namespace Utils {
class BinaryReader;
class BinaryWriter;
} // namespace Utils
} // namespace Kestravion

namespace KVR {

// The little-endian int32 at the head of a reply: success, or the failure whose fields follow it.
enum class ReplyStatus : std::int32_t
{
    Success = -1,
    ArgumentException = 203262065,         // parameter name, message
    InvalidOperationException = 312034251, // message
    StreamingException = 500848145,        // message
    OutOfMemory = 503828923,               // nothing: std::bad_alloc
    ConfigurationException = 565116241,    // message
    VersionRefused = 591597896,            // message: the handshake's InitializationException
    UnauthorizedAccessException = 875547124,
    TransportException = 962867341,
    NotSupportedException = 1303010762,
    IOException = 1452104528,
    TimeoutException = 1560819196,
};

// Client side: reads the status of a reply. Success returns, with the reader at the results. OutOfMemory
// and TransportException, and the statuses the method lists in `raised`, throw std::bad_alloc or the
// exception rebuilt from its fields (VersionRefused as the InitializationException of its factory, which
// logs). Any other status throws TransportException "unexpected reply status <status>": a status the method
// does not know is a failure, never results. An empty reply (the answer to a request the server does not
// serve) throws TransportException "unable to receive message (connection broken by peer)". A reply that
// ends early lets the reader's Utils::UIOException through; the caller turns it into a TransportException
// like every other transport failure.
void readReplyStatus(Kestravion::Utils::BinaryReader& reader, std::initializer_list<ReplyStatus> raised);

// Server side: the status of the exception's class followed by its fields (an InitializationException as
// VersionRefused). Returns false, writing nothing, for an exception outside the ten public classes.
bool writeException(Kestravion::Utils::BinaryWriter& writer, const Kestravion::Exception& exception);

} // namespace KVR
