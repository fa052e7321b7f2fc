// The socket connection on the wire: frames byte for byte, frames in pieces, bounds, and closing.
#include "foundation/messages/UException.h"
#include "ipc/TransportPeers.h"
#include "ipc/transport/Client.h"
#include "ipc/transport/SocketConnection.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <future>
#include <thread>

#include <linux/tcp.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

using namespace Kestravion;
using namespace Kestravion::Test;
using namespace std::chrono_literals;

// A connection under test, connected to a raw listener that sees its bytes.
class WireTest : public testing::Test
{
protected:
    WireTest()
    {
        connection.connectToServer(listener.port(), "127.0.0.1");
        peer.emplace(listener.accept());
    }

    RawListener listener;
    IPC::SocketConnection connection{0};
    std::optional<RawSocket> peer;
};

// The descriptor of this process's TCP socket bound to a local port (-1 when there is none).
int socketBoundTo(int port)
{
    for (int socket = 0; socket < 1024; ++socket) {
        sockaddr_in address{};
        socklen_t size = sizeof address;
        if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) == 0 &&
            address.sin_family == AF_INET && ntohs(address.sin_port) == port)
            return socket;
    }
    return -1;
}

// The bytes a socket's reader has taken: those that reached the socket, less those still waiting in it.
int64_t bytesTaken(int socket)
{
    tcp_info info{};
    socklen_t size = sizeof info;
    int waiting = 0;
    if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &size) != 0 ||
        ::ioctl(socket, FIONREAD, &waiting) != 0)
        return -1;
    return static_cast<int64_t>(info.tcpi_bytes_received) - waiting;
}

TEST_F(WireTest, FramesGoOutByteForByte)
{
    connection.send(1, Utils::ByteArray());
    EXPECT_EQ(peer->read(8), (Bytes{1, 0, 0, 0, 8, 0, 0, 0}));

    connection.send(0, toArray({2, 0, 0, 0}));
    EXPECT_EQ(peer->read(12), (Bytes{0, 0, 0, 0, 12, 0, 0, 0, 2, 0, 0, 0}));
}

TEST(ClientWire, ConnectAnnouncesTheChannelsFirstAndAcknowledgesWithOneTrue)
{
    RawListener listener;
    auto client = Utils::makeCounted<IPC::Client>(listener.port());
    client->connect(2, "127.0.0.1");
    const RawSocket peer = listener.accept();
    EXPECT_EQ(peer.read(12), (Bytes{0, 0, 0, 0, 12, 0, 0, 0, 2, 0, 0, 0}));

    client->acknowledgeNotification();
    EXPECT_EQ(peer.read(9), (Bytes{1, 0, 0, 0, 9, 0, 0, 0, 1}));
    client->disconnect();
}

TEST_F(WireTest, FrameInPiecesIsAssembledAndTheNextFrameStaysInTheSocket)
{
    const Bytes first = frameBytes(0, 13, {1, 2, 3, 4, 5});
    const Bytes second = frameBytes(1, 9, {9});
    const int socket = socketBoundTo(connection.localPort());
    ASSERT_NE(socket, -1);
    // Each piece goes once the connection has read the one before, so the frame reaches it in three reads.
    std::thread writer([&] {
        peer->write(Bytes(first.begin(), first.begin() + 3));
        EXPECT_TRUE(eventually([&] { return bytesTaken(socket) == 3; }));
        peer->write(Bytes(first.begin() + 3, first.begin() + 10));
        EXPECT_TRUE(eventually([&] { return bytesTaken(socket) == 10; }));
        Bytes rest(first.begin() + 10, first.end());
        rest.insert(rest.end(), second.begin(), second.end());
        peer->write(rest);
    });
    const auto [header, payload] = connection.receiveMessage();
    writer.join();
    EXPECT_EQ(header.channel, 0);
    EXPECT_EQ(toBytes(payload), (Bytes{1, 2, 3, 4, 5}));
    // With one channel, receive reads the socket whatever the frame's channel.
    EXPECT_EQ(toBytes(connection.receive(0)), (Bytes{9}));
}

TEST_F(WireTest, EmptyFrameIsAnEmptyPayload)
{
    peer->write(frameBytes(1, 8));
    EXPECT_EQ(connection.receive(1).size(), 0);
    EXPECT_TRUE(connection.isOpen());
}

// Each broken header closes the connection like a failed read; nothing is allocated for its length.
TEST_F(WireTest, BrokenTotalLengthsCloseTheConnection)
{
    peer->write(frameBytes(0, 16 * 1024 * 1024 + 1));
    try {
        connection.receiveMessage();
        FAIL() << "a frame above the maximum was accepted";
    } catch (const Utils::UException& failure) {
        EXPECT_NE(std::string(failure.what()).find("above the maximum"), std::string::npos) << failure.what();
    }
    EXPECT_FALSE(connection.isOpen());
    EXPECT_TRUE(peer->peerClosed());
}

TEST_F(WireTest, PeerThatClosesBreaksTheReadAndLaterSendsFindNoSocket)
{
    peer.reset();
    try {
        connection.receiveMessage();
        FAIL();
    } catch (const Utils::UException& failure) {
        EXPECT_STREQ(failure.what(), "unable to receive message: connection broken by peer");
    }
    EXPECT_THROW(connection.sendMessage(0, Utils::ByteArray()), Utils::UInvalidOperationException);
    // Through the connection's interface, the end of the connection is told apart from a fault.
    EXPECT_THROW(connection.send(0, Utils::ByteArray()), IPC::ConnectionEnded);
    connection.close();
    connection.close();
}

