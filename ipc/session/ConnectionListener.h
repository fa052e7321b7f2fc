// IPC::ConnectionListener: the server's accept loop on 127.0.0.1, abstract over how contexts are made.
#pragma once

#include "foundation/Runnable.h"
#include "ipc/session/ServerRunnable.h"
#include "ipc/transport/SocketConnection.h"
#include "remote/ContextImpl.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace Kestravion::IPC {

// Accepts clients and gives each a request thread at once (ServerRunnable does the rest of the set-up),
// reaps finished connections, and ends after the maximum time with no client (counted in whole idle
// accept seconds once the first client came; maximum 0 ends after the first idle second). What a client's
// context needs (the devices) is the subclass's to open, once a client has passed the peer check.
//
// The server program derives from it and supplies the four operations. createContext and
// onClientConnected run on the connection's request thread, serialised by the listener; releaseContext on
// the request thread; onClientDisconnected on the listener thread.
class ConnectionListener : public Utils::Threading::Runnable
{
public:
    // Why the accept loop ended: the program that runs it tells a failure apart from a normal end.
    enum class EndReason
    {
        NotEnded,
        // No client for the maximum time after the last one, or none within the first-client time-out.
        Idle,
        // exit() was called, for example on a termination signal.
        ExitRequested,
        // The listening socket could not be made (the port is taken, for one).
        ListenFailed,
        // The subclass could not open the devices for its first client (endListening).
        DevicesFailed,
    };

    ConnectionListener(RequestDispatcher dispatcher, int maxIdleSeconds, int port);
    ~ConnectionListener() override;

    // The accept loop; returns 0 when it ends. Run once, on the listener's thread.
    int run(void* data) override;
    // Also wakes an accept in progress, so the loop ends at once rather than at its next time-out.
    void exit() override;

    // Set once run() has returned; NotEnded before. Any thread.
    EndReason endReason() const { return m_endReason.load(); }
    static bool isFailure(EndReason reason)
    {
        return reason == EndReason::ListenFailed || reason == EndReason::DevicesFailed;
    }

    // Ends the loop when no client has come within this time of the start of listening; without one the
    // loop waits for its first client without limit. Set before run().
    void setFirstClientTimeout(std::chrono::milliseconds timeout) { m_firstClientTimeout = timeout; }

    // The port the listener is bound to, once run() is listening (-1 before); for tests and the server.
    int boundPort() const { return m_boundPort.load(); }

    // Once the connection is shut down and closed. The connection is freed with its entry once this
    // connection's thread has ended, while others may still hold the context: from the return on, the
    // context must not reach the connection.
    virtual void releaseContext(SocketConnection& connection, ContextImpl* context,
                                std::int32_t contextID) = 0;
    // A new context for the connection, with the reference the caller takes over, and its id.
    virtual void createContext(SocketConnection& connection, ContextImpl*& context,
                               std::int32_t& contextID) = 0;
    virtual void onClientConnected(const std::string& processName, int processID, const std::string& address,
                                   int port) = 0;
    virtual void onClientDisconnected(const std::string& processName, int processID,
                                      const std::string& address, int port) = 0;

    void reportDisconnect(SocketConnection& connection);

protected:
    // Where new peers are looked up; tests give a made-up process file system. Set before run().
    void setProcRoot(std::string procRoot) { m_procRoot = std::move(procRoot); }
    // Ends the accept loop for a reason of the subclass's, such as devices that cannot be opened for any
    // client; the first reason given holds. Any thread (createContext's, typically).
    void endListening(EndReason reason);

private:
    friend class ServerRunnable;

    // What the request thread asks of the subclass, one connection at a time.
    bool makeContext(SocketConnection& connection, ContextImpl*& context, std::int32_t& contextID);
    void reportConnect(SocketConnection& connection);
    void handle(std::unique_ptr<SocketConnection> connection);
    // The loop's end: closes the listening socket, ends every connection and notes why.
    void end(EndReason reason);

    SocketConnection m_listening;
    // Readable once exit() was called (an eventfd; -1 if none could be made, and the loop then sees the
    // request at its next accept time-out).
    int m_wake = -1;
    const RequestDispatcher m_dispatcher;
    const std::int64_t m_maxIdleMilliseconds;
    std::atomic<int> m_boundPort{-1};
    std::atomic<EndReason> m_endReason{EndReason::NotEnded};
    std::optional<std::chrono::milliseconds> m_firstClientTimeout;
    std::string m_procRoot = "/proc";
    std::atomic<EndReason> m_requestedEnd{EndReason::NotEnded};
    Utils::Threading::Mutex m_subclassLock;
};

} // namespace Kestravion::IPC
