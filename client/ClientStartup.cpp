// The client context: connection set-up, version handshake and the event loop over the server's
// notifications.
#include "client/ClientStartup.h"

#include "client/ServerLauncher.h"
#include "events/NotificationDecoder.h"
#include "events/NotificationFormat.h"
#include "foundation/counting/MakeCounted.h"
#include "foundation/messages/UException.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/serialisation/BinaryReader.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "foundation/threads/Mutex.h"
#include "ipc/transport/Client.h"
#include "ipc/transport/ReplyTimeout.h"
#include "remote/ExceptionFactoryPrivate.h"
#include "remote/Instance.h"
#include "remote/ReplyStatus.h"
#include "remote/SdkVersion.h"

#include <exception>
#include <optional>
#include <string>
#include <variant>

namespace Kestravion::Core {

namespace {

constexpr int setUpAttempts = 2;
// The server's answers to a handshake, from the statuses both ends read: its acceptance, or its refusal,
// which is followed by the reason.
constexpr auto handshakeAccepted = static_cast<std::int32_t>(KVR::ReplyStatus::Success);
constexpr auto handshakeRefused = static_cast<std::int32_t>(KVR::ReplyStatus::VersionRefused);
// A server that refuses the connection answers the set-up with a status and its reason instead of a
// context id: this one when it serves its maximum of connections, the InitializationException's when it
// cannot make a context for any client (its devices cannot be opened).
constexpr auto connectionRefused = static_cast<std::int32_t>(KVR::ReplyStatus::TransportException);
constexpr auto serverCannotStart = static_cast<std::int32_t>(KVR::ReplyStatus::VersionRefused);

// Held while a process connects to the server or starts it, so that two threads never start it twice.
Utils::Threading::Mutex createClientLock;

Utils::Threading::Mutex clientMakerLock;
ClientMaker clientMaker KESTRAVION_GUARDED_BY(clientMakerLock);

Utils::SmartPtr<KVR::Client> makeClient(std::uint16_t port)
{
    Utils::Threading::AutoLock lock(clientMakerLock);
    if (clientMaker)
        return clientMaker(port);
    return Utils::makeCounted<IPC::Client>(port);
}

// A set-up the server refused: its status and reason.
struct SetUpRefusal
{
    std::int32_t status;
    std::string reason;
};

// The set-up exchange: the legacy flag false, answered with the id of the client's context in the server
// (an int32 alone), or with the server's refusal, which is returned.
std::variant<std::int32_t, SetUpRefusal> requestContextID(KVR::Client& client)
{
    Utils::BinaryWriter request;
    request.write(false);
    const Utils::ByteArray reply =
            client.callWithin(request.toByteArray(), {KVR::Client::ReplyWait::Kind::Quick});
    Utils::BinaryReader reader(reply.data(), reply.size());
    const std::int32_t contextID = reader.readInt();
    if (reply.size() > 4 && (contextID == connectionRefused || contextID == serverCannotStart))
        return SetUpRefusal{contextID, reader.readString()};
    return contextID;
}

// Connects (starting the server for the port when needed) and sets up the connection, twice at most: a
// broken exchange is tried again, a refusal or a server that does not answer in time is not. A server that
// cannot make a context for any client raises its reason as an InitializationException, as a standalone
// context would; any other refusal is a TransportException.
std::int32_t setUp(KVR::Client& client, std::uint16_t port)
{
    for (int attempt = 1;; ++attempt) {
        {
            Utils::Threading::AutoLock lock(createClientLock);
            try {
                client.connect(ServerLauncher::channelCount, ServerLauncher::serverHost);
            } catch (const Utils::UException&) {
                ServerLauncher::ensureServerRunning(client, port);
            }
        }
        std::string failure;
        bool tryAgain = false;
        try {
            const std::variant<std::int32_t, SetUpRefusal> reply = requestContextID(client);
            if (const auto* contextID = std::get_if<std::int32_t>(&reply))
                return *contextID;
            const SetUpRefusal& refusal = std::get<SetUpRefusal>(reply);
            if (refusal.status == serverCannotStart) {
                client.disconnect();
                throw PInitializationException::create(refusal.reason);
            }
            failure = refusal.reason;
        } catch (const IPC::ReplyTimeout& late) {
            failure = late.message();
        } catch (const Utils::UException& broken) {
            failure = broken.message();
            tryAgain = true;
        }
        client.disconnect();
        if (!tryAgain || attempt == setUpAttempts)
            throw PTransportException::create(failure);
    }
}

// Only the accepting reply lets the client in: any other code is a failure, never a success.
void handshake(KVR::Client& client)
{
    try {
        Utils::BinaryWriter request;
        const Version version = sdkVersion();
        request.write(true);
        request.write(static_cast<int>(version.major));
        request.write(static_cast<int>(version.minor));
        request.write(static_cast<int>(version.patch));
        request.write(static_cast<int>(version.build));
        request.write(0u);
        const Utils::ByteArray reply =
                client.callWithin(request.toByteArray(), {KVR::Client::ReplyWait::Kind::Quick});
        Utils::BinaryReader reader(reply.data(), reply.size());
        const std::int32_t code = reader.readInt();
        if (code == handshakeRefused)
            throw PInitializationException::create(reader.readString());
        if (code != handshakeAccepted)
            throw PInitializationException::create("the server answered the handshake with code " +
                                                   std::to_string(code));
    } catch (const Utils::UException& failure) {
        client.disconnect();
        throw PTransportException::create(failure.message());
    } catch (const InitializationException&) {
        client.disconnect();
        throw;
    }
}

// Whether a notification asks for an acknowledgement, read from its head alone: for a notification whose
// decoding failed.
bool asksAcknowledgement(const Utils::ByteArray& payload)
{
    if (payload.size() < KVR::notificationHeadSize)
        return false;
    Utils::BinaryReader reader(payload.data(), payload.size());
    return reader.readInt() != KVR::releaseNotificationID && reader.readBool();
}

// Decodes one notification and acknowledges it when the server waits. When the decoder or a handler throws,
// the server is still released from its wait before the exception passes on: a handler's as it is, the
// decoder's (a notification it cannot read) as a transport failure. An acknowledgement that cannot be sent
// is a transport failure too.
void handleNotification(KVR::Client& client, const Utils::ByteArray& payload, bool discard)
{
    bool acknowledge;
    try {
        acknowledge = Kestravion_handleServerNotification(&client, payload, discard);
    } catch (...) {
        if (asksAcknowledgement(payload)) {
            try {
                client.acknowledgeNotification();
            } catch (const std::exception& failure) {
                Utils::writeLog(Utils::ZQ_LOG_WARNING, "acknowledging a notification failed: %",
                                failure.what());
            }
        }
        try {
            throw;
        } catch (const Utils::UException& failure) {
            throw PTransportException::create(failure.message());
        }
    }
    if (!acknowledge)
        return;
    try {
        client.acknowledgeNotification();
    } catch (const Utils::UException& failure) {
        // The connection broke under the notification: the loop ends as on any broken connection.
        throw PTransportException::create(failure.message());
    }
}

// One receive of the loop or the drain: a notification, a woken receive (neither payload nor failure), or a
// broken connection with the transport's message.
struct Received
{
    std::optional<Utils::ByteArray> payload;
    std::optional<std::string> failure;
};

Received receiveNext(KVR::Client& client)
{
    try {
        return {client.receiveNotification(), std::nullopt};
    } catch (const Utils::UNullMessageException&) {
        return {};
    } catch (const Utils::UException& failure) {
        return {std::nullopt, failure.message()};
    }
}

// Decodes the notifications already waiting, without running handlers: their references and shared memory
// are taken care of, nothing else happens. Failures are logged; a broken connection ends the drain.
void drainNotifications(KVR::Client& client)
{
    while (client.hasPendingNotification()) {
        const Received received = receiveNext(client);
        if (received.failure)
            return;
        if (!received.payload)
            continue;
        try {
            handleNotification(client, *received.payload, true);
        } catch (const std::exception& failure) {
            Utils::writeLog(Utils::ZQ_LOG_WARNING, "a waiting notification could not be decoded: %",
                            failure.what());
        }
    }
}

// Ends the loop's running state towards the server; false when the request failed.
bool tellServerStopped(KVR::Instance& proxy)
{
    proxy.setRunning(false);
    try {
        KVR::Client::setMainLoopRunning(proxy.getClient(), false, KVR::Client::ReplyWait::Kind::Quit);
        return true;
    } catch (const std::exception& failure) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "telling the server that the loop ended failed: %",
                        failure.what());
        return false;
    }
}

