// Channel queues and the sorting of a server connection's frames into them: hostile frames and flooding end
// only their own connection, and the next client is served.
#include "foundation/messages/UException.h"
#include "ipc/TransportPeers.h"
#include "ipc/transport/ChannelQueue.h"
#include "ipc/transport/Client.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <future>
#include <limits>
#include <optional>
#include <thread>

namespace {

using namespace Kestravion;
using namespace Kestravion::Test;
using namespace std::chrono_literals;

using Push = IPC::ChannelQueue::Push;

TEST(ChannelQueue, PayloadsStopAtTheCapacityButMarkersAlwaysFit)
{
    IPC::ChannelQueue queue(2);
    EXPECT_EQ(queue.pushPayload(toArray({1})), Push::Queued);
    EXPECT_EQ(queue.pushPayload(toArray({2})), Push::Queued);
    EXPECT_EQ(queue.pushPayload(toArray({3})), Push::TooManyFrames);
    queue.pushMarker(IPC::ChannelQueue::Kind::Broken);

    EXPECT_EQ(toBytes(queue.pop(std::nullopt)->payload), Bytes{1});
    EXPECT_EQ(queue.pushPayload(toArray({4})), Push::Queued);
    EXPECT_EQ(toBytes(queue.pop(std::nullopt)->payload), Bytes{2});
    EXPECT_EQ(queue.pop(std::nullopt)->kind, IPC::ChannelQueue::Kind::Broken);
    EXPECT_EQ(toBytes(queue.pop(std::nullopt)->payload), Bytes{4});
    EXPECT_FALSE(queue.pop(std::chrono::steady_clock::now() + 20ms).has_value());
}

// The queues of one connection share one count of bytes: what one queue holds leaves less room in the
// others, and bytes taken out or cleared away make room again.
TEST(ChannelQueue, QueuesOfAConnectionShareOneByteLimit)
{
    IPC::ChannelQueue::ByteBudget budget(10);
    IPC::ChannelQueue first(0, &budget);
    {
        IPC::ChannelQueue second(0, &budget);
        EXPECT_EQ(first.pushPayload(toArray(Bytes(6, 1))), Push::Queued);
        EXPECT_EQ(second.pushPayload(toArray(Bytes(5, 2))), Push::TooManyBytes);
        EXPECT_EQ(second.pushPayload(toArray(Bytes(4, 2))), Push::Queued);
        EXPECT_EQ(budget.used(), 10u);
        EXPECT_EQ(first.pushPayload(toArray({3})), Push::TooManyBytes);
        second.pushMarker(IPC::ChannelQueue::Kind::Broken);
        EXPECT_EQ(first.pop(std::nullopt)->payload.size(), 6);
        EXPECT_EQ(budget.used(), 4u);
        EXPECT_EQ(first.pushPayload(toArray(Bytes(6, 3))), Push::Queued);
    }
    // The second queue went with its 4 bytes.
    EXPECT_EQ(budget.used(), 6u);
    first.clear();
    EXPECT_EQ(budget.used(), 0u);
    EXPECT_EQ(first.pushPayload(toArray(Bytes(11, 4))), Push::TooManyBytes);
}

// A client's round trip through the echo server, as proof that the server still serves.
void expectRoundTrip(const EchoServer& server)
{
    auto client = Utils::makeCounted<IPC::Client>(server.port());
    client->connect(2, "127.0.0.1");
    EXPECT_EQ(toBytes(client->call(toArray({4, 5, 6}))), (Bytes{4, 5, 6}));
    client->disconnect();
}

struct HostileCase
{
    const char* name;
    Bytes bytes;
    // A part of the reason the connection ended for; empty when the peer simply left.
    const char* reason;
};

Bytes repeated(const Bytes& frame, int times)
{
    Bytes bytes;
    for (int i = 0; i < times; ++i)
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    return bytes;
}

TEST(ChannelSorting, HostileFramesEndTheirOwnConnectionOnly)
{
    const std::vector<HostileCase> cases = {
            {"total length below the header", frameBytes(0, 7), "below the header"},
            {"negative total length", frameBytes(0, -8), "below the header"},
            {"total length above 16 MiB", frameBytes(0, 16 * 1024 * 1024 + 1), "above the maximum"},
            {"largest total length", frameBytes(0, std::numeric_limits<std::int32_t>::max()),
             "above the maximum"},
            {"negative channel", frameBytes(-1, 9, {1}), "outside the connection's 2 channels"},
            {"channel equal to the count", frameBytes(2, 9, {1}), "outside the connection's 2 channels"},
            {"largest channel", frameBytes(std::numeric_limits<std::int32_t>::max(), 8), "outside"},
            {"frame cut short", Bytes(frameBytes(0, 100, Bytes(50, 1))), "connection broken by peer"},
            // Nobody reads channel 1 of a server connection between acknowledgements.
            {"flood of acknowledgements", repeated(frameBytes(1, 9, {1}), 65), "flooded channel 1"},
    };
    EchoServer server;
    for (std::size_t index = 0; index < cases.size(); ++index) {
        SCOPED_TRACE(cases[index].name);
        {
            const RawSocket hostile = RawSocket::connectTo(server.port());
            hostile.write(frameBytes(0, 12, {2, 0, 0, 0}));
            hostile.write(cases[index].bytes);
            if (std::string(cases[index].reason).find("broken by peer") == std::string::npos) {
                EXPECT_TRUE(hostile.peerClosed());
            }
        }
        ASSERT_TRUE(eventually([&] { return server.sessionCount() == 2 * index + 1; }));
        IPC::SocketConnection& connection = *server.session(2 * index).connection;
        // The reader of channel 1 gets what was queued, then learns that the connection broke (the echo
        // thread took channel 0's marker).
        auto readToTheBreak = [&] {
            for (std::size_t i = 0; i <= IPC::FrameLimits::serverQueueCapacity; ++i)
                connection.receive(1);
        };
        EXPECT_THROW(readToTheBreak(), Utils::UIOException);
        EXPECT_FALSE(connection.isOpen());
        EXPECT_NE(connection.endReason().find(cases[index].reason), std::string::npos)
                << connection.endReason();
        expectRoundTrip(server);
    }
}

TEST(ChannelSorting, PeerThatClosesWakesTheReadersOfBothChannels)
{
    EchoServer server;
    auto client = Utils::makeCounted<IPC::Client>(server.port());
    client->connect(2, "127.0.0.1");
    ASSERT_TRUE(eventually([&] { return server.sessionCount() == 1; }));
    IPC::SocketConnection& connection = *server.session(0).connection;
    std::thread waiter([&] { EXPECT_THROW(connection.receive(1), Utils::UIOException); });
    client->disconnect();
    waiter.join();
    // Its marker taken, a later receiver learns the same at once instead of waiting for a frame.
    EXPECT_THROW(connection.receive(1, std::chrono::steady_clock::now() + 20s), Utils::UIOException);
}

// A server connection accepted from a raw peer that announced its channel count.
class AcceptedConnection : public testing::Test
{
protected:
    explicit AcceptedConnection(std::uint8_t channels)
        : listener(0)
    {
        listener.listen();
        peer.emplace(RawSocket::connectTo(listener.localPort()));
        accepted = listener.accept(5s);
        peer->write(frameBytes(0, 12, {channels, 0, 0, 0}));
        const auto first = accepted->receiveMessage(std::chrono::steady_clock::now() + 5s);
        EXPECT_EQ(toBytes(first.second), (Bytes{channels, 0, 0, 0}));
        accepted->setChannelCount(channels, IPC::FrameLimits::serverQueueCapacity);
    }

