// The transport's stand-ins: every transfer raises TransportException.
#include "ipc/StandInTransport.h"

#include <Kestravion/ExceptionFactory.h>

namespace Kestravion::IPC {

namespace {

constexpr std::uint16_t defaultPort = 6809;

[[noreturn]] void noTransport()
{
    throw PTransportException::create("the local transport is not available");
}

} // namespace

void StandInConnection::send(int, const Utils::ByteArray&)
{
    noTransport();
}

std::optional<Utils::ByteArray> StandInConnection::receive(int, Deadline)
{
    noTransport();
}

void StandInConnection::markClosed()
{
    m_closed = true;
}

StandInClient::StandInClient(std::uint16_t port)
    : m_port(port == 0 ? defaultPort : port)
{}

void StandInClient::connect(unsigned, const std::string&)
{
    noTransport();
}

Utils::ByteArray StandInClient::call(const Utils::ByteArray&)
{
    noTransport();
}

Utils::ByteArray StandInClient::receiveNotification()
{
    noTransport();
}

void StandInClient::acknowledgeNotification()
{
    noTransport();
}

} // namespace Kestravion::IPC