// The count a new Context proxy is made with, given back once the returned handle holds the proxy (a release
// request, as the handle's acquire counted one more), or without a request when the handle could not be
// made, which ends the proxy and with it the connection. The handle is returned as made, never copied: a
// copy costs a request pair.
struct MakerCount
{
    KVR::Instance* const proxy;
    const int exceptionsBefore = std::uncaught_exceptions();
    ~MakerCount()
    {
        if (std::uncaught_exceptions() > exceptionsBefore) {
            proxy->releaseLocal();
            return;
        }
        try {
            proxy->decref();
        } catch (const std::exception& failure) {
            Utils::writeLog(Utils::ZQ_LOG_WARNING, "giving back a reference failed: %", failure.what());
        }
    }
};

} // namespace

void setClientMaker(ClientMaker maker)
{
    Utils::Threading::AutoLock lock(clientMakerLock);
    clientMaker = std::move(maker);
}

Context createClientContext(std::uint16_t port)
{
    if (ContextImpl::getStandalone())
        throw PInvalidOperationException::create("a standalone context is active");
    Utils::ZQLogger* logger =
            Utils::ZQLogger::createInstance(Utils::ZQ_LOG_INFO, "KestravionClient", "/dev/null");
    logger->info("KestravionClient version %", std::string(sdkVersionText));

    // Until the Context proxy owns them, the client's creation reference and the logger reference are given
    // back here on failure.
    Utils::SmartPtr<KVR::Client> client;
    KVR::Instance* proxy = nullptr;
    try {
        try {
            client = makeClient(port);
        } catch (const Utils::USystemException& failure) {
            throw PInitializationException::create("cannot create a client object: " + failure.message());
        }
        const std::int32_t contextID = setUp(*client, port);
        handshake(*client);
        client->setContextID(contextID);
        proxy = client->getInstance(contextID, Context::type());
    } catch (...) {
        if (client) {
            try {
                client->disconnect();
            } catch (const std::exception& failure) {
                Utils::writeLog(Utils::ZQ_LOG_WARNING, "closing the connection failed: %", failure.what());
            }
        }
        client = {};
        Utils::ZQLogger::release();
        throw;
    }
    // The proxy owns the client's creation reference and the logger reference from here; its last count
    // closes the connection.
    [[maybe_unused]] KVR::Client* owned = client.detach();
    MakerCount makerCount{proxy};
    return Context(static_cast<void*>(static_cast<KVR::InstanceBase*>(proxy)));
}

