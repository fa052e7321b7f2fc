// IPC::SocketConnection: one socket end of the local transport (listening, accepted or connecting) with
// framed sends and receives and the queues of its channels.
#pragma once

#include "foundation/serialisation/ByteArray.h"
#include "foundation/threads/Condition.h"
#include "foundation/threads/Mutex.h"
#include "foundation/threads/ThreadSafety.h"
#include "ipc/Connection.h"
#include "ipc/transport/ChannelQueue.h"
#include "ipc/transport/Frame.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

namespace Kestravion::IPC {

// Failures: Utils::UInvalidOperationException "IPC socket not opened" on a closed socket (ConnectionEnded
// from the Connection operations); a failed or short send and a failed, closed or broken read close the
// connection and raise Utils::UIOException (sends) or a plain Utils::UException (reads), ConnectionEnded
// when the peer closed or reset its end. A payload above the frame limit is refused before anything is sent
// (Utils::UIOException; the connection stays). With fewer than two channels receive reads the
// socket itself, and its frames are told apart by their form: an acknowledgement is a one-byte payload, a
// request is longer; a receiver of channel 0 (requests) or of channel 1 with a deadline (an acknowledgement)
// that reads a frame of the other kind in its turn leaves it for the other one. With more, the receivers
// read it in turns and sort its frames into the channel queues
// (see receive), so that a frame reaches the thread waiting for it straight from the socket. A failed
// read, a frame on a channel outside the count, a full queue, queues that hold the connection's byte limit
// or the limit it shares with other connections (a flooding peer) or a failed allocation end the
// connection: the socket is closed, every queue gets a broken-connection marker and endReason says why.
//
// Bounds on what the peer sends: a frame above the limit is broken; a frame's announced length counts
// against the byte limits from its header on; once a frame has begun, the rest of it must come within
// FrameLimits::frameTimeout; its payload is allocated as its bytes come, not as its header announces.
//
// Threads: one sender and one socket reader at a time (send mutex, receive mutex); readers of the socket
// take turns first, which a reader with a deadline waits for only until it. No thread of its own reads the
// socket: only a receiver that waits does, and while none waits what comes stays in the kernel's socket
// buffer. close and shutdown from any thread wake a blocked reader, and wake wakes the receiver it names.
// The descriptor is atomic: it is written under both mutexes and read under either. The channel count, its
// queues and the lead channel are set up by the owner before any receiver comes. Lock order: the turn's
// mutex, then a channel queue's; neither is held while the receive or the send mutex is.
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
    // Client side: connects to the host's port ("localhost" is taken as 127.0.0.1) within
    // FrameLimits::connectTimeout, as a listener that does not accept may hold a connect for minutes.
    void connectToServer(int port, const std::string& host);

    // One whole frame, within the send time-out; a peer that does not read in time loses the connection.
    void sendMessage(int channel, const Utils::ByteArray& payload);
    // One whole frame off the socket. With a deadline the whole frame must be in by then (a deadline that
    // passes closes the connection like a failed read); without one the wait for a frame to begin has no
    // bound, the rest of it has the frame time-out.
    std::pair<FrameHeader, Utils::ByteArray> receiveMessage(std::optional<Deadline> deadline = std::nullopt);

    // Connection. A receive with a deadline waits for its turn to read and for a frame to begin only until
    // the deadline, and then returns none with the connection as it was; a frame begun by then is read
    // whole (within the frame time-out). With two or more channels a receive takes its channel's next
    // payload from the queue; when the queue is empty and no other receiver reads, it takes the readers'
    // turn and reads frames itself, sorting those of other channels into their queues (which wakes their
    // receivers), until one of its own channel comes; then it passes the turn on. A receiver of a
    // connection already closed gets the broken-connection failure.
    void send(int channel, const Utils::ByteArray& payload) override;
    std::optional<Utils::ByteArray> receive(int channel, Deadline deadline) override;
    void markClosed() override;

