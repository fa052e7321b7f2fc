// One socket end of the local transport: opening, framed sends with a deadline, framed reads with bounds,
// closing under a blocked reader, and the channel queues that its receivers fill in turns.
#include "ipc/transport/SocketConnection.h"

#include "foundation/messages/Format.h"
#include "foundation/messages/StringUtils.h"
#include "foundation/messages/UException.h"
#include "foundation/messages/ZQLogger.h"
#include "ipc/transport/PeerProcess.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <new>

namespace Kestravion::IPC {

namespace {

// Carries framed messages over one IPv4 TCP socket, for listening, accepted and connecting ends
// alike. Sends write their frame under the send lock. Receivers share a read turn, and whoever
// holds it reads the next frame. With several channels the holder sorts frames into the channel
// queues until its own comes; with one channel, requests and acknowledgements are told apart by
// size and handed across. A broken or half-read frame ends the connection, since the stream cannot
// be picked up again. Where both locks are taken, the send lock comes before the receive lock.
constexpr int listenBacklog = 128;
constexpr const char* loopbackAddress = "127.0.0.1";

// Milliseconds left until a deadline, for poll: at least 0, at most what an int holds.
int millisecondsUntil(Connection::Deadline deadline)
{
    // Rounded up, so that poll does not return early: 0.4 ms left gives 1, where cutting off would
    // give 0 and report a time-out before the deadline.
    const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 0x7fffffff));
}

// Waits for the socket to be ready for events; false when the deadline passed first, or when the wake
// descriptor (-1 for none, which poll skips) became readable first.
bool waitReady(int socket, short events, std::optional<Connection::Deadline> deadline, int wake = -1)
{
    // The time left is worked out anew on each pass, so an interrupting signal does not lengthen
    // the wait. A past deadline still polls once with 0, which lets callers ask for what is there
    // already.
    for (;;) {
        pollfd entries[2] = {{socket, events, 0}, {wake, POLLIN, 0}};
        const int ready = ::poll(entries, 2, deadline ? millisecondsUntil(*deadline) : -1);
        // A hang-up or an error counts as ready too, and the call that follows reports it. When
        // the socket and the wake descriptor are both ready, the wake wins and the data stays in
        // the socket for the next read.
        if (ready > 0)
            return entries[1].revents == 0;
        if (ready == 0)
            return false;
        if (errno != EINTR)
            throw Utils::UIOException::fromLastError("select() error");
    }
}

// What ends a frame being read when its whole has not come by the deadline.
constexpr const char* lateFrame = "unable to receive message: no whole frame within the time-out";

// A frame's announced length passes the byte limits: the peer floods, which ends the connection with a
// WARNING as a flooded queue does.
class Flooded : public Utils::UIOException
{
public:
    using UIOException::UIOException;
};

// What a read's fault raises.
[[noreturn]] void raise(SocketConnection::ReadFault fault)
{
    switch (fault.kind) {
    case SocketConnection::ReadFault::Kind::Ended:
        throw ConnectionEnded(fault.text);
    case SocketConnection::ReadFault::Kind::Flooded:
        throw Flooded(fault.text);
    case SocketConnection::ReadFault::Kind::None:
    case SocketConnection::ReadFault::Kind::Broken:
        break;
    }
    throw Utils::UException(fault.text);
}

// One read of up to length bytes, waiting for the first of them or not; 0 when nothing has come (without
// waiting), -1 with the reason when the peer closed or the read failed.
ssize_t readSome(int socket, unsigned char* into, std::size_t length, bool wait,
                 SocketConnection::ReadFault& fault)
{
    for (;;) {
        // Without waiting, EAGAIN becomes a result of 0, which tells readFully to poll. The 0 that
        // recv gives for an orderly close must not pass as that, so it is turned into -1 with the
        // kind Ended.
        const ssize_t read = ::recv(socket, into, length, wait ? 0 : MSG_DONTWAIT);
        if (read > 0)
            return read;
        if (read == 0) {
            fault = {SocketConnection::ReadFault::Kind::Ended,
                     "unable to receive message: connection broken by peer"};
            return -1;
        }
        if (!wait && (errno == EAGAIN || errno == EWOULDBLOCK))
            return 0;
        if (errno != EINTR) {
            fault = {errno == ECONNRESET ? SocketConnection::ReadFault::Kind::Ended
                                         : SocketConnection::ReadFault::Kind::Broken,
                     Utils::formatLastError("unable to receive message")};
            return -1;
        }
    }
}

using ByteBudget = ChannelQueue::ByteBudget;

// A frame's announced payload, held against the connection's byte limits while it is read.
struct HeldBytes
{
    HeldBytes(ByteBudget& budget, std::size_t bytes)
        : budget(budget)
        , bytes(bytes)
        , refusal(budget.take(bytes))
    {}
    ~HeldBytes()
    {
        // Only what was taken goes back; returning refused bytes would let the budget fall below
        // what is really held.
        if (refusal == ByteBudget::Refusal::None)
            budget.giveBack(bytes);
    }
    HeldBytes(const HeldBytes&) = delete;
    HeldBytes& operator=(const HeldBytes&) = delete;

    ByteBudget& budget;
    const std::size_t bytes;
    const ByteBudget::Refusal refusal;
};

// Why the bytes of a flooding peer were refused.
std::string floodText(ByteBudget::Refusal refusal, const ByteBudget& budget)
{
    if (refusal == ByteBudget::Refusal::Shared && budget.shared())
        return Utils::Format("the server's connections hold more than % bytes waiting") %
               budget.shared()->limit();
    return Utils::Format("peer flooded the connection: more than % bytes waiting") % budget.limit();
}

