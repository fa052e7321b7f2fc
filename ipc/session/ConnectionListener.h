// IPC::ConnectionListener: the server's accept loop on 127.0.0.1, abstract over how contexts are made.
#pragma once

#include "foundation/threads/Runnable.h"
#include "ipc/session/ServerRunnable.h"
#include "ipc/transport/ChannelQueue.h"
#include "ipc/transport/Frame.h"
#include "ipc/transport/SocketConnection.h"
#include "remote/ContextImpl.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Kestravion::IPC {

// Accepts clients and gives each a request thread at once (ServerRunnable does the rest of the set-up),
// reaps finished connections, and ends after the maximum time with no client (counted in whole idle
// accept seconds once the first client came; maximum 0 ends after the first idle second). What a client's
// context needs (the devices) is the subclass's to open, once a client has passed the peer check.
//
// Bounds over all clients together: at most maxConnections are served at once (those in set-up
// included); one more is refused at once, on the listener thread, with a WARNING and a reply that tells
// its client why, and costs no thread. A peer of another user is refused the same way from its request
// thread (ServerRunnable), and its connection lingers beside those once the thread has ended. The bytes the
// connections hold together count against one budget (FrameLimits::serverQueuedBytesInAll, beyond each
// connection's unshared part); a connection that would pass it is ended, as one that passes its own limit.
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
        // createContext raised InitializationException: no context can be made for any client (the devices
        // cannot be opened); the client it was for has been told why.
        DevicesFailed,
    };

    // The most connections served at once: tens of client programs on one camera with room to spare,
    // and far below the threads and descriptors that would stop the server (two threads, a socket and
    // a context's resources each).
    static constexpr int defaultMaxConnections = 64;
    // How long a refused connection stays open, its input dropped, for its client to read why before it
    // closes its end: closing with unread input would reset the connection under that reply.
    static constexpr std::chrono::milliseconds refusalLinger{2000};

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

    // Set before run(); tests set them low.
    void setMaxConnections(int count) { m_maxConnections = count; }
    void setQueuedByteLimitInAll(std::size_t limit)
    {
        m_queuedInAll = std::make_unique<ChannelQueue::ByteBudget>(limit);
    }
    // The bytes that count against the budget of all connections now. Any thread.
    std::size_t queuedBytesInAll() const { return m_queuedInAll->used(); }

    // Once the connection is shut down and closed. The connection is freed with its entry once this
    // connection's thread has ended, while others may still hold the context: from the return on, the
    // context must not reach the connection.
    virtual void releaseContext(SocketConnection& connection, ContextImpl* context,
                                std::int32_t contextID) = 0;
    // A new context for the connection, with the reference the caller takes over, and its id. An
    // InitializationException says that no client can have one (the devices cannot be opened): the client
    // gets it as the answer to its set-up, and the loop ends (EndReason::DevicesFailed).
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
    // The system calls that end the listening socket; tests give ones that fail. Set before run().
    void setListeningEndCalls(SocketConnection::EndCalls calls) { m_listening.setEndCalls(calls); }
    // Ends the accept loop for a reason of its own, such as devices that cannot be opened for any client;
    // the first reason given holds. Any thread (a request thread's, typically).
    void endListening(EndReason reason);

private:
    friend class ServerRunnable;
    friend class ConnectionList;

    // What the request thread asks of the subclass, one connection at a time. The subclass's
    // InitializationException passes on; any other failure is logged and gives false.
    bool makeContext(SocketConnection& connection, ContextImpl*& context, std::int32_t& contextID);
    void reportConnect(SocketConnection& connection);
    void handle(std::unique_ptr<SocketConnection> connection);
    // A connection past the maximum: told why, then kept until its client has read it.
    void refuse(std::unique_ptr<SocketConnection> connection);
    // Sends the failure "KestravionServer refused the connection: <reason>" where the client waits for its
    // context id, and ends the sending direction; false when the client has gone. Any thread that owns the
    // connection's sending (the listener's, or the connection's request thread before its set-up).
    static bool sendRefusal(SocketConnection& connection, const std::string& reason);
    // Keeps a connection told of its refusal open, its input dropped, for refusalLinger or until its client
    // closes its end: closing with unread input would reset the connection under that reply. At most
    // maxConnections are kept, the oldest closed first. Listener thread (refuse, and the reaping of a
    // connection refused on its request thread).
    void keepRefused(std::unique_ptr<SocketConnection> connection);
    // Closes the refused connections whose client has closed its end or whose linger has passed.
    void closeRefused(bool all);
    // The loop's end: closes the listening socket, ends every connection and notes why.
    void end(EndReason reason);

    // A refused connection and when it is closed at the latest.
    struct Refused
    {
        std::unique_ptr<SocketConnection> connection;
        std::chrono::steady_clock::time_point until;
    };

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
    int m_maxConnections = defaultMaxConnections;
    // The listener thread's alone.
    std::vector<Refused> m_refused;
    // Outlives the connections, which the loop's end frees.
    std::unique_ptr<ChannelQueue::ByteBudget> m_queuedInAll =
            std::make_unique<ChannelQueue::ByteBudget>(FrameLimits::serverQueuedBytesInAll);
};

} // namespace Kestravion::IPC
