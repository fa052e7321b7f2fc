// ServerConnectionListener: the server program's listener, giving each client connection a context server
// of its own and telling the live contexts when a client comes or goes.
#pragma once

#include "foundation/threads/Mutex.h"
#include "foundation/threads/ThreadSafety.h"
#include "ipc/session/ConnectionListener.h"
#include "server/ClientEventRaiser.h"

#include <cstdint>
#include <string>

namespace Kestravion {

// Each connection's context is a Core::ContextServer bound to it and attached to the device manager,
// registered in its own object registry under id 0, which the client receives as its context id; from then
// on that registry entry keeps it alive, and the connection's request thread holds one more reference. At
// the connection's end it is disposed (nodes, devices and control given up), its own entry is cleared and
// that entry's reference dropped, so that the request thread's reference is the last.
//
// The devices are opened for the first client that the base has accepted (its peer checked) and stay open
// until the accept loop has ended, between clients too. When they cannot be opened for the first client,
// the ERROR line gives the reason, the client gets it as an InitializationException, and the loop ends
// (EndReason::DevicesFailed).
//
// Arrivals and departures are raised as ClientConnected and ClientDisconnected to every live context
// (each to itself), without waiting for acknowledgements, by a worker of this listener: the listener's
// threads never wait for a client's socket. Logs nothing else of its own; the base logs the connections.
class ServerConnectionListener : public IPC::ConnectionListener
{
public:
    ServerConnectionListener(IPC::RequestDispatcher dispatcher, int maxIdleSeconds, std::uint16_t port);
    ~ServerConnectionListener() override;

    // The base's accept loop, then the devices let go.
    int run(void* data) override;

    void releaseContext(IPC::SocketConnection& connection, ContextImpl* context,
                        std::int32_t contextID) override;
    void createContext(IPC::SocketConnection& connection, ContextImpl*& context,
                       std::int32_t& contextID) override;
    void onClientConnected(const std::string& processName, int processID, const std::string& address,
                           int port) override;
    void onClientDisconnected(const std::string& processName, int processID, const std::string& address,
                              int port) override;

private:
    // Opens the devices for the first client; a failure passes on, and the listener ends after it.
    void holdDevices();
    void releaseDevices();

    ClientEventRaiser m_raiser;
    Utils::Threading::Mutex m_devicesLock;
    bool m_holdsDevices KESTRAVION_GUARDED_BY(m_devicesLock) = false;
};

} // namespace Kestravion