    // The next payload of a channel, waiting as long as it takes.
    Utils::ByteArray receive(int channel);
    // As receive with a deadline, which a frame begun before it must also be in by: a frame cut short
    // there closes the connection. For a caller that gives the connection up at its deadline anyway (a
    // client whose reply is late), so that its wait ends then whatever the peer sends.
    std::optional<Utils::ByteArray> receiveBy(int channel, Deadline deadline);

    // Shuts both directions down, the socket left open; a failure other than ENOTCONN raises
    // Utils::UIOException "unable to shutdown socket" with the reason.
    void shutdown();
    // Ends the sending direction alone: the peer reads what was sent, then the end.
    void shutdownSending();
    // Reads and drops what has come, without waiting; true once the peer has closed its end (or the read
    // failed, or the socket is closed).
    bool discardInput();
    // Shuts the socket down and closes it; a second close does nothing. The descriptor is closed whatever
    // fails, and then a failed shutdown (other than ENOTCONN) raises Utils::UIOException "unable to shutdown
    // socket" with the reason, a failed close "socket didn't close properly".
    void close();
    bool isOpen() const { return m_socket.load() != -1; }
    bool isClosed() const { return m_closed.load(); }
    // Whether a read would not block.
    bool hasData();
    // The local port of the open socket: a listener on port 0 tells its clients where to connect.
    int localPort() const;

    // Gives the connection n queues (1 to 16), each holding at most capacity payloads (0: unbounded), and
    // empties them; no channel leads.
    void setChannelCount(int count, std::size_t capacity);
    // The payload bytes the connection may hold, in its queues and in the frame it reads (0: unbounded),
    // and the budget of all connections that its bytes above unshared also count against. Before any
    // receive; unbounded until then.
    void setByteLimits(std::size_t limit, ChannelQueue::ByteBudget* shared = nullptr,
                       std::size_t unshared = 0);
    int channelCount() const { return static_cast<int>(m_queues.size()); }
    // The channel whose receiver comes back for the next frame moments after it took one (a server's
    // request loop). Once it took its frame, a receiver of another channel on another thread leaves the
    // turn to it for leadGrace before reading itself, and yields the turn to it as soon as it sorted a
    // frame for it; so the next request too reaches the request loop straight from the socket.
    void setLeadChannel(int channel);
    static constexpr std::chrono::milliseconds leadGrace{2};
    // Why the connection ended while its frames were sorted; empty while it goes on. For logs and tests.
    std::string endReason() const;
    // Releases the channel's waiting receiver, or its next one, without a message: that receive raises
    // Utils::UNullMessageException. A receiver that reads the socket meanwhile is released at once only on
    // a wakeable connection, else once its read ends. Any thread.
    void wake(int channel);
    // Lets wake release a receiver blocked on the socket (a client's event loop, which another thread
    // quits), at the cost of a descriptor. Set up before any receiver comes; the connection stays wakeable.
    void makeWakeable();
    // The payload bytes waiting in the channel queues, and their limit (0: unbounded). Any thread.
    std::size_t queuedBytes() const { return m_budget->used(); }
    std::size_t queuedByteLimit() const { return m_budget->limit(); }
    ChannelQueue& channelQueue(int channel);
    // Whether the channel's queue holds a message, after sorting the frames waiting in the socket when no
    // other receiver reads.
    bool hasPendingMessage(int channel);

    // The send time-out is shortened only by tests.
    void setSendTimeout(std::chrono::milliseconds timeout) { m_sendTimeout = timeout; }
    // The system calls that end the socket: tests give ones that fail. Set before the connection is shared.
    struct EndCalls
    {
        int (*shutdown)(int socket, int how) = ::shutdown;
        int (*close)(int descriptor) = ::close;
    };
    void setEndCalls(EndCalls calls) { m_endCalls = calls; }