// A queue entry as a receive gives it: its payload, or the failure its marker stands for.
std::optional<Utils::ByteArray> payloadOf(const std::optional<ChannelQueue::Entry>& entry)
{
    if (!entry)
        return std::nullopt;
    switch (entry->kind) {
    case ChannelQueue::Kind::Broken:
        throw ConnectionEnded("unable to receive message (connection broken by peer)");
    case ChannelQueue::Kind::Wake:
        throw Utils::UNullMessageException();
    case ChannelQueue::Kind::Payload:
        break;
    }
    return entry->payload;
}

sockaddr_in loopbackEnd(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

} // namespace

SocketConnection::SocketConnection(int port)
    : m_port(port)
    , m_budget(std::make_unique<ChannelQueue::ByteBudget>(0))
{
    m_queues.push_back(std::make_unique<ChannelQueue>(0, m_budget.get()));
}

SocketConnection::SocketConnection(int port, int socket)
    : SocketConnection(port)
{
    m_socket = socket;
}

SocketConnection::~SocketConnection()
{
    // A destructor must not throw, so the socket goes by the variant that drops its errors. The
    // wake descriptor lives until here rather than until the close, so wake and drainWake still
    // have a valid number on a closed connection.
    closeIgnoringFailures();
    if (const int wake = m_wakeDescriptor.load(); wake != -1)
        ::close(wake);
}

void SocketConnection::createSocket()
{
    const int made = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (made == -1)
        throw Utils::UIOException::fromLastError("unable to create socket");
    // Address reuse lets a restarted server bind while old connections linger in TIME_WAIT;
    // no-delay sends small frames at once instead of holding them back for an acknowledgement. If
    // either fails, the socket is still usable.
    const int on = 1;
    ::setsockopt(made, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(made, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // Both locks, because senders read m_socket under one and readers under the other. The order
    // is that of closeHoldingSend; the reverse could deadlock with it.
    Utils::Threading::AutoLock send(m_sendLock);
    Utils::Threading::AutoLock receive(m_receiveLock);
    m_socket = made;
}

void SocketConnection::listen()
{
    closeIgnoringFailures();
    createSocket();
    const sockaddr_in address = loopbackEnd(m_port);
    if (::bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == -1) {
        const auto failure = Utils::UIOException::fromLastError("unable to bind socket");
        closeIgnoringFailures();
        throw failure;
    }
    if (::listen(m_socket, listenBacklog) == -1) {
        const auto failure = Utils::UIOException::fromLastError("unable to listen to the socket");
        closeIgnoringFailures();
        throw failure;
    }
}

// Null means that no client came in time or that wake became readable first. The new connection
// carries the listener's m_port and belongs to the caller.
std::unique_ptr<SocketConnection> SocketConnection::accept(std::chrono::milliseconds timeout, int wake)
{
    const int listening = m_socket;
    if (listening == -1)
        throw Utils::UInvalidOperationException("IPC socket not opened");
    if (!waitReady(listening, POLLIN, std::chrono::steady_clock::now() + timeout, wake))
        return nullptr;
    // Close-on-exec is set in the same step, so a child process started meanwhile by another
    // thread cannot inherit the client's socket.
    const int accepted = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
    if (accepted == -1)
        throw Utils::UIOException::fromLastError("unable to accept connection");
    return std::unique_ptr<SocketConnection>(new SocketConnection(m_port, accepted));
}

void SocketConnection::connectToServer(int port, const std::string& host)
{
    closeIgnoringFailures();
    sockaddr_in address = loopbackEnd(port);
    // "localhost" may resolve to an IPv6 address the server never listens on.
    if (host != "localhost") {
        if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1)
            throw Utils::UIOException("cannot connect to server: " + host + " is not an IPv4 address");
        Utils::writeLog(Utils::ZQ_LOG_INFO, "Server address is %", host);
    }
    createSocket();
    const int socket = m_socket;
    // Without blocking, so that a listener that does not accept (a stopped server whose backlog is full)
    // cannot hold the connect for the minutes of the kernel's retries; blocking again afterwards.
    const int flags = ::fcntl(socket, F_GETFL);
    ::fcntl(socket, F_SETFL, flags | O_NONBLOCK);
    int error = 0;
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == -1)
        error = errno;
    // An interrupted connect goes on in the background, so EINTR is followed up like EINPROGRESS.
    // The time-out error stands unless the socket becomes writable in time; SO_ERROR then replaces
    // it, with 0 for a connect that succeeded.
    if (error == EINPROGRESS || error == EINTR) {
        error = ETIMEDOUT;
        if (waitReady(socket, POLLOUT, std::chrono::steady_clock::now() + FrameLimits::connectTimeout)) {
            socklen_t size = sizeof error;
            if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) == -1)
                error = errno;
        }
    }
    ::fcntl(socket, F_SETFL, flags);
    if (error != 0) {
        errno = error;
        const auto failure = Utils::UIOException::fromLastError("cannot connect to server");
        Utils::writeLog(Utils::ZQ_LOG_INFO, "Connection failed: errno = % - % ", error,
                        Utils::getLastError());
        closeIgnoringFailures();
        throw failure;
    }
}

