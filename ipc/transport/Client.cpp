// The client end of the local transport: connect and announce the channels, one call at a time within the
// bound of its kind, and the notification channel of the event loop.
#include "ipc/transport/Client.h"

#include "foundation/messages/Format.h"
#include "foundation/messages/UException.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "ipc/transport/ReplyTimeout.h"

namespace Kestravion::IPC {

namespace {

constexpr int defaultPort = 6809;

std::int64_t millisecondsOf(std::chrono::milliseconds duration)
{
    return static_cast<std::int64_t>(duration.count());
}

} // namespace

// Only a port with its low 16 bits at 0 is replaced: 0 and 65536 both become 6809, while other
// values are kept whole. m_port is declared before m_connection, which is built from it.
Client::Client(int port)
    : m_port((port & 0xffff) == 0 ? defaultPort : port)
    , m_connection(std::make_unique<SocketConnection>(m_port))
{}

Client::~Client()
{
    closeConnection();
}

void Client::lock()
{
    m_turn.take();
}

void Client::unlock()
{
    m_turn.give();
}

void Client::connect(unsigned channelCount, const std::string& host)
{
    if (!isValidChannelCount(channelCount))
        throw Utils::UInvalidOperationException("channel count " + std::to_string(channelCount) +
                                                " is outside the transport's range");
    m_turn.take();
    // Held adopts a turn already taken, so take() has to come first; from here the turn is given
    // back on every way out, exceptions included.
    const CallTurn::Held held(m_turn);
    // The event loop's thread reads the socket while it waits, and quit comes from another thread.
    if (channelCount > 1)
        m_connection->makeWakeable();
    m_connection->connectToServer(m_port, host);
    Utils::BinaryWriter announcement;
    announcement.write(static_cast<int>(channelCount));
    m_connection->sendMessage(Connection::requestChannel, announcement.toByteArray());
    // Reached only once the announcement has been sent; a failure to connect or send leaves the
    // count unset by this call.
    m_connection->setChannelCount(static_cast<int>(channelCount), 0);
}

void Client::disconnect()
{
    closeConnection();
}

// A thread that already holds the turn through lock() passes at once, since the turn is recursive;
// the wait concerns calls of other threads.
void Client::closeConnection()
{
    // A call that waits for its reply has its bound; a program that ends need not wait for it.
    if (!m_turn.takeBy(std::chrono::steady_clock::now() + m_quickReply)) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "closing the connection under a call still under way");
        // Closes without the turn, which the other thread still holds and gives back itself.
        closeSocket();
        return;
    }
    const CallTurn::Held held(m_turn);
    closeSocket();
}

void Client::closeSocket()
{
    // The socket is closed all the same: the client is disconnected, and has nothing to do about it.
    try {
        m_connection->close();
    } catch (const Utils::UIOException& failure) {
        Utils::writeLog(Utils::ZQ_LOG_DEBUG, "%", failure.message());
    }
}

bool Client::isConnected()
{
    // Takes no turn, so it answers even while a call waits for its reply.
    return m_connection->isOpen();
}

Utils::ByteArray Client::call(const Utils::ByteArray& request)
{
    return callWithin(request, {});
}

Utils::ByteArray Client::callWithin(const Utils::ByteArray& request, ReplyWait wait)
{
    using Kind = ReplyWait::Kind;
    const auto start = std::chrono::steady_clock::now();
    const std::chrono::milliseconds turnBound = wait.kind == Kind::Quit ? m_quickReply : m_methodReply;
    // Quick shortens the reply's wait but not the turn's, whereas Quit shortens both.
    std::optional<std::chrono::milliseconds> replyBound =
            wait.kind == Kind::Quick || wait.kind == Kind::Quit ? m_quickReply : m_methodReply;
    // With the default bounds, a control time-out of 3000 ms allows 123000 ms for the reply and -1
    // removes the bound. A time-out of 0, or a negative one other than -1, leaves the plain 120000
    // ms.
    if (wait.kind == Kind::Control && wait.controlTimeoutMs == -1)
        replyBound.reset();
    else if (wait.kind == Kind::Control && wait.controlTimeoutMs > 0)
        *replyBound += std::chrono::milliseconds(wait.controlTimeoutMs);

    // This bound runs from the start of the call, the reply's from the end of the send. The two
    // add up: a Method call can spend nearly 120 s on each before it fails.
    if (!m_turn.takeBy(start + turnBound))
        throw ReplyTimeout(Utils::Format("another request of this client has been under way for % ms") %
                           millisecondsOf(turnBound));
    const CallTurn::Held held(m_turn);
    m_connection->sendMessage(Connection::requestChannel, request);
    // The turn stays held for this whole unbounded wait, so other callers may run into their own
    // turn bound meanwhile.
    if (!replyBound)
        return m_connection->receive(Connection::requestChannel);
    if (std::optional<Utils::ByteArray> reply = m_connection->receiveBy(
                Connection::requestChannel, std::chrono::steady_clock::now() + *replyBound))
        return *reply;
    const std::string failure =
            Utils::Format("no reply from the server within % ms") % millisecondsOf(*replyBound);
    Utils::writeLog(Utils::ZQ_LOG_WARNING, "%; the connection is closed", failure);
    // Closed while the turn is still held, so that no other caller can send on this connection
    // first and take the late reply for its own.
    closeSocket();
    throw ReplyTimeout(failure);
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
    // The notification channel exists only when at least two channels were announced; for a client
    // with one there is no reader to wake, and this does nothing.
    if (m_connection->channelCount() >= 2)
        m_connection->wake(Connection::notificationChannel);
}

bool Client::hasPendingNotification()
{
    // The count is tested first, so a client with a single channel gets false without its missing
    // queue being asked.
    return m_connection->channelCount() >= 2 &&
           m_connection->hasPendingMessage(Connection::notificationChannel);
}

void Client::setReplyBounds(std::chrono::milliseconds quick, std::chrono::milliseconds method)
{
    // Plain fields that callWithin() and closeConnection() read without a lock, so they are to be
    // set before other threads use the client.
    m_quickReply = quick;
    m_methodReply = method;
}

} // namespace Kestravion::IPC
