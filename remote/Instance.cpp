// The client proxy of one server object: reference counting through the server's registry.
#include "remote/Instance.h"

#include <Kestravion/Context.h>
#include <Kestravion/Exception.h>
#include <Kestravion/ExceptionFactory.h>

#include "foundation/messages/ZQLogger.h"
#include "remote/Client.h"
#include "remote/SharedMemoryRegistry.h"

#include <exception>
#include <memory>
#include <utility>

namespace KVR {

Instance::Instance(Client* client, std::int32_t instanceID, Kestravion::Type type)
    : m_client(client)
    , m_instanceID(instanceID)
    , m_type(std::move(type))
    , m_isContext(m_type == Kestravion::Context::type())
{
    m_client->incref();
    if (m_isContext)
        SharedMemoryRegistry::acquire();
}

Instance::~Instance()
{
    if (const auto registry = SharedMemoryRegistry::instance())
        registry->remove(this);
    if (!m_isContext) {
        m_client->decref();
        return;
    }
    // The client stays alive through the reference it was made with, which this proxy owns and gives
    // back last, once the connection is closed.
    m_client->decref();
    SharedMemoryRegistry::release();
    try {
        m_client->disconnect();
    } catch (const std::exception& failure) {
        Kestravion::Utils::writeLog(Kestravion::Utils::ZQ_LOG_WARNING, "closing the connection failed: %",
                                    failure.what());
    }
    // The ordinary proxies hold references on the client, and no removal notice can end them now.
    m_client->dropInstances();
    m_client->decref();
    // Ends the use of the process logger that making the connection began.
    Kestravion::Utils::ZQLogger::release();
}

std::int32_t Instance::typeID() const
{
    return m_type.typeID();
}

void Instance::incref()
{
    // The caller holds a count of its own (a handle or a transfer), so the proxy outlives this call.
    if (m_vanished)
        throw Kestravion::PArgumentException::create("FIXME", "invalid object ID");
    m_localCount.fetch_add(1);
    try {
        Client::acquireInstance(m_client, m_instanceID);
    } catch (...) {
        // No reference was taken, so no handle will give one back.
        releaseLocal();
        throw;
    }
}

void Instance::decref()
{
    std::exception_ptr refusal;
    try {
        releaseTransfer();
    } catch (const Kestravion::ArgumentException&) {
        // The server does not know the id (a reference it never counted, as a handle takes over the one
        // that came with an object reference unchecked): the proxy can serve nothing, so it leaves the
        // table and ends with its last handle.
        m_client->removeInstance(m_instanceID);
        refusal = std::current_exception();
    } catch (...) {
        refusal = std::current_exception();
    }
    // The handle's reference is gone whatever the server answered. This may destroy the proxy: nothing
    // below may touch it.
    releaseLocal();
    if (refusal)
        std::rethrow_exception(refusal);
}

void Instance::releaseTransfer()
{
    if (m_vanished)
        return;
    try {
        // The context's own release belongs to the quit path.
        Client::releaseInstance(m_client, m_instanceID,
                                m_isContext ? Client::ReplyWait::Kind::Quit : Client::ReplyWait::Kind::Quick);
    } catch (const Kestravion::TransportException&) {
        // The connection is gone, and the server's count with it.
    }
}

void Instance::releaseLocal()
{
    if (m_localCount.fetch_sub(1) == 1)
        m_client->release(this);
}

Kestravion::Type Instance::getType() const
{
    return m_type;
}

Client* Instance::getClient() const
{
    return m_client;
}

std::int32_t Instance::getInstanceID() const
{
    return m_instanceID;
}

void Instance::localIncref()
{
    m_localCount.fetch_add(1);
}

bool Instance::isRunning() const
{
    return m_running.load();
}

void Instance::setRunning(bool running)
{
    m_running.store(running);
}

} // namespace KVR