// A send that fails or runs out of time closes the connection, since after part of a frame the
// peer could not tell where the next header starts. An oversized payload is turned down with the
// connection left as it is; the limit is 16777208 bytes, the largest frame less its header.
void SocketConnection::sendMessage(int channel, const Utils::ByteArray& payload)
{
    // The peer would have to drop such a frame: nothing of it goes out.
    if (payload.size() > FrameLimits::maxPayloadLength)
        throw Utils::UIOException(Utils::Format("unable to send message: a payload of % bytes is above the "
                                                "frame limit of % bytes") %
                                  payload.size() % FrameLimits::maxPayloadLength);
    const std::vector<unsigned char> frame = encodeFrame(channel, payload);
    Utils::Threading::AutoLock lock(m_sendLock);
    const int socket = m_socket;
    if (socket == -1)
        throw Utils::UInvalidOperationException("IPC socket not opened");
    // A peer that stops reading must not hold this sender, and whoever waits behind it, for ever.
    const Deadline deadline = std::chrono::steady_clock::now() + m_sendTimeout;
    // The clock started after the lock was won, so time spent behind another sender does not count
    // against m_sendTimeout.
    std::size_t sent = 0;
    while (sent < frame.size()) {
        // Does not block, so the deadline stays in force, and MSG_NOSIGNAL turns a vanished peer
        // into EPIPE instead of a SIGPIPE. A call may take only part: if 60 of 108 bytes go now,
        // the next pass starts at byte 60.
        const ssize_t written =
                ::send(socket, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written > 0) {
            sent += static_cast<std::size_t>(written);
            continue;
        }
        if (written == -1 && errno == EINTR)
            continue;
        if (written == -1 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (waitReady(socket, POLLOUT, deadline))
                continue;
            closeHoldingSend(false);
            throw Utils::UIOException("could not send whole message");
        }
        // errno is read before closeHoldingSend, whose own system calls may change it. A vanished
        // peer gets a type of its own, so callers can tell it from other send failures.
        const bool peerGone = errno == EPIPE || errno == ECONNRESET;
        const auto failure = Utils::UIOException::fromLastError("unable to send message");
        closeHoldingSend(false);
        if (peerGone)
            throw ConnectionEnded(failure.message());
        throw failure;
    }
}

// Fills exactly length bytes or sets fault. The deadline matters only when a read finds nothing:
// bytes that have come already are taken even after it. A length of 0 succeeds without touching
// the socket.
bool SocketConnection::readFully(int socket, unsigned char* into, std::size_t length, Deadline deadline,
                                 ReadFault& fault)
{
    std::size_t got = 0;
    while (got < length) {
        const ssize_t read = readSome(socket, into + got, length - got, false, fault);
        if (read < 0)
            return false;
        got += static_cast<std::size_t>(read);
        if (got < length && read == 0 && !waitReady(socket, POLLIN, deadline)) {
            fault = {ReadFault::Kind::Broken, lateFrame};
            return false;
        }
    }
    return true;
}

std::optional<Utils::ByteArray> SocketConnection::readPayload(int socket, std::size_t length,
                                                              Deadline deadline, ReadFault& fault)
{
    // A peer that announces a large frame gets room only for what it has sent: the payload comes in pieces,
    // which are copied into one block once all are in, each let go as soon as it is copied. So the bytes
    // held are at most the frame and one piece, where doubling one growing block would leave a trail of
    // freed blocks as large as the frame.
    static constexpr std::size_t firstPiece = 64 * 1024;
    static constexpr std::size_t nextPieces = 1024 * 1024;
    // Depends on the offset alone, so reading and joining cut the payload alike: 2500000 bytes
    // come as 65536, 1048576, 1048576 and 337312.
    const auto pieceAt = [length](std::size_t offset) {
        return std::min(length - offset, offset == 0 ? firstPiece : nextPieces);
    };
    std::vector<std::unique_ptr<unsigned char[]>> pieces;
    for (std::size_t got = 0; got < length;) {
        const std::size_t piece = pieceAt(got);
        pieces.push_back(std::make_unique_for_overwrite<unsigned char[]>(piece));
        if (!readFully(socket, pieces.back().get(), piece, deadline, fault))
            return std::nullopt;
        got += piece;
    }
    // Up to 65536 bytes fit one piece and need no joining. The cast to int holds, as
    // decodeFrameHeader caps the payload at 16777208 bytes.
    if (pieces.size() == 1)
        return Utils::ByteArray(pieces.front().release(), static_cast<int>(length));
    auto block = std::make_unique_for_overwrite<unsigned char[]>(length);
    std::size_t copied = 0;
    for (std::unique_ptr<unsigned char[]>& piece : pieces) {
        const std::size_t size = pieceAt(copied);
        std::copy_n(piece.get(), size, block.get() + copied);
        piece.reset();
        copied += size;
    }
    return Utils::ByteArray(block.release(), static_cast<int>(length));
}

// Empty when the turn or the first byte did not come by firstByte; nothing has been read then, so
// the stream is intact.
std::optional<std::pair<FrameHeader, Utils::ByteArray>>
SocketConnection::readFrame(std::optional<Deadline> firstByte, std::optional<Deadline> whole)
{
    if (!takeReadTurn(firstByte))
        return std::nullopt;
    return readFrameAndGiveTurn(firstByte, whole, false);
}

// The caller must hold the read turn, which is given back on success and on failure. keep runs
// with the turn still held, so what it stores is in place before the next reader starts; it must
// expect an empty frame, and when it throws the connection ends as for a broken one.
std::optional<std::pair<FrameHeader, Utils::ByteArray>>
SocketConnection::readFrameAndGiveTurn(std::optional<Deadline> firstByte, std::optional<Deadline> whole,
                                       bool toEveryone, const FrameKeeper& keep)
{
    // Single-channel receivers need passTurn, which wakes them all, as they wait for different
    // things: a queued request, an acknowledgement handed over, or the turn itself.
    const auto giveTurn = [&] { toEveryone ? passTurn() : giveReadTurn(); };
    std::optional<std::pair<FrameHeader, Utils::ByteArray>> frame;
    try {
        frame = readFrameInTurn(firstByte, whole, -1);
        if (keep)
            keep(frame);
    } catch (...) {
        giveTurn();
        // A broken frame, or a failed allocation, leaves the rest of it in the socket: the stream cannot
        // be read on.
        if (m_socket != -1)
            closeIgnoringFailures();
        throw;
    }
    giveTurn();
    return frame;
}