    IPC::SocketConnection listener;
    std::optional<RawSocket> peer;
    std::unique_ptr<IPC::SocketConnection> accepted;
};

// Its request channel leads.
class LeadChannel : public AcceptedConnection
{
protected:
    LeadChannel()
        : AcceptedConnection(2)
    {
        accepted->setLeadChannel(IPC::Connection::requestChannel);
    }
};

class OneChannel : public AcceptedConnection
{
protected:
    OneChannel()
        : AcceptedConnection(1)
    {}
};

// While the request loop serves a request for long (a control wait), nobody else would read the socket: an
// acknowledgement its waiter needs meanwhile must still reach it, read by the waiter itself.
TEST_F(LeadChannel, AnAcknowledgementReachesItsWaiterWhileTheRequestLoopIsAway)
{
    std::promise<void> taken;
    std::promise<void> served;
    std::thread requestLoop([&] {
        EXPECT_EQ(toBytes(accepted->receive(IPC::Connection::requestChannel)), Bytes{7});
        taken.set_value();
        served.get_future().wait();
        EXPECT_EQ(toBytes(accepted->receive(IPC::Connection::requestChannel)), Bytes{8});
    });
    peer->write(frameBytes(0, 9, {7}));
    taken.get_future().wait();
    peer->write(frameBytes(1, 9, {1}));
    const auto acknowledgement =
            accepted->receive(IPC::Connection::notificationChannel, std::chrono::steady_clock::now() + 20s);
    served.set_value();
    // The next request, read by whichever of the two comes first, reaches the request loop.
    peer->write(frameBytes(0, 9, {8}));
    requestLoop.join();
    ASSERT_TRUE(acknowledgement.has_value());
    EXPECT_EQ(toBytes(*acknowledgement), Bytes{1});
}

// With one channel a raiser waiting for its acknowledgement reads the socket in its turn, where a request of
// the client may come first (the request loop was away with the reply to the last one): the request is left
// for the request loop, never taken for the acknowledgement, and the raiser waits on for a frame of that
// form or its deadline.
TEST_F(OneChannel, ARequestReadWhileAwaitingAnAcknowledgementIsLeftForTheRequestLoop)
{
    const Bytes request{7, 0, 0, 0, 1, 0, 0, 0};
    peer->write(frameBytes(0, 16, request));
    peer->write(frameBytes(0, 9, {1}));
    const auto acknowledgement =
            accepted->receive(IPC::Connection::notificationChannel, std::chrono::steady_clock::now() + 20s);
    ASSERT_TRUE(acknowledgement.has_value());
    EXPECT_EQ(toBytes(*acknowledgement), Bytes{1});
    EXPECT_EQ(toBytes(accepted->receive(IPC::Connection::requestChannel)), request);

    // No acknowledgement by the deadline: the request read meanwhile still reaches the request loop.
    peer->write(frameBytes(0, 16, request));
    EXPECT_FALSE(
            accepted->receive(IPC::Connection::notificationChannel, std::chrono::steady_clock::now() + 50ms)
                    .has_value());
    EXPECT_EQ(toBytes(accepted->receive(IPC::Connection::requestChannel)), request);

    // The request loop coming back while the raiser reads takes the request the raiser left, instead of
    // waiting on the socket for the next frame.
    peer->write(frameBytes(0, 16, request));
    std::future<std::optional<Utils::ByteArray>> raised = std::async(std::launch::async, [&] {
        return accepted->receive(IPC::Connection::notificationChannel,
                                 std::chrono::steady_clock::now() + 20s);
    });
    std::future<Utils::ByteArray> served = std::async(
            std::launch::async, [&] { return accepted->receive(IPC::Connection::requestChannel); });
    const bool answered = served.wait_for(20s) == std::future_status::ready;
    if (!answered)
        peer.reset();
    ASSERT_TRUE(answered);
    EXPECT_EQ(toBytes(served.get()), request);
    peer->write(frameBytes(0, 9, {1}));
    const std::optional<Utils::ByteArray> late = raised.get();
    ASSERT_TRUE(late.has_value());
    EXPECT_EQ(toBytes(*late), Bytes{1});
    EXPECT_TRUE(accepted->isOpen());
}

} // namespace
