// The client path of a context over a fake client end: set-up and its retry, the handshake, the start of the
// server when none answers, and the client's event loop with quit, failures and a decoder that throws.
#include <Kestravion/Context.h>

#include "client/ClientStartup.h"
#include "core/FakeClient.h"
#include "events/NotificationFormat.h"
#include "foundation/counting/MakeCounted.h"
#include "support/Eventually.h"
#include "support/ExpectFailure.h"
#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include <sys/mount.h>

namespace Kestravion::Test {
namespace {

using Request = FakeClient::Request;

// Context::create's client ends are this fixture's fake, made once; the fake outlives every handle so
// that the test reads its records afterwards.
class ClientContext : public testing::Test
{
protected:
    ClientContext()
    {
        Core::setClientMaker([this](std::uint16_t port) {
            madeForPort = port;
            client->incref();
            return Utils::SmartPtr<KVR::Client>(client.get());
        });
    }
    ~ClientContext() override { Core::setClientMaker({}); }

    // The client's own reference goes with the test; the library's with the connection.
    bool clientReleasedByLibrary() const { return client->references() == 1; }

    WarningLog log{WarningLog::ExceptionLines::Skipped};
    Utils::SmartPtr<FakeClient> client = Utils::makeCounted<FakeClient>();
    std::uint16_t madeForPort = 0;
};

TEST_F(ClientContext, SetsUpShakesHandsAndGivesAConnectedContext)
{
    {
        const Context context = Context::create("elsewhere.example", 7000);
        EXPECT_EQ(madeForPort, 7000);
        EXPECT_EQ(client->connectedTo, "127.0.0.1");
        EXPECT_EQ(client->getContextID(), 0);
        EXPECT_EQ(context.getClientVersion(), Version(1, 9, 0, 5));
        const std::vector<Request> expected{Request::SetUp, Request::Handshake, Request::Acquire,
                                            Request::Release};
        EXPECT_EQ(client->requests(), expected);
        Utils::BinaryWriter handshake;
        handshake.write(true);
        for (int field : {1, 9, 0, 5})
            handshake.write(field);
        handshake.write(0u);
        const Utils::ByteArray bytes = handshake.toByteArray();
        EXPECT_EQ(client->requestBytes(1),
                  std::vector<unsigned char>(bytes.data(), bytes.data() + bytes.size()));
    }
    EXPECT_EQ(client->disconnects, 1);
    EXPECT_TRUE(clientReleasedByLibrary());
    EXPECT_TRUE(log.releaseAndSeeClosingBanner());
}

struct HandshakeReply
{
    const char* name;
    std::int32_t code;
    const char* message;  // follows the code
    const char* expected; // the InitializationException's message
};

class ClientHandshake : public ClientContext, public testing::WithParamInterface<HandshakeReply>
{};

// Only the accepting reply lets a client in; every refusal leaves no connection and no reference behind.
TEST_P(ClientHandshake, RefusalsLeaveNoConnection)
{
    const HandshakeReply& reply = GetParam();
    client->answer = [&](Request kind, Utils::BinaryReader&) {
        if (kind == Request::Handshake)
            return FakeClient::reply(reply.code, reply.message);
        return FakeClient::reply(0);
    };
    expectFailure<InitializationException>([] { Context::create(); }, reply.expected);
    EXPECT_FALSE(client->isConnected());
    EXPECT_GE(client->disconnects, 1);
    EXPECT_TRUE(clientReleasedByLibrary());
    EXPECT_TRUE(log.releaseAndSeeClosingBanner());
}

INSTANTIATE_TEST_SUITE_P(
        All, ClientHandshake,
        testing::Values(HandshakeReply{"Refused", 591597896, "client too old", "client too old"},
                        HandshakeReply{"Zero", 0, nullptr, "the server answered the handshake with code 0"},
                        HandshakeReply{"One", 1, nullptr, "the server answered the handshake with code 1"}),
        [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClientContext, ASetUpThatFailsOnceIsTriedAgainAndTwiceIsATransportFailure)
{
    int setUpFailures = 1;
    client->answer = [&](Request kind, Utils::BinaryReader&) {
        if (kind == Request::SetUp && setUpFailures-- > 0)
            throw Utils::UIOException("set-up lost");
        return FakeClient::reply(kind == Request::Handshake ? -1 : 0);
    };
    {
        const Context context = Context::create();
        EXPECT_EQ(client->connects, 2);
        EXPECT_EQ(client->count(Request::SetUp), 2);
    }

    setUpFailures = 2;
    expectFailure<TransportException>([] { Context::create(); }, "set-up lost");
    EXPECT_FALSE(client->isConnected());
    EXPECT_TRUE(clientReleasedByLibrary());
}

// No server answers and none is installed: the launch finds no program. The sandbox's installation has
// one, which an empty directory over its bin/ hides from this case alone (the mount namespace is the
// case's).
TEST_F(ClientContext, NoServerToStartIsAnInitializationFailure)
{
    ASSERT_EQ(::mount("kestravion-no-server", "/opt/quillomatic/KestravionSDK/bin", "tmpfs", 0, nullptr), 0)
            << std::strerror(errno);
    client->connectFailure = [] { throw Utils::UIOException("connection refused"); };
    expectFailure<InitializationException>([] { Context::create(); }, "cannot find KestravionServer");
    // The log names the program that was looked for: an SDK installed under another root shows it.
    EXPECT_TRUE(log.contains("ERROR:",
                             "could not launch /opt/quillomatic/KestravionSDK/bin/KestravionServer: "
                             "No such file or directory"));
    EXPECT_EQ(client->count(Request::SetUp), 0);
    EXPECT_TRUE(clientReleasedByLibrary());
    EXPECT_TRUE(log.releaseAndSeeClosingBanner());
}

TEST(ContextHandles, AnUnsetContextRefusesEveryLoopMethod)
{
    const Context unset;
    expectFailure<InvalidOperationException>([&] { unset.run(); }, "Context handle is unset");
    expectFailure<InvalidOperationException>([&] { unset.quit(); }, "Context handle is unset");
    expectFailure<InvalidOperationException>([&] { unset.getClientVersion(); }, "context is unset");
}

// A context's notification that asks for an acknowledgement and lacks its record. From the connection's
// context (0) the decoder fails on the missing record; from another it drops the notification unread.
Utils::ByteArray contextNotificationHead(std::int32_t senderID)
{
    Utils::BinaryWriter writer;
    writer.write(Context::DeviceAddedEvent::eventID);
    writer.write(true);
    writer.write(typeIDOf<Context>);
    writer.write(senderID);
    return writer.toByteArray();
}

Utils::ByteArray cutShortNotification()
{
    return contextNotificationHead(0);
}

class ClientLoop : public ClientContext
{
protected:
    void SetUp() override { context = Context::create(); }
    void TearDown() override { context.unset(); }

    // Runs the loop on a thread of its own until the server has been told that it runs.
    std::thread startLoop(std::exception_ptr& failure, int runsBefore = 0)
    {
        std::thread loop([this, &failure] {
            try {
                context.run();
            } catch (...) {
                failure = std::current_exception();
            }
        });
        EXPECT_TRUE(eventually([&] { return client->count(Request::LoopRunning) > runsBefore; }));
        return loop;
    }

    Context context;
};

TEST_F(ClientLoop, QuitFromAnotherThreadEndsTheLoopOnce)
{
    std::exception_ptr failure;
    std::thread loop = startLoop(failure);
    expectFailure<InvalidOperationException>([&] { context.run(); },
                                             "the main event loop is already running");
    context.quit();
    loop.join();
    EXPECT_FALSE(failure);
    EXPECT_EQ(client->count(Request::LoopStopped), 1);
    expectFailure<InvalidOperationException>([&] { context.quit(); }, "the main event loop is not running");
}

TEST_F(ClientLoop, WaitingNotificationsAreAcknowledgedBeforeTheLoopRuns)
{
    client->push(cutShortNotification());
    std::exception_ptr failure;
    std::thread loop = startLoop(failure);
    EXPECT_EQ(client->acknowledgements, 1);
    context.quit();
    loop.join();
    EXPECT_FALSE(failure);
}

// The decoder's failure ends the loop as a quit would, after the server got its acknowledgement; the
// failure passes on as a transport failure, never as the foundation's exception, and the next run works.
TEST_F(ClientLoop, AFailingNotificationEndsTheLoopAndTheNextRunWorks)
{
    std::exception_ptr failure;
    std::thread loop = startLoop(failure);
    client->push(cutShortNotification());
    loop.join();
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), TransportException);
    EXPECT_EQ(client->acknowledgements, 1);
    EXPECT_EQ(client->count(Request::LoopStopped), 1);