// Needs the read turn. The result is empty, with nothing consumed, when firstByte passed or wake
// became readable. Failures throw but do not close the socket: that is left to
// readFrameAndGiveTurn and sortFrame.
std::optional<std::pair<FrameHeader, Utils::ByteArray>>
SocketConnection::readFrameInTurn(std::optional<Deadline> firstByte, std::optional<Deadline> whole, int wake)
{
    ReadFault fault;
    std::optional<std::pair<FrameHeader, Utils::ByteArray>> frame;
    {
        Utils::Threading::AutoLock lock(m_receiveLock);
        const int socket = m_socket;
        if (socket == -1)
            throw Utils::UInvalidOperationException("IPC socket not opened");
        unsigned char head[FrameLimits::headerSize];
        std::size_t got = 0;
        bool begun = true;
        if (firstByte || wake != -1) {
            begun = waitReady(socket, POLLIN, firstByte, wake);
        } else {
            // Waiting for a frame to begin has no bound: the first read blocks.
            const ssize_t read = readSome(socket, head, sizeof head, true, fault);
            // At most the 8 header bytes were asked for, so no payload is taken with them; a read
            // of 3 leaves 5 for readFully.
            begun = read > 0;
            got = begun ? static_cast<std::size_t>(read) : 0;
        }
        if (begun) {
            // The clock for the rest starts once the first bytes are there, so an idle connection
            // does not time out, while a stalled frame does after 5 seconds or at whole, whichever
            // is sooner.
            Deadline rest = std::chrono::steady_clock::now() + FrameLimits::frameTimeout;
            if (whole)
                rest = std::min(rest, *whole);
            if (readFully(socket, head + got, sizeof head - got, rest, fault)) {
                const DecodedHeader decoded = decodeFrameHeader(head);
                const auto length =
                        static_cast<std::size_t>(decoded.header ? decoded.header->payloadLength() : 0);
                if (!decoded.header) {
                    fault = {ReadFault::Kind::Broken, decoded.fault};
                } else if (length == 0) {
                    frame.emplace(*decoded.header, Utils::ByteArray());
                } else if (const HeldBytes held(*m_budget, length);
                           held.refusal != ByteBudget::Refusal::None) {
                    // held is declared in the condition, so it lives through the next branch as
                    // well: the announced bytes stay counted while readPayload waits for them, and
                    // go back when this chain ends.
                    fault = {ReadFault::Kind::Flooded, floodText(held.refusal, *m_budget)};
                } else if (std::optional<Utils::ByteArray> payload =
                                   readPayload(socket, length, rest, fault)) {
                    frame.emplace(*decoded.header, *payload);
                }
            }
        }
    }
    if (fault.kind != ReadFault::Kind::None)
        raise(fault);
    return frame;
}

std::pair<FrameHeader, Utils::ByteArray> SocketConnection::receiveMessage(std::optional<Deadline> deadline)
{
    std::optional<std::pair<FrameHeader, Utils::ByteArray>> frame = readFrame(deadline, deadline);
    // Not reached without a deadline, as the waits for the turn and the first byte then have no
    // bound. With one, a time-out closes the connection, unlike in receive.
    if (!frame) {
        closeIgnoringFailures();
        throw Utils::UException("unable to receive message: no whole frame within the time-out");
    }
    return std::move(*frame);
}

// A free turn is taken even after the deadline; false comes only while another receiver holds it.
// After true the turn must be given back, or no other receiver can read.
bool SocketConnection::takeReadTurn(std::optional<Deadline> deadline)
{
    Utils::Threading::ConditionAutoLock lock(m_turnGiven);
    m_turnLock.assertHeld();
    while (m_turnTaken) {
        if (!deadline) {
            m_turnGiven.wait();
            continue;
        }
        const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        m_turnGiven.timedWait(static_cast<unsigned long>(left.count()));
    }
    m_turnTaken = true;
    return true;
}

void SocketConnection::giveReadTurn()
{
    {
        Utils::Threading::ConditionAutoLock lock(m_turnGiven);
        m_turnLock.assertHeld();
        m_turnTaken = false;
    }
    m_turnGiven.notify(true);
}

void SocketConnection::send(int channel, const Utils::ByteArray& payload)
{
    try {
        sendMessage(channel, payload);
    } catch (const Utils::UInvalidOperationException& failure) {
        // Only a closed socket: the connection has ended.
        throw ConnectionEnded(failure.message());
    }
}

Utils::ByteArray SocketConnection::receive(int channel)
{
    // With one channel, a request's receiver shares the stream with those of acknowledgements; any
    // other channel number takes the next frame as it comes. Without a deadline
    // receiveRequestAlone gives a value or throws, so the dereference holds.
    if (m_queues.size() < 2)
        return channel == requestChannel ? *receiveRequestAlone(std::nullopt) : receiveMessage().second;
    // Without a deadline the receive ends with an entry.
    return *payloadOf(receiveInTurns(channel, std::nullopt));
}

// Empty when nothing came by the deadline. With several channels it bounds the wait for a frame to
// begin; one that has begun gets up to 5 seconds for its rest.
std::optional<Utils::ByteArray> SocketConnection::receive(int channel, Deadline deadline)
{
    if (m_queues.size() < 2) {
        if (channel == requestChannel)
            return receiveRequestAlone(deadline);
        return receiveAcknowledgementAlone(deadline);
    }
    return payloadOf(receiveInTurns(channel, deadline));
}

std::optional<Utils::ByteArray> SocketConnection::receiveBy(int channel, Deadline deadline)
{
    if (m_queues.size() < 2)
        return receive(channel, deadline);
    // The second deadline bounds the end of a frame too: one begun 1 second before it has that
    // second for its rest, not 5.
    return payloadOf(receiveInTurns(channel, deadline, deadline));
}

