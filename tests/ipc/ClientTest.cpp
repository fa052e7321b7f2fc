// The client end: its port rule, calls, notifications beside a waiting call, interruption, a server that
// goes away, and reconnecting.
#include "ipc/transport/Client.h"
#include "foundation/messages/UException.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "ipc/TransportPeers.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

namespace {

using namespace Kestravion;
using namespace Kestravion::Test;
using namespace std::chrono_literals;

// Runs IPC::Client over loopback against two kinds of peer: an EchoServer, which sends each
// request back as its reply, and a raw listener whose end of the connection the test holds itself.
// Calls and their replies travel on channel 0, notifications and their acknowledgements on channel
// 1, all over one socket. The fixture tests reach the server's end of that socket through
// serverEnd(), to push notifications or read acknowledgements. The last two tests work without the
// fixture, since their server leaves or never exists.
TEST(ClientPort, LowSixteenBitsZeroMeansTheDefaultPort)
{
    // The low sixteen bits alone decide: 0x10000 has them zero and gives 6809, while 0x10001 has 1
    // there and is kept whole, high bits included.
    const std::vector<std::pair<int, int>> cases = {
            {0, 6809}, {0x10000, 6809}, {7000, 7000}, {0x10001, 0x10001}};
    for (const auto& [given, used] : cases)
        EXPECT_EQ(Utils::makeCounted<IPC::Client>(given)->port(), used) << given;
}

class ClientTest : public testing::Test
{
protected:
    ClientTest()
    {
        client->connect(2, "127.0.0.1");
        // serverEnd() takes session 0, which exists only once the server has recorded the
        // connection.
        EXPECT_TRUE(eventually([&] { return server.sessionCount() == 1; }));
    }
    ~ClientTest() override { client->disconnect(); }

    IPC::SocketConnection& serverEnd() { return *server.session(0).connection; }

