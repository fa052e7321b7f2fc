// The client end of the local transport: connect and announce the channels, one call at a time, and the
// notification channel of the event loop.
#include "ipc/transport/Client.h"

#include "foundation/BinaryWriter.h"
#include "foundation/UException.h"

namespace Kestravion::IPC {

namespace {

constexpr int defaultPort = 6809;

} // namespace

Client::Client(int port)
    : m_port((port & 0xffff) == 0 ? defaultPort : port)
    , m_connection(std::make_unique<SocketConnection>(m_port))
{}

Client::~Client()
{
    Utils::Threading::RecursiveAutoLock lock(m_lock);
    m_connection->close();
}

void Client::lock()
{
    m_lock.acquire();
}

void Client::unlock()
{
    m_lock.release();
}

void Client::connect(unsigned channelCount, const std::string& host)
{
    if (!isValidChannelCount(channelCount))
        throw Utils::UInvalidOperationException("channel count " + std::to_string(channelCount) +
                                                " is outside the transport's range");
    Utils::Threading::RecursiveAutoLock lock(m_lock);
    // The event loop's thread reads the socket while it waits, and quit comes from another thread.
    if (channelCount > 1)
        m_connection->makeWakeable();
    m_connection->connectToServer(m_port, host);
    Utils::BinaryWriter announcement;
    announcement.write(static_cast<int>(channelCount));
    m_connection->sendMessage(Connection::requestChannel, announcement.toByteArray());
    m_connection->setChannelCount(static_cast<int>(channelCount), 0);
}

void Client::disconnect()
{
    Utils::Threading::RecursiveAutoLock lock(m_lock);
    m_connection->close();
}

bool Client::isConnected()
{
    return m_connection->isOpen();
}

Utils::ByteArray Client::call(const Utils::ByteArray& request)
{
    Utils::Threading::RecursiveAutoLock lock(m_lock);
    m_connection->sendMessage(Connection::requestChannel, request);
    return m_connection->receive(Connection::requestChannel);
}

Utils::ByteArray Client::receiveNotification()
{
    return m_connection->receive(Connection::notificationChannel);
}

void Client::acknowledgeNotification()
{
    Utils::BinaryWriter acknowledgement;
    acknowledgement.write(true);
    m_connection->sendMessage(Connection::notificationChannel, acknowledgement.toByteArray());
}

void Client::interruptReceive()
{
    if (m_connection->channelCount() >= 2)
        m_connection->wake(Connection::notificationChannel);
}

bool Client::hasPendingNotification()
{
    return m_connection->channelCount() >= 2 &&
           m_connection->hasPendingMessage(Connection::notificationChannel);
}

} // namespace Kestravion::IPC
