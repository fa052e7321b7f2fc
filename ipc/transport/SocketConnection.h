// IPC::SocketConnection: one socket end of the local transport (listening, accepted or connecting) with
// framed sends and receives and the queues of its channels.
#pragma once

#include "foundation/ByteArray.h"
#include "foundation/Mutex.h"
#include "foundation/ThreadSafety.h"
#include "ipc/Connection.h"
#include "ipc/transport/ChannelQueue.h"
#include "ipc/transport/Frame.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Kestravion::IPC {

// Failures: Utils::UInvalidOperationException "IPC socket not opened" on a closed socket; a failed or
// short send and a failed, closed or broken read close the connection and raise Utils::UIOException
// (sends) or a plain Utils::UException (reads). With fewer than two channels receive reads the socket
// itself; with more, a Demultiplexer fills the channel queues and receive takes from them.
//
// Threads: one sender and one socket reader at a time (send mutex, receive mutex); close and shutdown from
// any thread wake a blocked reader. The descriptor is atomic: it is written under both mutexes and read
// under either. The channel queues are set up by the owner before the demultiplexer starts.
class SocketConnection : public Connection
{
public:
    // An unopened connection for a port; listening on port 0 takes a free one (see localPort). The default
    // port rule belongs to the client end.
    explicit SocketConnection(int port);
    ~SocketConnection() override;
    SocketConnection(const SocketConnection&) = delete;
    SocketConnection& operator=(const SocketConnection&) = delete;

    // Server side: binds 127.0.0.1 and the port and listens.
    void listen();
    // An accepted connection, or null when nobody came within the time-out or, given a descriptor to watch
    // (wake), when that became readable first; wake is only watched, never read.
    std::unique_ptr<SocketConnection> accept(std::chrono::milliseconds timeout, int wake = -1);
    // Client side: connects to the host's port ("localhost" is taken as 127.0.0.1).
    void connectToServer(int port, const std::string& host);

    // One whole frame, within the send time-out; a peer that does not read in time loses the connection.
    void sendMessage(int channel, const Utils::ByteArray& payload);
    // One whole frame off the socket; a deadline bounds the wait for it (a deadline that passes closes the
    // connection like a failed read).
    std::pair<FrameHeader, Utils::ByteArray> receiveMessage(std::optional<Deadline> deadline = std::nullopt);

    // Connection.
    void send(int channel, const Utils::ByteArray& payload) override;
    std::optional<Utils::ByteArray> receive(int channel, Deadline deadline) override;
    void markClosed() override;

    // The next payload of a channel, waiting as long as it takes.
    Utils::ByteArray receive(int channel);

    void shutdown();
    void close();
    bool isOpen() const { return m_socket.load() != -1; }
    bool isClosed() const { return m_closed.load(); }
    // Whether a read would not block.
    bool hasData();
    // The local port of the open socket: a listener on port 0 tells its clients where to connect.
    int localPort() const;

    // Gives the connection n queues (1 to 16), each holding at most capacity payloads (0: unbounded), and
    // empties them.
    void setChannelCount(int count, std::size_t capacity);
    int channelCount() const { return static_cast<int>(m_queues.size()); }
    ChannelQueue& channelQueue(int channel);
    bool hasPendingMessage(int channel);

    // The send time-out is shortened only by tests.
    void setSendTimeout(std::chrono::milliseconds timeout) { m_sendTimeout = timeout; }

    // Fills the peer fields from the socket and the process table under procRoot (tests give their own).
    void identifyPeer(const std::string& procRoot = "/proc");
    std::string peerProcessName() const { return m_peerProcessName; }
    int peerProcessId() const { return m_peerProcessId; }
    std::string peerAddress() const { return m_peerAddress; }
    int peerPort() const { return m_peerPort; }
    // The user id of the peer's socket, -1 when its line was not found.
    int peerUserId() const { return m_peerUserId; }

    int port() const { return m_port; }

private:
    SocketConnection(int port, int socket);
    void createSocket();
    // Closes with the send mutex already held.
    void closeHoldingSend() KESTRAVION_REQUIRES(m_sendLock);
    // Reads exactly length bytes; false with the reason when the read ends early.
    bool readFully(unsigned char* into, std::size_t length, std::optional<Deadline> deadline,
                   std::string& fault) KESTRAVION_REQUIRES(m_receiveLock);
    Utils::ByteArray takeFromQueue(int channel, std::optional<Deadline> deadline, bool& timedOut);

    std::atomic<int> m_socket{-1};
    const int m_port;
    std::string m_peerProcessName;
    int m_peerProcessId = -1;
    std::string m_peerAddress;
    int m_peerPort = -1;
    int m_peerUserId = -1;
    std::atomic<bool> m_closed{false};
    std::chrono::milliseconds m_sendTimeout = FrameLimits::sendTimeout;
    Utils::Threading::Mutex m_receiveLock;
    Utils::Threading::Mutex m_sendLock;
    std::vector<std::unique_ptr<ChannelQueue>> m_queues;
};

} // namespace Kestravion::IPC