namespace {

// What a client of one channel acknowledges a notification with: the one byte of a bool. Every request is
// longer, since it starts with its method id and target id.
bool isAcknowledgement(const Utils::ByteArray& payload)
{
    return payload.size() == 1;
}

} // namespace

// Reads requests on a connection of one channel, where acknowledgements come down the same stream.
// A one-byte frame is set aside for an acknowledgement's receiver only while one is waiting;
// otherwise it is returned like a request.
std::optional<Utils::ByteArray> SocketConnection::receiveRequestAlone(std::optional<Deadline> deadline)
{
    for (;;) {
        {
            Utils::Threading::ConditionAutoLock lock(m_turnGiven);
            m_turnLock.assertHeld();
            for (;;) {
                // A request that an acknowledgement's receiver read in its turn comes first.
                if (std::optional<ChannelQueue::Entry> entry = m_queues.front()->tryPop())
                    return payloadOf(entry);
                if (!m_turnTaken)
                    break;
                if (!deadline) {
                    m_turnGiven.wait();
                    continue;
                }
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                        *deadline - std::chrono::steady_clock::now());
                if (left.count() <= 0)
                    return std::nullopt;
                m_turnGiven.timedWait(static_cast<unsigned long>(left.count()));
            }
            m_turnTaken = true;
        }
        std::optional<std::pair<FrameHeader, Utils::ByteArray>> frame =
                readFrameAndGiveTurn(deadline, deadline, true);
        if (!frame) {
            if (deadline)
                return std::nullopt;
            closeIgnoringFailures();
            throw Utils::UException("unable to receive message: no whole frame within the time-out");
        }
        {
            Utils::Threading::ConditionAutoLock lock(m_turnGiven);
            m_turnLock.assertHeld();
            if (m_acknowledgementWaiters == 0 || !isAcknowledgement(frame->second))
                return std::move(frame->second);
            m_acknowledgementsHeld.push_back(std::move(frame->second));
        }
        m_turnGiven.notifyAll();
    }
}

std::optional<Utils::ByteArray> SocketConnection::receiveAcknowledgementAlone(Deadline deadline)
{
    // Waits until an acknowledgement has been handed over or the turn is free, then reads in it.
    std::optional<Utils::ByteArray> handedOver;
    // Three outcomes: true with an acknowledgement in handedOver, false with the turn taken and a
    // read to do, none when the deadline passed. Held acknowledgements are looked at first, so
    // that none lies there while this receiver waits on the socket.
    auto turnOrAcknowledgement = [&]() -> std::optional<bool> {
        Utils::Threading::ConditionAutoLock lock(m_turnGiven);
        m_turnLock.assertHeld();
        for (;;) {
            if (!m_acknowledgementsHeld.empty()) {
                handedOver = m_acknowledgementsHeld.front();
                m_acknowledgementsHeld.pop_front();
                return true;
            }
            if (!m_turnTaken) {
                m_turnTaken = true;
                return false;
            }
            const auto left =
                    std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            m_turnGiven.timedWait(static_cast<unsigned long>(left.count()));
        }
    };
    // Counted as waiting from here to the return, so that the request loop hands acknowledgements over.
    class Waiting
    {
    public:
        explicit Waiting(SocketConnection& connection)
            : m_connection(connection)
        {
            count(1);
        }
        ~Waiting() { count(-1); }
        Waiting(const Waiting&) = delete;
        Waiting& operator=(const Waiting&) = delete;

    private:
        void count(int change)
        {
            Utils::Threading::ConditionAutoLock lock(m_connection.m_turnGiven);
            m_connection.m_turnLock.assertHeld();
            m_connection.m_acknowledgementWaiters += change;
        }
        SocketConnection& m_connection;
    };
    // Comes before the first look at the turn: counted later, an acknowledgement read in between
    // would be returned as a request.
    const Waiting waiting(*this);
    for (;;) {
        const std::optional<bool> taken = turnOrAcknowledgement();
        if (!taken)
            return std::nullopt;
        if (*taken)
            return handedOver;
        // A request read here waits in the queue before the turn goes, so that the request loop, taking
        // the turn next, finds it there instead of waiting on the socket.
        const std::optional<std::pair<FrameHeader, Utils::ByteArray>> frame = readFrameAndGiveTurn(
                deadline, std::nullopt, true,
                [this](const std::optional<std::pair<FrameHeader, Utils::ByteArray>>& read) {
                    // A refused push must throw, so that readFrameAndGiveTurn closes the
                    // connection; otherwise the request would be lost without a sign.
                    if (read && !isAcknowledgement(read->second) &&
                        m_queues.front()->pushPayload(read->second) != ChannelQueue::Push::Queued)
                        throw Utils::UException("peer flooded the connection with requests while an "
                                                "acknowledgement was awaited");
                });
        if (!frame)
            return std::nullopt;
        if (isAcknowledgement(frame->second))
            return frame->second;
    }
}