void runClient(KVR::Instance& proxy)
{
    KVR::Client& client = *proxy.getClient();
    if (proxy.isRunning())
        throw PInvalidOperationException::create("the main event loop is already running");
    drainNotifications(client);
    proxy.setRunning(true);
    try {
        KVR::Client::setMainLoopRunning(&client, true);
    } catch (...) {
        // The loop never ran: the next run may try again.
        proxy.setRunning(false);
        throw;
    }

    std::string error;
    bool failed = false;
    try {
        while (proxy.isRunning()) {
            const Received received = receiveNext(client);
            if (received.failure) {
                error = *received.failure;
                failed = true;
                break;
            }
            if (received.payload)
                handleNotification(client, *received.payload, false);
        }
    } catch (...) {
        // A handler or the decoder threw: the loop ends as after quit, then the exception passes on.
        if (proxy.isRunning())
            tellServerStopped(proxy);
        drainNotifications(client);
        throw;
    }
    if (proxy.isRunning() && !tellServerStopped(proxy) && !failed) {
        error = "could not send request";
        failed = true;
    }
    drainNotifications(client);
    if (failed)
        throw PTransportException::create(error);
}

void quitClient(KVR::Instance& proxy)
{
    if (!proxy.isRunning())
        throw PInvalidOperationException::create("the main event loop is not running");
    proxy.setRunning(false);
    // The loop is woken even when the server could not be told, so that a program can always end; the
    // failure passes on then.
    try {
        KVR::Client::setMainLoopRunning(proxy.getClient(), false, KVR::Client::ReplyWait::Kind::Quit);
    } catch (...) {
        proxy.getClient()->interruptReceive();
        throw;
    }
    proxy.getClient()->interruptReceive();
}

} // namespace Kestravion::Core
