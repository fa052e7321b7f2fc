// A connection listener whose four operations the test supplies, run on a thread of its own, and the
// contexts it makes by default.
#pragma once

#include "ipc/dispatch/Dispatcher.h"
#include "ipc/session/ConnectionListener.h"
#include "support/FakeObjects.h"

#include "ListenerOnThread.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Kestravion::Test {

// By default each client gets a fresh TestContext registered as id 0, released as the server does; a test
// replaces an operation by assigning its function before start(). For contexts of the core made as the
// server program makes them, see ServerListener.h.
class TestListener : public ListenerOnThread<IPC::ConnectionListener>
{
public:
    // A test that watches the requests passes a dispatcher that ends in KVR::dispatchRequest.
    explicit TestListener(int maxIdleSeconds = 3600, int port = 0,
                          IPC::RequestDispatcher dispatcher = KVR::dispatchRequest)
        : ListenerOnThread(dispatcher, maxIdleSeconds, port)
    {}

    ~TestListener() override { stop(); }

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

    using IPC::ConnectionListener::setListeningEndCalls;
    using IPC::ConnectionListener::setProcRoot;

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
        noteConnected(processId, processName);
    }
    void onClientDisconnected(const std::string&, int, const std::string&, int) override
    {
        noteDisconnected();
    }
};

} // namespace Kestravion::Test