// Gives the next entry of channel and reads for the other channels while it waits. Each pass looks
// at its own queue, then the socket, then the turn; with the turn it sorts frames until there is
// reason to look at the queue again. Empty only when the deadline passed.
std::optional<ChannelQueue::Entry>
SocketConnection::receiveInTurns(int channel, std::optional<Deadline> deadline, std::optional<Deadline> whole)
{
    ChannelQueue& own = channelQueue(channel);
    const bool lead = channel == m_leadChannel;
    for (;;) {
        {
            Utils::Threading::ConditionAutoLock lock(m_turnGiven);
            m_turnLock.assertHeld();
            if (lead)
                m_leadAway = false;
            for (;;) {
                if (std::optional<ChannelQueue::Entry> entry = own.tryPop()) {
                    if (lead)
                        leaveAsLead();
                    return entry;
                }
                // Checked after the queue, so frames sorted before the end are still handed out.
                // The entry made here serves receives that come after the queue's own Broken
                // marker has been taken.
                if (m_socket == -1)
                    return ChannelQueue::Entry{ChannelQueue::Kind::Broken, {}};
                const Deadline now = std::chrono::steady_clock::now();
                std::optional<Deadline> lookAgain;
                // Asked before the deadline is checked, so a receive whose deadline is past still
                // sorts what the socket holds instead of giving up at once.
                if (mayTakeTurn(lead, now, lookAgain)) {
                    m_turnTaken = true;
                    break;
                }
                if (deadline && now >= *deadline)
                    return std::nullopt;
                if (deadline && (!lookAgain || *deadline < *lookAgain))
                    lookAgain = deadline;
                if (!lookAgain) {
                    m_turnGiven.wait();
                    continue;
                }
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(*lookAgain - now);
                m_turnGiven.timedWait(static_cast<unsigned long>(std::max<long long>(left.count(), 1)));
            }
        }
        bool inTime;
        try {
            inTime = sortInTurn(channel, lead, deadline, whole);
        } catch (...) {
            passTurn();
            throw;
        }
        if (std::optional<ChannelQueue::Entry> entry = giveTurnAndTake(own, lead))
            return entry;
        // Only after the queue was tried: an entry that arrived as time ran out is returned, not
        // turned into a time-out.
        if (!inTime)
            return std::nullopt;
    }
}

// Call with m_turnLock held. On false, lookAgain may give the time to try again; left empty, only
// a notification or the caller's deadline ends the wait.
bool SocketConnection::mayTakeTurn(bool lead, Deadline now, std::optional<Deadline>& lookAgain)
{
    if (m_turnTaken) {
        // A lead receiver gives the turn up without a word when it takes its frame.
        if (!lead && m_leadChannel != -1)
            lookAgain = now + leadGrace;
        return false;
    }
    // Other receivers hold back until leadGrace after the lead left with its entry, so that it can
    // take the turn again without a change of reader. The thread that was the lead passes at once:
    // while it receives on another channel it cannot be back on the lead one, so holding back
    // would only cost time.
    if (lead || !m_leadAway || m_leadThread == std::this_thread::get_id() ||
        now >= m_leadAwaySince + leadGrace)
        return true;
    lookAgain = m_leadAwaySince + leadGrace;
    return false;
}

// True sends the caller back to its queue; false means the deadline passed without a frame. The
// turn is held throughout, and the caller must give it back.
bool SocketConnection::sortInTurn(int channel, bool lead, std::optional<Deadline> deadline,
                                  std::optional<Deadline> whole)
{
    const int wake = m_wakeDescriptor.load();
    for (;;) {
        const SortedFrame sorted = sortFrame(deadline, whole, wake);
        if (sorted.endReason || sorted.channel == channel)
            return true;
        if (sorted.channel == -1) {
            // No frame: the deadline passed or wake was called, perhaps for another channel. Left
            // uncleared, the descriptor would end the next poll at once. The caller then gives up
            // the turn, which lets the woken receiver look at its queue.
            drainWake();
            return !deadline || std::chrono::steady_clock::now() < *deadline;
        }
        m_turnGiven.notifyAll();
        if (!lead && sorted.channel == m_leadChannel) {
            Utils::Threading::ConditionAutoLock lock(m_turnGiven);
            m_turnLock.assertHeld();
            // The lead is already waiting in receiveInTurns, so it is offered the turn along with
            // its frame. While it is away, this receiver sorts on for it.
            if (!m_leadAway)
                return true;
        }
    }
}

// Moves one frame from the socket into its queue. The failures caught here become an endReason
// instead of an exception, so receivers learn of the end from the markers in their own queues, not
// just the one that was reading.
SocketConnection::SortedFrame SocketConnection::sortFrame(std::optional<Deadline> firstByte,
                                                          std::optional<Deadline> whole, int wake)
{
    try {
        std::optional<std::pair<FrameHeader, Utils::ByteArray>> frame =
                readFrameInTurn(firstByte, whole, wake);
        if (!frame)
            return {};
        const int channels = channelCount();
        const int channel = frame->first.channel;
        if (channel < 0 || channel >= channels)
            return endSorting(Utils::Format("frame on channel % outside the connection's % channels") %
                                      channel % channels,
                              true);
        ChannelQueue& queue = *m_queues[static_cast<std::size_t>(channel)];
        switch (queue.pushPayload(frame->second)) {
        case ChannelQueue::Push::Queued:
            break;
        case ChannelQueue::Push::TooManyFrames:
            return endSorting(Utils::Format("peer flooded channel %: more than % frames waiting") % channel %
                                      queue.capacity(),
                              true);
        case ChannelQueue::Push::TooManyBytes:
            return endSorting(floodText(ByteBudget::Refusal::Own, *m_budget), true);
        case ChannelQueue::Push::TooManyBytesInAll:
            return endSorting(floodText(ByteBudget::Refusal::Shared, *m_budget), true);
        }
        return {channel, std::nullopt};
    } catch (const Flooded& failure) {
        return endSorting(failure.message(), true);
    } catch (const ConnectionEnded& failure) {
        return endSorting(failure.message(), false);
    } catch (const Utils::UInvalidOperationException& failure) {
        // This end closed the socket.
        return endSorting(failure.message(), false);
    } catch (const Utils::UException& failure) {
        // A frame cut short, a header that is no frame's, a failed read: the connection broke.
        return endSorting(failure.message(), true);
    } catch (const std::bad_alloc&) {
        return endSorting("no memory for a received frame", true);
    }
}

