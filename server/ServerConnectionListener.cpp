// The server program's listener: a context server per connection, and the client events.
#include "server/ServerConnectionListener.h"

#include <Kestravion/Exception.h>

#include "core/context/ContextServer.h"
#include "core/devices/DeviceManager.h"
#include "foundation/counting/MakeCounted.h"
#include "foundation/counting/SmartPtr.h"
#include "foundation/messages/ZQLogger.h"

namespace Kestravion {

ServerConnectionListener::ServerConnectionListener(IPC::RequestDispatcher dispatcher, int maxIdleSeconds,
                                                   std::uint16_t port)
    : IPC::ConnectionListener(dispatcher, maxIdleSeconds, port)
{}

ServerConnectionListener::~ServerConnectionListener()
{
    releaseDevices();
}

int ServerConnectionListener::run(void* data)
{
    const int result = IPC::ConnectionListener::run(data);
    // Every connection's context is gone with the loop's end.
    releaseDevices();
    return result;
}

void ServerConnectionListener::holdDevices()
{
    Utils::Threading::AutoLock lock(m_devicesLock);
    if (m_holdsDevices)
        return;
    try {
        Core::DeviceManager::instance();
    } catch (const InitializationException& failure) {
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "%", failure.getMessage());
        throw;
    }
    m_holdsDevices = true;
}

void ServerConnectionListener::releaseDevices()
{
    Utils::Threading::AutoLock lock(m_devicesLock);
    if (!m_holdsDevices)
        return;
    Core::DeviceManager::release();
    m_holdsDevices = false;
}

void ServerConnectionListener::createContext(IPC::SocketConnection& connection, ContextImpl*& context,
                                             std::int32_t& contextID)
{
    holdDevices();
    // Bound to a connection, the context takes no single-instance lock and leaves the shared memory to the
    // program, which made it before the listener ran.
    Utils::SmartPtr<Core::ContextServer> made = Utils::makeCounted<Core::ContextServer>(connection);
    made->attachToDeviceManager();
    // The registry is empty, so the context's own entry is id 0; it takes a reference of its own, and the
    // creation reference goes to the request thread, which drops it last.
    contextID = made->getObjectID(made.get());
    context = made.detach();
}

void ServerConnectionListener::releaseContext(IPC::SocketConnection&, ContextImpl* context, std::int32_t)
{
    if (Core::ContextServer* server = Core::ContextServer::fromCaller(context)) {
        server->dispose();
        // Raises still under way may keep the context beyond the connection, which goes with its entry.
        server->detachConnection();
    }
    context->detachSelf();
    context->decref();
}

void ServerConnectionListener::onClientConnected(const std::string& processName, int processID,
                                                 const std::string& address, int port)
{
    m_raiser.post(ClientEventRaiser::Kind::Connected, {processName, processID, address, port});
}

void ServerConnectionListener::onClientDisconnected(const std::string& processName, int processID,
                                                    const std::string& address, int port)
{
    m_raiser.post(ClientEventRaiser::Kind::Disconnected, {processName, processID, address, port});
}

} // namespace Kestravion