    failure = nullptr;
    loop = startLoop(failure, 1);
    context.quit();
    loop.join();
    EXPECT_FALSE(failure);
    EXPECT_EQ(client->count(Request::LoopStopped), 2);
}

TEST_F(ClientLoop, ABrokenConnectionEndsTheLoopWithATransportFailure)
{
    std::exception_ptr failure;
    std::thread loop = startLoop(failure);
    client->push(Utils::ByteArray());
    loop.join();
    ASSERT_TRUE(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const TransportException& transport) {
        EXPECT_EQ(transport.getMessage(), "unable to receive message (connection broken by peer)");
    }
    EXPECT_EQ(client->count(Request::LoopStopped), 1);
}

// The server closed the connection while it waited for an acknowledgement: the send fails, and so does
// every request after it. The loop ends with a transport failure, not with the transport's own exception.
TEST_F(ClientLoop, AnAcknowledgementThatCannotBeSentEndsTheLoopWithATransportFailure)
{
    // Set before the loop starts and read on its thread only: the connection closes at the acknowledgement.
    bool closed = false;
    const auto send = [&closed] {
        closed = true;
        throw Utils::UIOException("unable to send message (connection broken by peer)");
    };
    client->acknowledgeFailure = send;
    client->answer = [&](Request, Utils::BinaryReader&) -> Utils::ByteArray {
        if (closed)
            send();
        return FakeClient::reply(0);
    };
    std::exception_ptr failure;
    std::thread loop = startLoop(failure);
    // Dropped unread, and still acknowledged as the server waits.
    client->push(contextNotificationHead(5));
    loop.join();
    // The fixture's handle gives its references back over a connection that works again.
    client->answer = {};
    ASSERT_TRUE(failure);
    expectFailure<TransportException>([&] { std::rethrow_exception(failure); },
                                      "unable to send message (connection broken by peer)");
    EXPECT_EQ(client->acknowledgements, 0);
    EXPECT_EQ(client->count(Request::LoopStopped), 1);
}

} // namespace
} // namespace Kestravion::Test