SocketConnection::SortedFrame SocketConnection::endSorting(const std::string& reason, bool fault)
{
    // fault: the peer broke the protocol or the connection broke, rather than either end closed it.
    if (fault)
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "connection ended: %", reason);
    // Before the close: whoever sees the connection closed sees why.
    {
        Utils::Threading::AutoLock lock(m_endLock);
        m_endReason = reason;
    }
    // Takes the send lock, then the receive lock, so the caller may hold neither; readFrameInTurn
    // has let go of its own by now. The markers follow the close, so whoever takes one finds the
    // socket gone.
    closeIgnoringFailures();
    for (const std::unique_ptr<ChannelQueue>& queue : m_queues)
        queue->pushMarker(ChannelQueue::Kind::Broken);
    m_turnGiven.notifyAll();
    return {-1, reason};
}

std::optional<ChannelQueue::Entry> SocketConnection::giveTurnAndTake(ChannelQueue& own, bool lead)
{
    std::optional<ChannelQueue::Entry> entry;
    {
        Utils::Threading::ConditionAutoLock lock(m_turnGiven);
        m_turnLock.assertHeld();
        // Done in one locked stretch with the pop: a lead that gets its entry is marked as away
        // before another receiver can see the turn free, so the grace holds from the start.
        m_turnTaken = false;
        entry = own.tryPop();
        if (entry && lead)
            leaveAsLead();
    }
    // The others look again after the grace (mayTakeTurn), when the lead receiver is back already.
    if (!(entry && lead))
        m_turnGiven.notifyAll();
    return entry;
}

void SocketConnection::leaveAsLead()
{
    m_leadAway = true;
    m_leadAwaySince = std::chrono::steady_clock::now();
    m_leadThread = std::this_thread::get_id();
}

void SocketConnection::passTurn()
{
    {
        Utils::Threading::ConditionAutoLock lock(m_turnGiven);
        m_turnLock.assertHeld();
        m_turnTaken = false;
    }
    m_turnGiven.notifyAll();
}

void SocketConnection::drainWake()
{
    // One read sets the counter back to zero whatever it held: three wakes leave 3, and a single
    // read clears them.
    const int wake = m_wakeDescriptor.load();
    eventfd_t count;
    // Fails with EAGAIN when nothing woke it, which is as good.
    if (wake != -1)
        ::eventfd_read(wake, &count);
}

void SocketConnection::wake(int channel)
{
    // The marker goes in before either signal, so a receiver roused by one finds it. There are two
    // signals because receivers wait in two places: for the turn on m_turnGiven, or in poll on the
    // socket.
    channelQueue(channel).pushMarker(ChannelQueue::Kind::Wake);
    m_turnGiven.notifyAll();
    // A receiver blocked on the socket looks at its queue again.
    if (const int wake = m_wakeDescriptor.load(); wake != -1 && ::eventfd_write(wake, 1) == -1)
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "%", Utils::formatLastError("waking a receiver failed"));
}

std::string SocketConnection::endReason() const
{
    Utils::Threading::AutoLock lock(m_endLock);
    return m_endReason;
}

void SocketConnection::markClosed()
{
    m_closed = true;
}

// Ends both directions but keeps the descriptor, so a blocked reader returns while m_socket stays
// set until a close. ENOTCONN is no failure here: there is no connection left to end.
void SocketConnection::shutdown()
{
    const int socket = m_socket;
    if (socket != -1 && m_endCalls.shutdown(socket, SHUT_RDWR) == -1 && errno != ENOTCONN)
        throw Utils::UIOException::fromLastError("unable to shutdown socket");
}

// The peer reads what was sent and then meets the end of the stream, while this end can go on
// receiving; a later sendMessage fails with EPIPE.
void SocketConnection::shutdownSending()
{
    const int socket = m_socket;
    if (socket != -1 && m_endCalls.shutdown(socket, SHUT_WR) == -1 && errno != ENOTCONN)
        throw Utils::UIOException::fromLastError("unable to shutdown socket");
}

// True when no more input can come, because of the stream's end, an error or a closed socket;
// false when the socket is merely empty for now. Bytes are dropped without regard to frames, so a
// frame read afterwards could start in the middle of one.
bool SocketConnection::discardInput()
{
    Utils::Threading::AutoLock lock(m_receiveLock);
    const int socket = m_socket;
    unsigned char dropped[4096];
    for (;;) {
        if (socket == -1)
            return true;
        const ssize_t read = ::recv(socket, dropped, sizeof dropped, MSG_DONTWAIT);
        if (read > 0)
            continue;
        if (read == -1 && errno == EINTR)
            continue;
        return read == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    }
}

// A failure is raised only once the descriptor has been let go, so m_socket is -1 even after a
// throw.
void SocketConnection::close()
{
    Utils::Threading::AutoLock lock(m_sendLock);
    closeHoldingSend(true);
}

void SocketConnection::closeIgnoringFailures()
{
    Utils::Threading::AutoLock lock(m_sendLock);
    closeHoldingSend(false);
}

// Call with m_sendLock held. A second call finds -1 and does nothing, so the paths that end a
// connection may overlap.
void SocketConnection::closeHoldingSend(bool raise)
{
    const int socket = m_socket;
    if (socket == -1)
        return;
    // Wakes a reader blocked on the socket, which then lets go of the receive mutex; the descriptor is
    // closed only under that mutex, so no reader can meet its number reused.
    const bool shutDown = m_endCalls.shutdown(socket, SHUT_RDWR) == 0 || errno == ENOTCONN;
    const int shutdownError = errno;
    bool closed = false;
    {
        Utils::Threading::AutoLock receive(m_receiveLock);
        closed = m_endCalls.close(socket) == 0;
        // Set even when close reports an error: Linux frees the number regardless, and a second
        // close could hit a descriptor that another thread has just opened.
        m_socket = -1;
    }
    if (!raise)
        return;
    if (!shutDown) {
        errno = shutdownError;
        throw Utils::UIOException::fromLastError("unable to shutdown socket");
    }
    if (!closed)
        throw Utils::UIOException("socket didn't close properly");
}