    // Fills the peer fields from the socket and the process table under procRoot (tests give their own).
    void identifyPeer(const std::string& procRoot = "/proc");
    std::string peerProcessName() const { return m_peerProcessName; }
    int peerProcessId() const { return m_peerProcessId; }
    std::string peerAddress() const { return m_peerAddress; }
    int peerPort() const { return m_peerPort; }
    // The user id of the peer's socket, -1 when its line was not found.
    int peerUserId() const { return m_peerUserId; }

    int port() const { return m_port; }

    // Why a read ended early: the peer closed or reset its end, the bytes were broken or late, or the
    // peer announced more than the byte limits allow.
    struct ReadFault
    {
        enum class Kind
        {
            None,
            Ended,
            Broken,
            Flooded,
        };
        Kind kind = Kind::None;
        std::string text;
    };

private:
    // What one sorting read did: the channel whose queue took the frame (-1 when none came by the
    // deadline or the wake descriptor became readable first), and why the connection ended, when it did.
    struct SortedFrame
    {
        int channel = -1;
        std::optional<std::string> endReason;
    };

    SocketConnection(int port, int socket);
    void createSocket();
    // Closes with the send mutex already held; with raise, what failed is raised as close says.
    void closeHoldingSend(bool raise) KESTRAVION_REQUIRES(m_sendLock);
    // For the failure paths, which raise their own failure, and the destructor: what fails is not raised.
    void closeIgnoringFailures();
    // The next frame off the socket, or none when this reader's turn or the frame's first byte did not
    // come by firstByte (nothing is read then, and the connection stays). A frame that has begun must be
    // in by whole and within the frame time-out; faults close the connection and raise a plain
    // Utils::UException.
    std::optional<std::pair<FrameHeader, Utils::ByteArray>> readFrame(std::optional<Deadline> firstByte,
                                                                      std::optional<Deadline> whole);
    // Looks at a frame read in the turn before the turn goes; may throw, which closes the connection.
    using FrameKeeper = std::function<void(const std::optional<std::pair<FrameHeader, Utils::ByteArray>>&)>;
    // For the holder of the readers' turn: readFrameInTurn without a wake descriptor, then keep, then the
    // turn given back (to every receiver when toEveryone is set); a fault closes the connection.
    std::optional<std::pair<FrameHeader, Utils::ByteArray>>
    readFrameAndGiveTurn(std::optional<Deadline> firstByte, std::optional<Deadline> whole, bool toEveryone,
                         const FrameKeeper& keep = {});
    // readFrame for the holder of the readers' turn, who closes the connection on a fault (after saying
    // why); none also when the wake descriptor (-1: none) became readable before the first byte came.
    std::optional<std::pair<FrameHeader, Utils::ByteArray>>
    readFrameInTurn(std::optional<Deadline> firstByte, std::optional<Deadline> whole, int wake);
    // Reads exactly length bytes by the deadline; false with the reason when the read ends early.
    bool readFully(int socket, unsigned char* into, std::size_t length, Deadline deadline, ReadFault& fault)
            KESTRAVION_REQUIRES(m_receiveLock);
    // A payload of the header's length, allocated as the bytes come.
    std::optional<Utils::ByteArray> readPayload(int socket, std::size_t length, Deadline deadline,
                                                ReadFault& fault) KESTRAVION_REQUIRES(m_receiveLock);
    // The readers' turn on the socket; false when it did not come by the deadline.
    bool takeReadTurn(std::optional<Deadline> deadline);
    void giveReadTurn();

    // With one channel (see receive): the request loop's receive and the receive of an acknowledgement.
    // Each leaves a frame of the other kind that it reads in its turn to the other one, so that neither a
    // request nor an acknowledgement is lost to the wrong reader.
    std::optional<Utils::ByteArray> receiveRequestAlone(std::optional<Deadline> deadline);
    std::optional<Utils::ByteArray> receiveAcknowledgementAlone(Deadline deadline);

