// The server program's own listener, run on a thread of the test process: each client gets a context of
// the core, made and released as the program does, and the live contexts hear of clients coming and going.
#pragma once

#include "ipc/dispatch/Dispatcher.h"
#include "server/ServerConnectionListener.h"

#include "ListenerOnThread.h"

#include <cstdint>
#include <string>

namespace Kestravion::Test {

// The process plays the server: it must hold the server's shared memory (SharedMemoryScope) and its camera
// kit before start(). Link KestravionServerListener.
class ServerListener : public ListenerOnThread<ServerConnectionListener>
{
public:
    // A test that watches the requests passes a dispatcher that ends in KVR::dispatchRequest.
    explicit ServerListener(int maxIdleSeconds = 3600, std::uint16_t port = 0,
                            IPC::RequestDispatcher dispatcher = KVR::dispatchRequest)
        : ListenerOnThread(dispatcher, maxIdleSeconds, port)
    {}

    ~ServerListener() override { stop(); }

    using IPC::ConnectionListener::setProcRoot;

    void onClientConnected(const std::string& processName, int processId, const std::string& address,
                           int port) override
    {
        ServerConnectionListener::onClientConnected(processName, processId, address, port);
        noteConnected(processId, processName);
    }
    void onClientDisconnected(const std::string& processName, int processId, const std::string& address,
                              int port) override
    {
        ServerConnectionListener::onClientDisconnected(processName, processId, address, port);
        noteDisconnected();
    }
};

} // namespace Kestravion::Test