bool SocketConnection::hasData()
{
    const int socket = m_socket;
    if (socket == -1)
        throw Utils::UInvalidOperationException("IPC socket not opened");
    // A deadline of now makes this a look without waiting. The end of the stream or an error
    // counts as data too, so true does not promise a frame.
    return waitReady(socket, POLLIN, std::chrono::steady_clock::now());
}

int SocketConnection::localPort() const
{
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size) == -1)
        throw Utils::USystemException(Utils::formatLastError("getsockname()"));
    return ntohs(address.sin_port);
}

// Drops whatever is queued and makes references from channelQueue invalid; count and capacity are
// kept. m_queues changes without a lock, so no other thread may be using the connection.
void SocketConnection::setByteLimits(std::size_t limit, ChannelQueue::ByteBudget* shared,
                                     std::size_t unshared)
{
    // The queues point at the budget they count against.
    const int count = channelCount();
    const std::size_t capacity = m_queues.front()->capacity();
    m_queues.clear();
    m_budget = std::make_unique<ChannelQueue::ByteBudget>(limit, shared, unshared);
    for (int channel = 0; channel < count; ++channel)
        m_queues.push_back(std::make_unique<ChannelQueue>(capacity, m_budget.get()));
}

// Starts the receiving side afresh, with new queues, no lead channel and no end reason. A count
// outside 1 to 16 throws before anything changes. As in setByteLimits, no other thread may be
// using the queues.
void SocketConnection::setChannelCount(int count, std::size_t capacity)
{
    if (!isValidChannelCount(count))
        throw Utils::UInvalidOperationException("channel count " + std::to_string(count) + " is outside " +
                                                std::to_string(FrameLimits::minChannels) + " to " +
                                                std::to_string(FrameLimits::maxChannels));
    drainWake();
    m_queues.clear();
    for (int channel = 0; channel < count; ++channel)
        m_queues.push_back(std::make_unique<ChannelQueue>(capacity, m_budget.get()));
    m_leadChannel = -1;
    {
        Utils::Threading::ConditionAutoLock lock(m_turnGiven);
        m_turnLock.assertHeld();
        m_leadAway = false;
    }
    Utils::Threading::AutoLock lock(m_endLock);
    m_endReason.clear();
}

// Until this is called, wake rouses receivers waiting for the turn but not one waiting on the
// socket. The descriptor does not block, because drainWake also reads it when nothing was written.
void SocketConnection::makeWakeable()
{
    if (m_wakeDescriptor.load() != -1)
        return;
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake == -1)
        throw Utils::UIOException::fromLastError("unable to create the receivers' wake descriptor");
    m_wakeDescriptor = wake;
}

void SocketConnection::setLeadChannel(int channel)
{
    // Called for its range check alone, which throws before m_leadChannel changes. setChannelCount
    // resets the lead, so this must come after it.
    channelQueue(channel);
    m_leadChannel = channel;
}

ChannelQueue& SocketConnection::channelQueue(int channel)
{
    if (channel < 0 || static_cast<std::size_t>(channel) >= m_queues.size())
        throw Utils::UInvalidOperationException("no channel " + std::to_string(channel) +
                                                " on this connection");
    return *m_queues[static_cast<std::size_t>(channel)];
}

// Sorts what has arrived, so the answer covers messages still in the socket. With one channel, or
// while another receiver holds the turn, only the queue counts. A frame that has begun is read to
// its end, which can take up to 5 seconds.
bool SocketConnection::hasPendingMessage(int channel)
{
    ChannelQueue& queue = channelQueue(channel);
    if (!queue.isEmpty() || m_queues.size() < 2)
        return !queue.isEmpty();
    {
        Utils::Threading::ConditionAutoLock lock(m_turnGiven);
        m_turnLock.assertHeld();
        if (m_turnTaken || m_socket == -1)
            return !queue.isEmpty();
        m_turnTaken = true;
    }
    // Only what the socket holds already: the deadline has passed.
    try {
        sortInTurn(channel, false, std::chrono::steady_clock::now());
    } catch (...) {
        passTurn();
        throw;
    }
    passTurn();
    return !queue.isEmpty();
}

// Needs a connected socket. A failing socket call throws before any member changes, while a
// process that cannot be found just leaves the unknown values, since find logs its failures.
void SocketConnection::identifyPeer(const std::string& procRoot)
{
    sockaddr_in own{};
    sockaddr_in peer{};
    socklen_t size = sizeof own;
    if (::getsockname(m_socket, reinterpret_cast<sockaddr*>(&own), &size) == -1)
        throw Utils::USystemException(Utils::formatLastError("getsockname()"));
    // getsockname has written the length it used into size, so it is set again for the next call.
    size = sizeof peer;
    if (::getpeername(m_socket, reinterpret_cast<sockaddr*>(&peer), &size) == -1)
        throw Utils::USystemException(Utils::formatLastError("getpeername()"));
    const SocketEnd ownEnd = socketEndOf(own);
    const SocketEnd peerEnd = socketEndOf(peer);
    const PeerProcess found = PeerProcessLookup(procRoot).find(ownEnd, peerEnd);
    m_peerProcessName = found.name;
    m_peerProcessId = found.processId;
    m_peerUserId = found.userId;
    m_peerAddress = peerEnd.address;
    m_peerPort = peerEnd.port;
}

} // namespace Kestravion::IPC
