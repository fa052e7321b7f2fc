// The request thread of a server connection: set-up, handshake, request loop and teardown.
#include "ipc/session/ServerRunnable.h"

#include <Kestravion/ExceptionFactory.h>

#include "foundation/messages/UException.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "ipc/session/ConnectionListener.h"
#include "ipc/session/SetUpFrames.h"
#include "ipc/transport/Frame.h"
#include "remote/ReplyStatus.h"

#include <unistd.h>

#include <exception>
#include <optional>
#include <string>

namespace Kestravion::IPC {

namespace {

constexpr const char* versionRefusal = "Version mismatch between client and server - cannot create context";
constexpr const char* ownUserOnly = "it serves only the processes of its own user";

// A reply that no frame can carry goes back as a transport failure of the call: the caller gets its
// exception, and the connection goes on.
Utils::ByteArray fittingReply(const Utils::ByteArray& reply)
{
    if (reply.size() <= FrameLimits::maxPayloadLength)
        return reply;
    Utils::BinaryWriter failure;
    KVR::writeException(failure,
                        PTransportException::create(
                                Utils::Format("a reply of % bytes is above the frame limit") % reply.size()));
    return failure.toByteArray();
}

Utils::ByteArray int32Payload(std::int32_t value)
{
    Utils::BinaryWriter writer;
    writer.write(static_cast<int>(value));
    return writer.toByteArray();
}

// A set-up that failed: a broken request is an error, a client that left meanwhile is not (its connection
// ends as a served one does).
void logSetUpFailure(const Utils::UException& failure)
{
    const bool left = dynamic_cast<const ConnectionEnded*>(&failure) != nullptr;
    Utils::writeLog(left ? Utils::ZQ_LOG_WARNING : Utils::ZQ_LOG_ERROR, "%", failure.message());
}

// Why the peer is refused, or none: a peer of another user could take every camera, and one whose socket
// cannot be found is not trusted either.
std::optional<std::string> peerUserRefusal(const SocketConnection& connection)
{
    const int user = connection.peerUserId();
    if (user == -1)
        return "the peer's socket was not found";
    if (user != 0 && static_cast<uid_t>(user) != ::getuid())
        return std::string(Utils::Format("peer of user % refused") % user);
    return std::nullopt;
}

} // namespace

ServerRunnable::ServerRunnable(ConnectionListener& listener, SocketConnection& connection,
                               RequestDispatcher dispatcher)
    : m_listener(listener)
    , m_connection(connection)
    , m_dispatcher(dispatcher)
{}

ServerRunnable::~ServerRunnable() = default;

int ServerRunnable::run(void*)
{
    if (!setUp()) {
        if (!m_refused) {
            try {
                m_connection.close();
            } catch (const Utils::UException& failure) {
                Utils::writeLog(Utils::ZQ_LOG_ERROR, "close error: %", failure.message());
            }
        }
        return 0;
    }
    m_reportedConnected = true;
    m_listener.reportConnect(m_connection);
    if (checkLegacyFlag() && checkClientVersion(*m_context, m_connection))
        serveRequests();
    tearDown();
    return 0;
}

bool ServerRunnable::setUp()
{
    try {
        m_connection.identifyPeer(m_listener.m_procRoot);
        if (const std::optional<std::string> refusal = peerUserRefusal(m_connection)) {
            Utils::writeLog(Utils::ZQ_LOG_WARNING, "ConnectionListener: connection error: %", *refusal);
            m_refused = ConnectionListener::sendRefusal(m_connection, ownUserOnly);
            return false;
        }
        m_connection.setByteLimits(FrameLimits::serverQueuedBytes, m_listener.m_queuedInAll.get(),
                                   FrameLimits::serverUnsharedBytes);
        const auto [header, payload] = m_connection.receiveMessage(std::chrono::steady_clock::now() +
                                                                   FrameLimits::firstFrameTimeout);
        const int channels = SetUpFrames::readChannelCount(payload);
        m_connection.setChannelCount(channels, FrameLimits::serverQueueCapacity);
        if (channels >= 2)
            m_connection.setLeadChannel(Connection::requestChannel);
    } catch (const Utils::UException& failure) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "ConnectionListener: connection error: %", failure.message());
        return false;
    }
    try {
        return m_listener.makeContext(m_connection, m_context, m_contextID);
    } catch (const InitializationException& failure) {
        refuseSetUp(failure);
        // Only now: the loop's end shuts every connection down, this one's answer with it.
        m_listener.endListening(ConnectionListener::EndReason::DevicesFailed);
        return false;
    }
}