    // Declared before the client, whose initialiser asks it for the port; destruction runs the
    // other way, so the server outlives the client.
    EchoServer server;
    Utils::SmartPtr<IPC::Client> client = Utils::makeCounted<IPC::Client>(server.port());
};

TEST_F(ClientTest, NotificationArrivingBeforeTheReplyStaysForTheEventLoop)
{
    // Sent before the request, this frame precedes the echo in the stream, so the call has to read
    // past it and queue it. That is why the pending check below needs no waiting.
    serverEnd().send(1, toArray({42}));
    EXPECT_EQ(toBytes(client->call(toArray({1, 2}))), (Bytes{1, 2}));
    EXPECT_TRUE(client->hasPendingNotification());
    EXPECT_EQ(toBytes(client->receiveNotification()), Bytes{42});
    EXPECT_FALSE(client->hasPendingNotification());
}

TEST_F(ClientTest, AcknowledgementReachesTheServersNotificationChannel)
{
    client->acknowledgeNotification();
    const auto acknowledgement = serverEnd().receive(1, std::chrono::steady_clock::now() + 5s);
    ASSERT_TRUE(acknowledgement.has_value());
    EXPECT_EQ(toBytes(*acknowledgement), Bytes{1});
}

TEST_F(ClientTest, InterruptWakesTheEventLoopOnceAndTheNextNotificationStillComes)
{
    std::thread loop([&] { EXPECT_THROW(client->receiveNotification(), Utils::UNullMessageException); });
    // Whether the interruption comes before or during the wait, the receive fails once.
    client->interruptReceive();
    loop.join();
    // The loop has been joined, so its one exception used the interruption up; were it still
    // pending, this receive would throw instead of returning 7.
    serverEnd().send(1, toArray({7}));
    EXPECT_EQ(toBytes(client->receiveNotification()), Bytes{7});
}

TEST_F(ClientTest, ReconnectStartsWithEmptyQueues)
{
    serverEnd().send(1, toArray({9}));
    // Without this wait the frame might still be on its way at the disconnect, and the empty queue
    // below would prove nothing.
    ASSERT_TRUE(eventually([&] { return client->hasPendingNotification(); }));
    client->disconnect();
    client->connect(2, "127.0.0.1");
    EXPECT_FALSE(client->hasPendingNotification());
    EXPECT_EQ(toBytes(client->call(toArray({3}))), Bytes{3});
}

TEST_F(ClientTest, CallsFromTwoThreadsGetTheirOwnReplies)
{
    // The tag names the thread and i the call, so a reply handed to the other thread, or out of
    // turn, differs from what was sent.
    auto caller = [&](unsigned char tag) {
        for (int i = 0; i < 200; ++i)
            EXPECT_EQ(toBytes(client->call(toArray({tag, static_cast<unsigned char>(i)}))),
                      (Bytes{tag, static_cast<unsigned char>(i)}));
    };
    std::thread first(caller, 1);
    std::thread second(caller, 2);
    first.join();
    second.join();
}

// The event loop and a caller wait at the same time, each reading the socket in its turn: every frame
// reaches its own receiver, in order, whichever of the two read it.
TEST_F(ClientTest, NotificationsAndRepliesInterleavedEachReachTheirReceiverInOrder)
{
    // More than 256, so a notification carries its index in two bytes: 258 travels as {2, 1} and
    // can't be mistaken for 2.
    constexpr int count = 300;
    std::thread notifier([&] {
        for (int i = 0; i < count; ++i)
            serverEnd().send(1, toArray({static_cast<unsigned char>(i), static_cast<unsigned char>(i >> 8)}));
    });
    std::thread loop([&] {
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(toBytes(client->receiveNotification()),
                      (Bytes{static_cast<unsigned char>(i), static_cast<unsigned char>(i >> 8)}));
    });
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(toBytes(client->call(toArray({9, static_cast<unsigned char>(i)}))),
                  (Bytes{9, static_cast<unsigned char>(i)}));
    notifier.join();
    loop.join();
}

TEST(ClientConnect, ServerThatGoesAwayFailsTheWaitingCallThenTheNextSend)
{
    RawListener listener;
    auto client = Utils::makeCounted<IPC::Client>(listener.port());
    client->connect(2, "127.0.0.1");
    std::optional<RawSocket> server(listener.accept());
    // Frames have 8 bytes of header: 12 for the channel count, 9 for the one-byte request. Both
    // are read before closing, because closing a TCP socket with unread data can reset the
    // connection and change the failure the client reports.
    std::thread closer([&] {
        // The channel count and the request, then the server leaves without a reply.
        EXPECT_EQ(server->read(12 + 9).size(), 21u);
        server.reset();
    });
    try {
        client->call(toArray({1}));
        FAIL() << "a call without a reply succeeded";
    } catch (const Utils::UIOException& failure) {
        EXPECT_STREQ(failure.what(), "unable to receive message (connection broken by peer)");
    }
    closer.join();
    // The first failure left the client closed, so this call is refused as an invalid operation,
    // not as a lost reply.
    EXPECT_THROW(client->call(toArray({1})), Utils::UInvalidOperationException);
    EXPECT_FALSE(client->isConnected());
}

TEST(ClientConnect, NoServerFailsWithTheConnectErrorAndStartsNoReader)
{
    int port;
    {
        // Leaving the scope frees the port, which gives a number that was just valid but has no
        // listener.
        const RawListener gone;
        port = gone.port();
    }
    auto client = Utils::makeCounted<IPC::Client>(port);
    try {
        client->connect(2, "localhost");
        FAIL() << "connected to a port nobody listens on";
    } catch (const Utils::UIOException& failure) {
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix and leaves the system's reason open.
        EXPECT_EQ(std::string(failure.what()).rfind("cannot connect to server", 0), 0u) << failure.what();
    }
    EXPECT_FALSE(client->isConnected());
    EXPECT_FALSE(client->hasPendingNotification());
}

} // namespace