// Shutdowns that fail without doing anything, for the connection's end calls.
int failShutdown(int, int)
{
    errno = EIO;
    return -1;
}

int shutdownNotConnected(int, int)
{
    errno = ENOTCONN;
    return -1;
}

// A failed shutdown or close is raised, the shutdown's first, once the descriptor is closed: the peer sees
// the end and a second close does nothing. A socket that was not connected is no failure.
TEST(SocketClose, RaisesWhatFailedOnceTheDescriptorIsClosed)
{
    struct Case
    {
        const char* name;
        IPC::SocketConnection::EndCalls calls;
        const char* failure;
    };
    const Case cases[] = {
            {"close fails after the shutdown",
             {::shutdown, closeButReportFailure},
             "socket didn't close properly"},
            {"shutdown fails", {failShutdown, ::close}, "unable to shutdown socket (Input/output error)"},
            {"both fail",
             {failShutdown, closeButReportFailure},
             "unable to shutdown socket (Input/output error)"},
            {"not connected", {shutdownNotConnected, ::close}, nullptr},
    };
    RawListener listener;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IPC::SocketConnection connection(0);
        connection.connectToServer(listener.port(), "127.0.0.1");
        const RawSocket peer = listener.accept();
        connection.setEndCalls(c.calls);
        std::string raised;
        try {
            connection.close();
        } catch (const Utils::UIOException& failure) {
            raised = failure.what();
        }
        EXPECT_EQ(raised, c.failure ? c.failure : "");
        EXPECT_FALSE(connection.isOpen());
        EXPECT_TRUE(peer.peerClosed());
        EXPECT_NO_THROW(connection.close());
    }
}

TEST_F(WireTest, ReceiveWithADeadlineReturnsNothingWhenNoFrameCame)
{
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(connection.receive(1, started + 50ms).has_value());
    EXPECT_GE(std::chrono::steady_clock::now() - started, 50ms);
    EXPECT_TRUE(connection.isOpen());
}

// A peer that stops reading: once the socket buffers are full the send gives up at its deadline and the
// connection closes, instead of holding the sender for ever.
TEST_F(WireTest, SendToAPeerThatStopsReadingEndsAtTheDeadline)
{
    connection.setSendTimeout(200ms);
    const Utils::ByteArray big = toArray(Bytes(1024 * 1024, 7));
    try {
        for (int i = 0; i < 256; ++i)
            connection.send(1, big);
        FAIL() << "256 MiB went into a socket nobody reads";
    } catch (const Utils::UIOException& failure) {
        EXPECT_STREQ(failure.what(), "could not send whole message");
    }
    EXPECT_FALSE(connection.isOpen());
}

// A payload above the frame limit is refused before anything goes out, so the peer never meets a frame it
// would have to drop, and the connection goes on; the largest payload that fits goes out whole.
TEST_F(WireTest, PayloadAboveTheFrameLimitIsRefusedAtTheSender)
{
    const std::size_t largest = IPC::FrameLimits::maxTotalLength - IPC::FrameLimits::headerSize;
    EXPECT_THROW(connection.send(0, toArray(Bytes(largest + 1, 7))), Utils::UIOException);
    EXPECT_TRUE(connection.isOpen());
    auto sending = std::async(std::launch::async, [&] { connection.send(1, toArray(Bytes(largest, 7))); });
    EXPECT_EQ(peer->read(8), frameBytes(1, IPC::FrameLimits::maxTotalLength));
    EXPECT_EQ(peer->read(largest).size(), largest);
    sending.get();
}

TEST_F(WireTest, SendToAClosedPeerFailsWithoutASignal)
{
    peer.reset();
    // Without MSG_NOSIGNAL the second send would end the test process with SIGPIPE.
    EXPECT_THROW(
            {
                for (int i = 0; i < 100; ++i)
                    connection.send(0, toArray({1, 2, 3}));
            },
            Utils::UIOException);
    EXPECT_FALSE(connection.isOpen());
}

TEST(ListenerAccept, AcceptReturnsNoneAfterItsTimeOutAndNamesItsPeer)
{
    IPC::SocketConnection listener(0);
    listener.listen();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(listener.accept(100ms), nullptr);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 100ms);

    RawSocket client = RawSocket::connectTo(listener.localPort());
    auto accepted = listener.accept(5s);
    ASSERT_NE(accepted, nullptr);
    accepted->identifyPeer();
    EXPECT_EQ(accepted->peerAddress(), "127.0.0.1");
    EXPECT_EQ(accepted->peerProcessId(), ::getpid());
}

// The server's listener is stopped this way: its accept must not sit out a long time-out first.
TEST(ListenerAccept, AcceptReturnsNoneOnceItsWakeDescriptorIsReadable)
{
    IPC::SocketConnection listener(0);
    listener.listen();
    int wake[2] = {-1, -1};
    ASSERT_EQ(::pipe(wake), 0);
    auto accepting =
            std::async(std::launch::async, [&] { return listener.accept(std::chrono::hours(1), wake[0]); });
    ASSERT_EQ(::write(wake[1], "x", 1), 1);
    ASSERT_EQ(accepting.wait_for(60s), std::future_status::ready);
    EXPECT_EQ(accepting.get(), nullptr);

    // A pending client is still accepted while the wake descriptor stays quiet.
    char drained = 0;
    ASSERT_EQ(::read(wake[0], &drained, 1), 1);
    RawSocket client = RawSocket::connectTo(listener.localPort());
    EXPECT_NE(listener.accept(5s, wake[0]), nullptr);
    ::close(wake[0]);
    ::close(wake[1]);
}

} // namespace