    // The channel's next entry as receive describes it; none once the deadline passed. A frame read in turn
    // must be in by whole, when given.
    std::optional<ChannelQueue::Entry> receiveInTurns(int channel, std::optional<Deadline> deadline,
                                                      std::optional<Deadline> whole = std::nullopt);
    // Whether a receiver of the channel may take the free turn now; when it may not, lookAgain tells it
    // when to, where no notification would come.
    bool mayTakeTurn(bool lead, Deadline now, std::optional<Deadline>& lookAgain)
            KESTRAVION_REQUIRES(m_turnLock);
    // For the holder of the readers' turn: sorts frames until one of the channel comes, the connection
    // ends, wake is called or, for a receiver of another channel, the lead receiver waits for a frame it
    // sorted; false when it stopped because the deadline passed.
    bool sortInTurn(int channel, bool lead, std::optional<Deadline> deadline,
                    std::optional<Deadline> whole = std::nullopt);
    // For the holder of the readers' turn: one frame into its channel's queue.
    SortedFrame sortFrame(std::optional<Deadline> firstByte, std::optional<Deadline> whole, int wake);
    // Closes the connection, leaves a broken-connection marker in every queue and records why.
    SortedFrame endSorting(const std::string& reason, bool fault);
    // Gives the readers' turn back and takes the channel's next entry, if any, in one step: a lead receiver
    // that takes its frame is away from then on, and says nothing to the other receivers.
    std::optional<ChannelQueue::Entry> giveTurnAndTake(ChannelQueue& own, bool lead);
    // Gives the readers' turn back and tells every receiver.
    void passTurn();
    // The lead receiver takes its frame: from now on it is away.
    void leaveAsLead() KESTRAVION_REQUIRES(m_turnLock);
    void drainWake();

    std::atomic<int> m_socket{-1};
    const int m_port;
    std::string m_peerProcessName;
    int m_peerProcessId = -1;
    std::string m_peerAddress;
    int m_peerPort = -1;
    int m_peerUserId = -1;
    std::atomic<bool> m_closed{false};
    std::chrono::milliseconds m_sendTimeout = FrameLimits::sendTimeout;
    EndCalls m_endCalls;
    Utils::Threading::Mutex m_turnLock;
    // Notified when the turn is given back (except by a lead receiver taking its frame) and when a queue
    // gets an entry that another receiver than the reader waits for.
    Utils::Threading::Condition m_turnGiven{&m_turnLock};
    bool m_turnTaken KESTRAVION_GUARDED_BY(m_turnLock) = false;
    // Since when, and on which thread, the lead channel's receiver has been away with its last frame.
    bool m_leadAway KESTRAVION_GUARDED_BY(m_turnLock) = false;
    Deadline m_leadAwaySince KESTRAVION_GUARDED_BY(m_turnLock);
    std::thread::id m_leadThread KESTRAVION_GUARDED_BY(m_turnLock);
    int m_leadChannel = -1;
    // With one channel: the receivers waiting for an acknowledgement, and the acknowledgements the request
    // loop read for them.
    int m_acknowledgementWaiters KESTRAVION_GUARDED_BY(m_turnLock) = 0;
    std::deque<Utils::ByteArray> m_acknowledgementsHeld KESTRAVION_GUARDED_BY(m_turnLock);
    // Readable when wake was called, so that a receiver blocked on the socket looks at its queue; -1 until
    // makeWakeable.
    std::atomic<int> m_wakeDescriptor{-1};
    Utils::Threading::Mutex m_receiveLock;
    Utils::Threading::Mutex m_sendLock;
    mutable Utils::Threading::Mutex m_endLock;
    std::string m_endReason KESTRAVION_GUARDED_BY(m_endLock);
    // Before the queues, which give their bytes back to it as they go.
    std::unique_ptr<ChannelQueue::ByteBudget> m_budget;
    std::vector<std::unique_ptr<ChannelQueue>> m_queues;
};

} // namespace Kestravion::IPC
