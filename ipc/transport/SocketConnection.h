// IPC::SocketConnection: one socket end of the local transport (listening, accepted or connecting) with
// framed sends and receives and the queues of its channels.
#pragma once

#include "foundation/ByteArray.h"
#include "foundation/Condition.h"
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
// (sends) or a plain Utils::UException (reads). A payload above the frame limit is refused before anything
// is sent (Utils::UIOException; the connection stays). With fewer than two channels receive reads the
// socket itself; with more, a Demultiplexer fills the channel queues and receive takes from them.
//
// Bounds on what the peer sends: a frame above the limit is broken; once a frame has begun, the rest of it
// must come within FrameLimits::frameTimeout; its payload is allocated as its bytes come, not as its header
// announces.
//
// Threads: one sender and one socket reader at a time (send mutex, receive mutex); readers of the socket
// take turns first, which a reader with a deadline waits for only until it. close and shutdown from any
// thread wake a blocked reader. The descriptor is atomic: it is written under both mutexes and read under
// either. The channel queues are set up by the owner before the demultiplexer starts. Lock order: the
// readers' turn, then the receive mutex.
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
    // One whole frame off the socket. With a deadline the whole frame must be in by then (a deadline that
    // passes closes the connection like a failed read); without one the wait for a frame to begin has no
    // bound, the rest of it has the frame time-out.
    std::pair<FrameHeader, Utils::ByteArray> receiveMessage(std::optional<Deadline> deadline = std::nullopt);

    // Connection. With fewer than two channels, a receive with a deadline waits for its turn to read and
    // for a frame to begin only until the deadline, and then returns none with the connection as it was;
    // a frame begun by then is read whole (within the frame time-out).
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

    // Gives the connection n queues (1 to 16), each holding at most capacity payloads and all together at
    // most byteLimit payload bytes (0: unbounded), and empties them.
    void setChannelCount(int count, std::size_t capacity, std::size_t byteLimit = 0);
    int channelCount() const { return static_cast<int>(m_queues.size()); }
    // The payload bytes waiting in the channel queues, and their limit (0: unbounded). Any thread.
    std::size_t queuedBytes() const { return m_budget->used(); }
    std::size_t queuedByteLimit() const { return m_budget->limit(); }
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
    // The next frame off the socket, or none when this reader's turn or the frame's first byte did not
    // come by firstByte (nothing is read then, and the connection stays). A frame that has begun must be
    // in by whole and within the frame time-out; faults close the connection and raise a plain
    // Utils::UException.
    std::optional<std::pair<FrameHeader, Utils::ByteArray>> readFrame(std::optional<Deadline> firstByte,
                                                                      std::optional<Deadline> whole);
    // Reads exactly length bytes by the deadline; false with the reason when the read ends early.
    bool readFully(int socket, unsigned char* into, std::size_t length, Deadline deadline, std::string& fault)
            KESTRAVION_REQUIRES(m_receiveLock);
    // A payload of the header's length, its block grown as the bytes come.
    std::optional<Utils::ByteArray> readPayload(int socket, std::size_t length, Deadline deadline,
                                                std::string& fault) KESTRAVION_REQUIRES(m_receiveLock);
    Utils::ByteArray takeFromQueue(int channel, std::optional<Deadline> deadline, bool& timedOut);
    // The readers' turn on the socket; false when it did not come by the deadline.
    bool takeReadTurn(std::optional<Deadline> deadline);
    void giveReadTurn();

    std::atomic<int> m_socket{-1};
    const int m_port;
    std::string m_peerProcessName;
    int m_peerProcessId = -1;
    std::string m_peerAddress;
    int m_peerPort = -1;
    int m_peerUserId = -1;
    std::atomic<bool> m_closed{false};
    std::chrono::milliseconds m_sendTimeout = FrameLimits::sendTimeout;
    Utils::Threading::Mutex m_turnLock;
    Utils::Threading::Condition m_turnGiven{&m_turnLock};
    bool m_turnTaken KESTRAVION_GUARDED_BY(m_turnLock) = false;
    Utils::Threading::Mutex m_receiveLock;
    Utils::Threading::Mutex m_sendLock;
    // Before the queues, which give their bytes back to it as they go.
    std::unique_ptr<ChannelQueue::ByteBudget> m_budget;
    std::vector<std::unique_ptr<ChannelQueue>> m_queues;
};

} // namespace Kestravion::IPC
