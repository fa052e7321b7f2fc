// A connection listener whose four operations the test supplies, run on a thread of its own, and the
// contexts it makes by default.
#pragma once

#include "core/context/ContextServer.h"
#include "foundation/Thread.h"
#include "ipc/dispatch/Dispatcher.h"
#include "ipc/session/ConnectionListener.h"
#include "support/Eventually.h"
#include "support/FakeObjects.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace Kestravion::Test {

// By default each client gets a fresh TestContext registered as id 0, released as the server does; a test
// replaces an operation by assigning its function before start().
class TestListener : public IPC::ConnectionListener
{
public:
    // A test that watches the requests passes a dispatcher that ends in KVR::dispatchRequest.
    explicit TestListener(int maxIdleSeconds = 3600, int port = 0,
                          IPC::RequestDispatcher dispatcher = KVR::dispatchRequest)
        : IPC::ConnectionListener(dispatcher, maxIdleSeconds, port)
        , m_thread(this, nullptr, "ConnectListener")
    {}

    ~TestListener() override { stop(); }

    // Starts the accept loop and waits until it listens; false when it could not.
    bool start()
    {
        m_thread.start(true);
        return eventually([this] { return boundPort() != -1 || m_ended.load(); }) && boundPort() != -1;
    }

    // Asks the loop to end and waits for it; the next accept time-out sees the request.
    void stop() { m_thread.stop(true); }

    // Whether the accept loop has returned (idle shut-down, or stop()).
    bool ended() const { return m_ended.load(); }

    int run(void* data) override
    {
        const int result = IPC::ConnectionListener::run(data);
        m_ended = true;
        return result;
    }

    std::function<void(IPC::SocketConnection&, ContextImpl*&, std::int32_t&)> create =
            [](IPC::SocketConnection&, ContextImpl*& context, std::int32_t& id) {
                TestContext* made = make<TestContext>();
                id = made->getObjectID(made);
                context = made;
            };
    std::function<void(IPC::SocketConnection&, ContextImpl*, std::int32_t)> release =
            [](IPC::SocketConnection&, ContextImpl* context, std::int32_t) {
                context->invalidate();
                context->detachSelf();
                context->decref();
            };
    std::atomic<int> connected{0};
    std::atomic<int> disconnected{0};

    // Gives each client a context of the core, made and released as the server program's listener does:
    // bound to the connection and attached to the device manager, registered under its own id, which the
    // client gets as its context id; at the end disposed (its nodes, devices and control given up), its own
    // entry cleared and that entry's reference dropped. The request thread takes over the creation
    // reference and drops it last. Call before start().
    void serveWithContextServers()
    {
        create = [](IPC::SocketConnection& connection, ContextImpl*& context, std::int32_t& id) {
            Utils::SmartPtr<Core::ContextServer> made = Utils::makeCounted<Core::ContextServer>(connection);
            made->attachToDeviceManager();
            id = made->getObjectID(made.get());
            context = made.detach();
        };
        release = [](IPC::SocketConnection&, ContextImpl* context, std::int32_t) {
            if (Core::ContextServer* server = Core::ContextServer::fromCaller(context))
                server->dispose();
            context->detachSelf();
            context->decref();
        };
    }

    using IPC::ConnectionListener::setProcRoot;

    // The process of the client reported connected last.
    std::pair<int, std::string> lastPeer()
    {
        std::lock_guard<std::mutex> lock(m_peerLock);
        return m_lastPeer;
    }

    void createContext(IPC::SocketConnection& connection, ContextImpl*& context, std::int32_t& id) override
    {
        create(connection, context, id);
    }
    void releaseContext(IPC::SocketConnection& connection, ContextImpl* context, std::int32_t id) override
    {
        release(connection, context, id);
    }
    void onClientConnected(const std::string& processName, int processId, const std::string&, int) override
    {
        {
            std::lock_guard<std::mutex> lock(m_peerLock);
            m_lastPeer = {processId, processName};
        }
        ++connected;
    }
    void onClientDisconnected(const std::string&, int, const std::string&, int) override { ++disconnected; }

private:
    Utils::Threading::Thread m_thread;
    std::atomic<bool> m_ended{false};
    std::mutex m_peerLock;
    std::pair<int, std::string> m_lastPeer{-2, ""};
};

} // namespace Kestravion::Test