void ServerRunnable::refuseSetUp(const Exception& reason)
{
    try {
        // The set-up request: the client reads the answer where it waits for its context id, and raises it.
        const auto now = std::chrono::steady_clock::now();
        if (!m_connection.receive(Connection::requestChannel, now + FrameLimits::firstFrameTimeout))
            return;
        Utils::BinaryWriter refusal;
        KVR::writeException(refusal, reason);
        m_connection.send(Connection::requestChannel, refusal.toByteArray());
        m_connection.shutdownSending();
        // A close with the client's frames unread would reset the connection under the answer: wait for the
        // client's end, which comes once it has read it.
        const auto lingerEnd = std::chrono::steady_clock::now() + ConnectionListener::refusalLinger;
        try {
            while (m_connection.receive(Connection::requestChannel, lingerEnd)) {
            }
        } catch (const ConnectionEnded&) {
            // The client has read the answer and gone, as it should.
        }
    } catch (const Utils::UException& failure) {
        // The client left: nobody is waiting for the answer.
        logSetUpFailure(failure);
    }
}

bool ServerRunnable::checkLegacyFlag()
{
    try {
        if (!SetUpFrames::readLegacyFlag(m_connection.receive(Connection::requestChannel))) {
            m_connection.send(Connection::requestChannel, int32Payload(m_contextID));
            return true;
        }
        m_connection.send(Connection::requestChannel, Utils::ByteArray());
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "Failed to create context - client version is prior to 1.4");
    } catch (const Utils::UException& failure) {
        logSetUpFailure(failure);
    }
    return false;
}

bool ServerRunnable::checkClientVersion(ContextImpl& context, SocketConnection& connection)
{
    try {
        const std::optional<ContextImpl::ClientInfo> accepted =
                SetUpFrames::readVersionRequest(connection.receive(Connection::requestChannel));
        if (accepted) {
            context.setClientInfo(*accepted);
            connection.send(Connection::requestChannel,
                            int32Payload(static_cast<int>(KVR::ReplyStatus::Success)));
            return true;
        }
        Utils::BinaryWriter refusal;
        refusal.write(static_cast<int>(KVR::ReplyStatus::VersionRefused));
        refusal.write(versionRefusal);
        connection.send(Connection::requestChannel, refusal.toByteArray());
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "Version mismatch between client and server");
    } catch (const Utils::UException& failure) {
        logSetUpFailure(failure);
    }
    return false;
}

void ServerRunnable::serveRequests()
{
    while (!m_connection.isClosed()) {
        try {
            const Utils::ByteArray request = m_connection.receive(Connection::requestChannel);
            m_connection.send(Connection::requestChannel, fittingReply(m_dispatcher(m_context, request)));
        } catch (const ConnectionEnded&) {
            // The client left; a connection that broke was reported where it broke.
            return;
        } catch (const Utils::UException& failure) {
            Utils::writeLog(Utils::ZQ_LOG_WARNING, "%", failure.message());
            return;
        } catch (const std::exception& failure) {
            // The dispatcher answers every failure it knows; anything else ends this connection only.
            Utils::writeLog(Utils::ZQ_LOG_WARNING, "request failed: %", failure.what());
            return;
        }
    }
}

void ServerRunnable::tearDown()
{
    try {
        m_connection.shutdown();
        m_connection.close();
        // Wakes a thread that waits for an acknowledgement this client will never send.
        if (m_connection.channelCount() >= 2)
            m_connection.wake(Connection::notificationChannel);
    } catch (const Utils::UException& failure) {
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "close error: %", failure.message());
    }
    m_listener.releaseContext(m_connection, m_context, m_contextID);
    releaseContext();
}

void ServerRunnable::releaseContext()
{
    // Threads raising events may still hold the context for a moment; a holder that never lets go must
    // not keep this connection's thread, and with it the listener's reaping, for ever.
    const auto deadline = std::chrono::steady_clock::now() + lastReferenceWait;
    while (!m_context->decrefIfLastRef()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            Utils::writeLog(Utils::ZQ_LOG_WARNING,
                            "context % still held after the connection ended; letting go", m_contextID);
            m_context->decref();
            break;
        }
        ContextImpl::waitGlobalSignal();
    }
    m_context = nullptr;
}

} // namespace Kestravion::IPC
