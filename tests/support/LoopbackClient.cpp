// A client connection served inside the test process.
#include "support/LoopbackClient.h"

#include <Kestravion/Exception.h>

#include "foundation/messages/UException.h"

#include <utility>

namespace Kestravion::Test {

LoopbackClient::LoopbackClient(TestContext& server)
    : m_server(server)
{}

void LoopbackClient::setMethodHandler(MethodHandler handler)
{
    m_methodHandler = std::move(handler);
}

void LoopbackClient::lock()
{
    m_lock.acquire();
}

void LoopbackClient::unlock()
{
    m_lock.release();
}

void LoopbackClient::connect(unsigned, const std::string&)
{
    m_connected = true;
}

void LoopbackClient::disconnect()
{
    m_connected = false;
    ++m_disconnects;
}

bool LoopbackClient::isConnected()
{
    return m_connected;
}

Utils::ByteArray LoopbackClient::call(const Utils::ByteArray& request)
{
    Utils::Threading::RecursiveAutoLock lock(m_lock);
    if (!m_connected)
        throw Utils::UInvalidOperationException("IPC socket not opened");
    Utils::BinaryReader reader(request.data(), request.size());
    const std::int32_t kind = reader.readInt();
    {
        Utils::Threading::AutoLock counting(m_requestsLock);
        ++m_requests[kind];
    }
    Utils::BinaryWriter reply;
    if (kind >= 0) {
        if (!m_methodHandler)
            throw Utils::UIOException("unexpected request");
        m_methodHandler(kind, reader, reply);
        return reply.toByteArray();
    }
    try {
        switch (kind) {
        case -1:
            m_server.acquireObject(reader.readInt());
            break;
        case -2:
            m_server.releaseObject(reader.readInt());
            break;
        case -3:
            m_server.setRunning(reader.readBool());
            break;
        default:
            throw Utils::UIOException("unexpected request");
        }
        reply.write(0);
    } catch (const Exception& failure) {
        reply.write(1);
        reply.write(failure.getMessage());
    }
    return reply.toByteArray();
}

Utils::ByteArray LoopbackClient::receiveNotification()
{
    throw Utils::UIOException("no notification");
}

void LoopbackClient::acknowledgeNotification()
{}

void LoopbackClient::interruptReceive()
{}

bool LoopbackClient::hasPendingNotification()
{
    return false;
}

void LoopbackClient::deliverNotifications()
{
    for (const std::vector<std::int32_t>& notification : m_server.takeNotifications()) {
        if (notification.size() == 2 && notification[0] == -1)
            removeInstance(notification[1]);
    }
}

void LoopbackClient::breakConnection()
{
    m_connected = false;
}

int LoopbackClient::requests(std::int32_t kind) const
{
    Utils::Threading::AutoLock lock(m_requestsLock);
    const auto found = m_requests.find(kind);
    return found == m_requests.end() ? 0 : found->second;
}

LoopbackConnection::LoopbackConnection(Lifetimes* serverLifetimes)
    : m_server(make<Fake<TestContext>>(serverLifetimes))
    , m_client(make<LoopbackClient>(*m_server))
{
    // The listener registers the connection's context in its own registry (id 0), which keeps it alive.
    const std::int32_t contextID = m_server->getObjectID(m_server);
    m_server->decref();
    // The client's creation reference passes to the Context proxy; the fixture holds one more.
    m_client->incref();
    m_client->connect(2, "127.0.0.1");
    m_client->setContextID(contextID);
    KVR::Instance* proxy = m_client->getInstance(contextID, Context::type());
    context = Context(static_cast<void*>(static_cast<KVR::InstanceBase*>(proxy)));
    proxy->decref();
}

Interface LoopbackConnection::send(InterfaceImpl* object, const Type& type)
{
    const std::int32_t id = m_server->getObjectID(object);
    if (id == -1)
        return Interface();
    KVR::Instance* proxy = m_client->getInstance(id, type);
    Interface handle;
    try {
        handle = Interface(static_cast<void*>(static_cast<KVR::InstanceBase*>(proxy)));
    } catch (...) {
        // The transfer reference goes back also when the handle cannot be made.
        proxy->releaseTransfer();
        throw;
    }
    proxy->releaseTransfer();
    return handle;
}

LoopbackConnection::~LoopbackConnection()
{
    context.unset();
    m_client->deliverNotifications();
    m_client->decref();
    m_server->invalidate();
    m_server->detachSelf();
    m_server->decref();
}

} // namespace Kestravion::Test
