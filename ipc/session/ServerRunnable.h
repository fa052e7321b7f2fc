// IPC::ServerRunnable: the request thread of one server connection, from its first frame to its teardown.
#pragma once

#include <Kestravion/Exception.h>

#include "foundation/serialisation/ByteArray.h"
#include "foundation/threads/Runnable.h"
#include "ipc/transport/SocketConnection.h"
#include "remote/ContextImpl.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

namespace Kestravion::IPC {

class ConnectionListener;

// The request dispatcher's shape: the connection's context and one request payload in, the reply out.
using RequestDispatcher = Utils::ByteArray (*)(ContextImpl* context, const Utils::ByteArray& request);

// Runs on its own thread, started by the listener right after accept, so that a client that is slow to
// send its first frame holds up nobody else. In order: the peer check (same user or root; any other peer,
// or one whose socket is not found, gets the reply "KestravionServer refused the connection: it serves only
// the processes of its own user", as a client past the connection maximum gets its own), the first frame
// with the channel count (within the first-frame time-out), the context from the listener, the legacy and
// version handshake, then the requests one at a time until the connection ends; then the teardown and the
// release of the context. The request channel leads the connection's receivers: this thread reads each
// request straight from the socket, and the acknowledgements it meets meanwhile go to the threads that
// wait for them. The connection and the listener outlive it (the connection list owns the connection).
class ServerRunnable : public Utils::Threading::Runnable
{
public:
    ServerRunnable(ConnectionListener& listener, SocketConnection& connection, RequestDispatcher dispatcher);
    ~ServerRunnable() override;

    int run(void* data) override;

    // Whether the listener reported the client connected (its set-up got that far), so that its end is
    // reported too. Any thread.
    bool reportedConnected() const { return m_reportedConnected.load(); }
    // Whether the peer was refused and told why: the connection is left open, its sending ended, for the
    // listener to keep until the client has read the reply. Any thread, once the run has ended.
    bool refused() const { return m_refused.load(); }

    // Steps 4 and 5 of the set-up: reads the version request, records an accepted client in the context
    // and answers; false when refused or broken. Request thread.
    static bool checkClientVersion(ContextImpl& context, SocketConnection& connection);

    // How long the teardown waits for the other holders of the context to let it go before it gives up its
    // own reference and leaves the rest to them.
    static constexpr std::chrono::milliseconds lastReferenceWait{5000};

private:
    // The first frame and the context; false (logged) when the client is refused.
    bool setUp();
    // Answers the client's set-up request with the reason no context can be made for it, and keeps the
    // connection until the client has read it.
    void refuseSetUp(const Exception& reason);
    // The legacy flag: true when a current client asked, after the context id went back.
    bool checkLegacyFlag();
    void serveRequests();
    void tearDown();
    void releaseContext();

    ConnectionListener& m_listener;
    SocketConnection& m_connection;
    const RequestDispatcher m_dispatcher;
    ContextImpl* m_context = nullptr;
    std::int32_t m_contextID = -1;
    std::atomic<bool> m_reportedConnected{false};
    std::atomic<bool> m_refused{false};
};

} // namespace Kestravion::IPC
