// Tests of the server's listener and connections over real sockets: the set-up frames byte for byte, the
// refusals, hostile input from clients, clients that stall, the bounds over all connections (their number
// and the bytes they hold), the idle end and the loopback-only listening.
#include "ipc/session/ConnectionListener.h"

#include <Kestravion/Context.h>

#include "core/context/ContextServer.h"
#include "foundation/serialisation/LittleEndian.h"
#include "foundation/system/FileUtils.h"
#include "foundation/system/ProcessUtils.h"

#include "TransportPeers.h"

#include "support/ExpectFailure.h"
#include "support/ScratchDirectory.h"
#include "support/TestListener.h"
#include "support/WarningLog.h"
#include "support/WireBytes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace Kestravion::IPC {
namespace {

using namespace std::chrono_literals;
using Kestravion::Test::Bytes;
using Kestravion::Test::RawSocket;
using Kestravion::Test::toArray;
using Kestravion::Test::WireBytes;

constexpr std::int32_t versionRefused = 591597896;
constexpr const char* refusalText = "Version mismatch between client and server - cannot create context";

std::vector<unsigned char> frame(std::int32_t channel, const WireBytes& payload)
{
    return Kestravion::Test::frameBytes(channel, payload.size() + 8, payload.bytes());
}

WireBytes version(bool flag, int major, int minor, int patch, int build)
{
    return std::move(WireBytes().flag(flag).i32(major).i32(minor).i32(patch).i32(build).i32(0));
}

class Listener : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(listener->start()); }

    int port() const { return listener->boundPort(); }

    // The set-up of a current client up to the accepted version, checking the server's frames byte for byte.
    void setUpClient(RawSocket& client, const WireBytes& versionRequest = version(true, 1, 9, 0, 5),
                     std::int32_t channels = 2)
    {
        client.write(frame(0, WireBytes().i32(channels)));
        client.write(frame(0, WireBytes().flag(false)));
        EXPECT_EQ(client.read(12), frame(0, WireBytes().i32(0)));
        client.write(frame(0, versionRequest));
        EXPECT_EQ(client.read(12), frame(0, WireBytes().i32(-1)));
    }

    // One request and its reply: set main loop running, answered with the status 0.
    void roundTrip(RawSocket& client)
    {
        client.write(frame(0, WireBytes().i32(-3).flag(true)));
        EXPECT_EQ(client.read(12), frame(0, WireBytes().i32(0)));
    }

    // A fresh client is served from set-up to a request after whatever came before.
    void expectServed()
    {
        auto fresh = RawSocket::connectTo(port());
        setUpClient(fresh);
        roundTrip(fresh);
    }

    Kestravion::Test::WarningLog log{Kestravion::Test::WarningLog::ExceptionLines::Skipped};
    std::unique_ptr<Kestravion::Test::TestListener> listener =
            std::make_unique<Kestravion::Test::TestListener>();
};

TEST_F(Listener, SetsUpACurrentClientFrameByFrame)
{
    std::atomic<SocketConnection*> connection{nullptr};
    std::atomic<ContextImpl*> served{nullptr};
    listener->create = [&, create = listener->create](SocketConnection& made, ContextImpl*& context,
                                                      std::int32_t& id) {
        create(made, context, id);
        connection = &made;
        served = context;
    };
    auto client = RawSocket::connectTo(port());
    // What the server took from the client's frames: the channel count, then, once the legacy flag false
    // was answered with the context id, the version request's every field, the reserved word included.
    setUpClient(client, std::move(WireBytes().flag(true).i32(1).i32(9).i32(3).i32(7).i32(0x01020304)));
    ASSERT_NE(connection.load(), nullptr);
    EXPECT_EQ(connection.load()->channelCount(), 2);
    const ContextImpl::ClientInfo recorded = served.load()->getClientInfo();
    EXPECT_TRUE(recorded.flag);
    EXPECT_EQ(recorded.value, 0x01020304u);
    EXPECT_EQ(recorded.version, Version(1, 9, 3, 7));
    roundTrip(client);
    // An id outside the table: an empty reply, and the connection goes on.
    client.write(frame(0, WireBytes().i32(0).i32(0)));
    EXPECT_EQ(client.read(8), frame(0, WireBytes()));
    roundTrip(client);
    EXPECT_TRUE(Kestravion::Test::eventually([&] { return listener->connected == 1; }));
}

TEST_F(Listener, ReportsAClientGoneOnceItClosed)
{
    {
        auto client = RawSocket::connectTo(port());
        setUpClient(client);
        roundTrip(client);
    }
    EXPECT_TRUE(Kestravion::Test::eventually([&] { return listener->disconnected == 1; }));
    // A client that leaves is no fault of the connection's.
    EXPECT_EQ(log.warnings(), std::vector<std::string>{});
}

TEST_F(Listener, AcceptsAnyPatchAndBuildOfItsVersion)
{
    auto client = RawSocket::connectTo(port());
    setUpClient(client, version(true, 1, 9, 1, 0));
    roundTrip(client);
}

TEST_F(Listener, RefusesOtherVersionsAndTheUnfilteredFlag)
{
    const WireBytes refused[] = {version(true, 1, 8, 0, 5), version(true, 2, 9, 0, 5),
                                 version(false, 1, 9, 0, 5)};
    for (const WireBytes& request : refused) {
        auto client = RawSocket::connectTo(port());
        client.write(frame(0, WireBytes().i32(2)));
        client.write(frame(0, WireBytes().flag(false)));
        EXPECT_EQ(client.read(12), frame(0, WireBytes().i32(0)));
        client.write(frame(0, request));
        const std::vector<unsigned char> expected =
                frame(0, WireBytes().i32(versionRefused).text(refusalText));
        EXPECT_EQ(client.read(expected.size()), expected);
        EXPECT_TRUE(client.peerClosed());
        expectServed();
    }
    EXPECT_TRUE(log.contains("ERROR:", "Version mismatch between client and server"));
}

TEST_F(Listener, AnswersALegacyClientWithAnEmptyFrame)
{
    auto client = RawSocket::connectTo(port());
    client.write(frame(0, WireBytes().i32(2)));
    client.write(frame(0, WireBytes().flag(true)));
    EXPECT_EQ(client.read(8), frame(0, WireBytes()));
    EXPECT_TRUE(client.peerClosed());
    EXPECT_TRUE(log.contains("ERROR:", "Failed to create context - client version is prior to 1.4"));
    expectServed();
}

// Each hostile client loses its own connection only: a fresh client is served right after it.
TEST_F(Listener, RefusesHostileFirstFramesAndServesTheNextClient)
{
    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    const std::vector<unsigned char> noBytes;
    const Case cases[] = {
            {"nothing at all", noBytes},
            {"an empty frame", frame(0, WireBytes())},
            {"an empty channel-1 frame", frame(1, WireBytes())},
            {"a payload shorter than a count", frame(0, WireBytes().flag(true))},
            {"channel count 0", frame(0, WireBytes().i32(0))},
            {"channel count 17", frame(0, WireBytes().i32(17))},
            {"channel count -1", frame(0, WireBytes().i32(-1))},
            {"a total length below the header", WireBytes().i32(0).i32(7).i32(2).bytes()},
            {"a total length above the maximum", WireBytes().i32(0).i32(16 * 1024 * 1024 + 1).i32(2).bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto client = RawSocket::connectTo(port());
            if (!c.bytes.empty())
                client.write(c.bytes);
            if (!c.bytes.empty()) {
                EXPECT_TRUE(client.peerClosed());
            }
        }
        expectServed();
    }
    const std::vector<std::string> warnings = log.warnings();
    const auto refusals = std::count_if(warnings.begin(), warnings.end(), [](const std::string& text) {
        return text.rfind("ConnectionListener: connection error: ", 0) == 0;
    });
    EXPECT_EQ(refusals, static_cast<long>(std::size(cases)));
    EXPECT_EQ(listener->connected, static_cast<int>(std::size(cases)));
}

TEST_F(Listener, EndsAConnectionOnHostileRequestsAndServesTheNextClient)
{
    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    const Case cases[] = {
            {"a request cut short before its id", frame(0, WireBytes().flag(true))},
            {"an acquire cut short", frame(0, WireBytes().i32(-1))},
            {"a frame on a channel above the count", frame(5, WireBytes().i32(-3).flag(true))},
            {"a frame on a negative channel", frame(-1, WireBytes().i32(-3).flag(true))},
            {"a total length above the maximum", WireBytes().i32(0).i32(0x7fffffff).bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto client = RawSocket::connectTo(port());
            setUpClient(client);
            client.write(c.bytes);
            EXPECT_TRUE(client.peerClosed());
        }
        expectServed();
    }
}

// The request that the dispatcher of OversizeReply answers with one byte more than a frame carries.
constexpr std::int32_t oversizeRequest = 0x7eadbeef;

Utils::ByteArray answerOversize(ContextImpl* context, const Utils::ByteArray& request)
{
    if (request.size() < 4 || Utils::LittleEndian::load<std::int32_t>(request.data()) != oversizeRequest)
        return KVR::dispatchRequest(context, request);
    return toArray(Bytes(FrameLimits::maxTotalLength - FrameLimits::headerSize + 1, 0));
}

class OversizeReply : public Listener
{
protected:
    OversizeReply() { listener = std::make_unique<Kestravion::Test::TestListener>(3600, 0, &answerOversize); }
};

// A reply that no frame can carry reaches the caller as a transport failure of its call, and the
// connection goes on.
TEST_F(OversizeReply, ReachesTheCallerAsATransportFailure)
{
    auto client = RawSocket::connectTo(port());
    setUpClient(client);
    client.write(frame(0, WireBytes().i32(oversizeRequest).i32(0)));
    const std::vector<unsigned char> expected = frame(
            0, WireBytes().i32(962867341).text(Utils::Format("a reply of % bytes is above the frame limit") %
                                               (FrameLimits::maxTotalLength - FrameLimits::headerSize + 1)));
    EXPECT_EQ(client.read(expected.size()), expected);
    roundTrip(client);
}

// Whether the peer closes within 20 s.
bool closesSoon(const RawSocket& client)
{
    for (int wait = 0; wait < 4; ++wait) {
        if (client.peerClosed())
            return true;
    }
    return false;
}

// The bytes waiting in a connection's queues, and those its frame being read announces, count against one
// limit whatever their channel: a client that fills channels the server never reads loses its connection,
// and the next client is served.
TEST_F(Listener, EndsAConnectionWhoseQueuedBytesPassTheLimit)
{
    std::atomic<SocketConnection*> served{nullptr};
    listener->create = [&served, create = listener->create](SocketConnection& connection,
                                                            ContextImpl*& context, std::int32_t& id) {
        create(connection, context, id);
        served = &connection;
    };
    auto client = RawSocket::connectTo(port());
    setUpClient(client, version(true, 1, 9, 0, 5), FrameLimits::maxChannels);
    ASSERT_TRUE(Kestravion::Test::eventually([&] { return served.load() != nullptr; }));
    const std::size_t limit = FrameLimits::serverQueuedBytes;
    EXPECT_EQ(served.load()->queuedByteLimit(), limit);
    constexpr std::size_t frameSize = 1024 * 1024;
    const Bytes unread = Kestravion::Test::frameBytes(5, frameSize + 8, Bytes(frameSize, 0x5a));
    const std::size_t fitting = limit / frameSize - 1;
    for (std::size_t i = 0; i < fitting; ++i)
        client.write(unread);
    EXPECT_TRUE(Kestravion::Test::eventually(
            [&] { return served.load()->queuedBytes() == fitting * frameSize; }));
    // Below the limit the connection is served.
    roundTrip(client);
    // A frame that would pass the limit is refused at its header: its payload need never come.
    const std::size_t room = limit - fitting * frameSize;
    client.write(Kestravion::Test::frameBytes(9, static_cast<std::int32_t>(room + 1 + 8)));
    EXPECT_TRUE(client.peerClosed());
    EXPECT_TRUE(log.contains("WARNING:", Utils::Format("connection ended: peer flooded the connection: more "
                                                       "than % bytes waiting") %
                                                 limit));
    expectServed();
}

// The rest of a frame must follow its header within the transport's time-out: a client that announces the
// largest frame and stops loses its connection, and the next client is served.
TEST_F(Listener, EndsAConnectionWhoseFrameStopsAfterItsHeader)
{
    auto client = RawSocket::connectTo(port());
    setUpClient(client);
    client.write(Kestravion::Test::frameBytes(0, FrameLimits::maxTotalLength, Bytes(100, 0)));
    EXPECT_TRUE(closesSoon(client));
    // A connection that broke, unlike one its client left, is reported with why.
    EXPECT_EQ(log.warnings(),
              std::vector<std::string>{"connection ended: unable to receive message: no whole "
                                       "frame within the time-out"});
    expectServed();
}

TEST_F(Listener, ServesOthersWhileAClientSendsNothing)
{
    auto silent = RawSocket::connectTo(port());
    auto busy = RawSocket::connectTo(port());
    setUpClient(busy);
    for (int i = 0; i < 20; ++i)
        roundTrip(busy);
    // The silent client is dropped once its first frame is overdue; the busy one goes on.
    EXPECT_TRUE(Kestravion::Test::eventually([&] { return !log.warnings().empty(); }));
    EXPECT_TRUE(silent.peerClosed());
    roundTrip(busy);
    const std::vector<std::string> warnings = log.warnings();
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const std::string& text) {
        return text.rfind("ConnectionListener: connection error: ", 0) == 0;
    }));
}

TEST_F(Listener, ServesOthersWhileAClientStopsInTheMiddleOfItsSetUp)
{
    auto stalled = RawSocket::connectTo(port());
    stalled.write(frame(0, WireBytes().i32(2)));
    auto busy = RawSocket::connectTo(port());
    setUpClient(busy);
    for (int i = 0; i < 20; ++i)
        roundTrip(busy);
}

// A client that leaves after its first frame ends its connection as a served one does: no error.
TEST_F(Listener, AClientThatLeavesInItsSetUpIsNoError)
{
    {
        auto leaving = RawSocket::connectTo(port());
        leaving.write(frame(0, WireBytes().i32(2)));
        ASSERT_TRUE(Kestravion::Test::eventually([&] { return listener->connected == 1; }));
    }
    ASSERT_TRUE(Kestravion::Test::eventually([&] { return listener->disconnected == 1; }));
    EXPECT_TRUE(log.contains("WARNING:", "unable to receive message (connection broken by peer)"));
    for (const Kestravion::Test::LogEntry& entry : log.entries())
        EXPECT_NE(entry.level, "ERROR:") << entry.text;
    expectServed();
}

// The library's own client end: create, run and quit reach the connection's context in the server.
TEST_F(Listener, ServesAContextOfTheLibrary)
{
    std::atomic<ContextImpl*> served{nullptr};
    listener->create = [&served, create = listener->create](SocketConnection& connection,
                                                            ContextImpl*& context, std::int32_t& id) {
        create(connection, context, id);
        served = context;
    };
    listener->release = [&served, release = listener->release](SocketConnection& connection,
                                                               ContextImpl* context, std::int32_t id) {
        served = nullptr;
        release(connection, context, id);
    };
    {
        const Context context = Context::create("127.0.0.1", port());
        std::thread loop([&context] { context.run(); });
        EXPECT_TRUE(Kestravion::Test::eventually([&] {
            ContextImpl* server = served.load();
            return server && server->isRunning();
        }));
        context.quit();
        loop.join();
    }
    EXPECT_TRUE(Kestravion::Test::eventually([&] { return listener->disconnected == 1; }));
    EXPECT_EQ(served.load(), nullptr);
    EXPECT_EQ(log.warnings(), std::vector<std::string>{});
}

constexpr const char* ownUserOnly = "it serves only the processes of its own user";
constexpr const char* capReason = "the server serves its maximum of 2 connections";

// The reply a refused client reads where its context id would come: a TransportException with the reason.
std::vector<unsigned char> refusalFrame(const std::string& reason)
{
    return frame(0, WireBytes().i32(962867341).text("KestravionServer refused the connection: " + reason));
}

// A listener that serves at most two connections at once.
class CappedListener : public Listener
{
protected:
    void SetUp() override
    {
        listener->setMaxConnections(2);
        Listener::SetUp();
    }

    long refusals()
    {
        const std::vector<std::string> warnings = log.warnings();
        return std::count(warnings.begin(), warnings.end(),
                          std::string("ConnectionListener: connection error: connection refused: ") +
                                  capReason);
    }
};

// One connection more than the maximum is refused at once, before its first frame, with a reply that takes
// the place of its context id and says why; the clients served go on, and a place that comes free is taken.
TEST_F(CappedListener, RefusesAConnectionPastTheMaximumAtOnceAndServesTheOthers)
{
    auto first = RawSocket::connectTo(port());
    setUpClient(first);
    std::optional<RawSocket> second(RawSocket::connectTo(port()));
    setUpClient(*second);
    auto third = RawSocket::connectTo(port());
    const std::vector<unsigned char> refusal = refusalFrame(capReason);
    EXPECT_EQ(third.read(refusal.size()), refusal);
    // What the refused client sends meanwhile goes nowhere.
    third.write(frame(0, WireBytes().i32(2)));
    third.write(frame(0, WireBytes().flag(false)));
    EXPECT_TRUE(third.peerClosed());
    EXPECT_EQ(refusals(), 1);
    roundTrip(first);
    roundTrip(*second);
    EXPECT_EQ(listener->connected, 2);

    second.reset();
    ASSERT_TRUE(Kestravion::Test::eventually([&] { return listener->disconnected == 1; }));
    expectServed();
    roundTrip(first);
}

// The library's client learns the reason from its one connection, and neither tries again nor starts a
// server of its own.
TEST_F(CappedListener, RefusedContextCreateFailsWithTheReasonAndStartsNoServer)
{
    auto first = RawSocket::connectTo(port());
    setUpClient(first);
    auto second = RawSocket::connectTo(port());
    setUpClient(second);
    Kestravion::Test::expectFailure<TransportException>(
            [&] { Context::create("127.0.0.1", port()); },
            std::string("KestravionServer refused the connection: ") + capReason);
    EXPECT_EQ(refusals(), 1);
    EXPECT_FALSE(Utils::findProcess("/opt/quillomatic/KestravionSDK/bin/KestravionServer"));
    roundTrip(first);
    roundTrip(second);
}

// A listener whose connections together may hold 3 MiB.
class SharedBudgetListener : public Listener
{
protected:
    static constexpr std::size_t limitInAll = 3 * 1024 * 1024;
    static constexpr std::size_t frameSize = 1024 * 1024;

    void SetUp() override
    {
        listener->setQueuedByteLimitInAll(limitInAll);
        Listener::SetUp();
    }

    static std::vector<unsigned char> unread()
    {
        return Kestravion::Test::frameBytes(5, frameSize + 8, Bytes(frameSize, 0x5a));
    }
};

// The bytes all connections hold count against one budget beyond each connection's unshared part: the
// connection that would pass it loses its connection, the others are served on, ordinary clients too.
TEST_F(SharedBudgetListener, EndsTheConnectionThatPassesTheBytesOfAllAndServesTheOthers)
{
    auto parking = RawSocket::connectTo(port());
    setUpClient(parking, version(true, 1, 9, 0, 5), FrameLimits::maxChannels);
    parking.write(unread());
    parking.write(unread());
    const std::size_t parked = 2 * frameSize - FrameLimits::serverUnsharedBytes;
    ASSERT_TRUE(Kestravion::Test::eventually([&] { return listener->queuedBytesInAll() == parked; }));
    roundTrip(parking);

    auto flooding = RawSocket::connectTo(port());
    setUpClient(flooding, version(true, 1, 9, 0, 5), FrameLimits::maxChannels);
    flooding.write(unread());
    ASSERT_TRUE(Kestravion::Test::eventually([&] {
        return listener->queuedBytesInAll() == parked + frameSize - FrameLimits::serverUnsharedBytes;
    }));
    // The next frame would pass the budget: refused at its header.
    flooding.write(Kestravion::Test::frameBytes(5, frameSize + 8));
    EXPECT_TRUE(flooding.peerClosed());
    EXPECT_TRUE(log.contains("WARNING:", Utils::Format("connection ended: the server's connections hold more "
                                                       "than % bytes waiting") %
                                                 limitInAll));
    EXPECT_TRUE(Kestravion::Test::eventually([&] { return listener->queuedBytesInAll() == parked; }));
    roundTrip(parking);
    expectServed();
}

// The first client gets a context of the core that notifies it over its connection; the others get the
// default test context. The test keeps a reference to the notifying one until its end.
class NotifyingListener : public Listener
{
protected:
    void SetUp() override
    {
        listener->create = [this, create = listener->create](SocketConnection& connection,
                                                             ContextImpl*& context, std::int32_t& id) {
            if (madeOne.exchange(true)) {
                create(connection, context, id);
                return;
            }
            connection.setSendTimeout(sendTimeout);
            auto* made = Kestravion::Test::make<Core::ContextServer>(connection);
            made->incref();
            id = made->getObjectID(made);
            context = made;
            notifying = made;
        };
        Listener::SetUp();
    }

    void TearDown() override { letGo(); }

    // Drops the test's reference while the connection still stands: the context must not outlive it, and
    // the request thread waits for the last reference before the client counts as gone.
    void letGo()
    {
        if (Core::ContextServer* held = notifying.exchange(nullptr))
            held->decref();
    }

    // The notifying client, set up, and a second client served meanwhile.
    void connectBoth(std::optional<RawSocket>& notified, std::optional<RawSocket>& busy)
    {
        notified.emplace(RawSocket::connectTo(port()));
        setUpClient(*notified);
        ASSERT_TRUE(Kestravion::Test::eventually([&] { return notifying.load() != nullptr; }));
        busy.emplace(RawSocket::connectTo(port()));
        setUpClient(*busy);
    }

    // Round trips of the busy client until the raiser is done; how many there were.
    int roundTripsUntil(RawSocket& busy, const std::atomic<bool>& done)
    {
        int trips = 0;
        while (!done.load() && trips < 10000) {
            roundTrip(busy);
            ++trips;
            std::this_thread::sleep_for(5ms);
        }
        return trips;
    }

    std::chrono::milliseconds sendTimeout = FrameLimits::sendTimeout;
    std::atomic<Core::ContextServer*> notifying{nullptr};
    std::atomic<bool> madeOne{false};
};

TEST_F(NotifyingListener, SkipsAClientThatNeverAcknowledgesAndServesTheOthersMeanwhile)
{
    std::optional<RawSocket> silent, busy;
    connectBoth(silent, busy);
    const WireBytes notification = std::move(WireBytes().i32(613068074).flag(true));
    std::atomic<bool> done{false};
    std::thread raiser([&] {
        notifying.load()->sendNotification(toArray(notification.bytes()));
        notifying.load()->waitAcknowledgement();
        done = true;
    });
    EXPECT_EQ(silent->read(frame(1, notification).size()), frame(1, notification));
    const int trips = roundTripsUntil(*busy, done);
    raiser.join();
    EXPECT_GT(trips, 1);
    const std::vector<std::string> warnings = log.warnings();
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const std::string& text) {
        return text.find("no acknowledgement within 5000 ms, event skipped for it") != std::string::npos;
    }));
    // Skipped for that event only: the context stays, and so do the client's own requests.
    EXPECT_TRUE(notifying.load()->isValid());
    roundTrip(*silent);
    EXPECT_EQ(listener->disconnected, 0);
    letGo();
}

TEST_F(NotifyingListener, ClosesAClientThatStopsReadingAtTheSendDeadlineAndServesTheOthers)
{
    sendTimeout = 200ms;
    std::optional<RawSocket> stalled, busy;
    connectBoth(stalled, busy);
    std::atomic<bool> done{false};
    std::thread raiser([&] {
        // More than any socket buffers hold: a send has to wait for a reader that never comes.
        const Utils::ByteArray big = toArray(Bytes(1024 * 1024, 0x5a));
        for (int i = 0; i < 256 && notifying.load()->isValid(); ++i)
            notifying.load()->sendNotification(big);
        done = true;
    });
    const int trips = roundTripsUntil(*busy, done);
    raiser.join();
    EXPECT_GT(trips, 0);
    EXPECT_FALSE(notifying.load()->isValid());
    EXPECT_TRUE(log.contains("ERROR:", "I/O exception: could not send whole message"));
    letGo();
    EXPECT_TRUE(Kestravion::Test::eventually([&] { return listener->disconnected == 1; }));
    roundTrip(*busy);
    expectServed();
}

// Who may connect: the uid of the peer's socket line in a made-up process file system.
class PeerUser : public Listener
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(procRoot() + "/net");
        // A named process holding the socket of inode 7001.
        const std::string process = procRoot() + "/4242";
        std::filesystem::create_directories(process + "/fd");
        std::filesystem::create_symlink("socket:[7001]", process + "/fd/3");
        Utils::writeFile(process + "/cmdline", std::string("prog\0-a\0b\0", 10));
        listener->setProcRoot(procRoot());
        Listener::SetUp();
    }

    std::string procRoot() const { return scratch.path() + "/proc"; }

    // A client socket bound first, so the table can list its port before the listener looks it up.
    RawSocket connectWithTableLine(const std::optional<std::pair<int, int>>& userAndInode)
    {
        RawSocket client(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address = RawSocket::loopback(0);
        socklen_t size = sizeof address;
        if (::bind(client.handle(), reinterpret_cast<const sockaddr*>(&address), size) != 0 ||
            ::getsockname(client.handle(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("bind failed");
        std::string table =
                "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
                "timeout inode\n";
        if (userAndInode) {
            char line[256];
            std::snprintf(line, sizeof line,
                          "   0: 0100007F:%04X 0100007F:%04X 01 00000000:00000000 00:00000000 00000000 %5d "
                          "       0 %d 1 0000000000000000 20 4 30 10 -1\n",
                          ntohs(address.sin_port), static_cast<unsigned>(port()), userAndInode->first,
                          userAndInode->second);
            table += line;
        }
        Utils::writeFile(procRoot() + "/net/tcp", table);
        const sockaddr_in server = RawSocket::loopback(port());
        if (::connect(client.handle(), reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0)
            throw std::runtime_error("connect failed");
        return client;
    }

    Kestravion::Test::ScratchDirectory scratch;
};

TEST_F(PeerUser, RefusesOtherUsersAndUnknownSocketsAndServesOwnUserAndRoot)
{
    const int own = static_cast<int>(::getuid());
    struct Case
    {
        const char* name;
        std::optional<std::pair<int, int>> userAndInode;
        // Served with this process, or refused with this warning.
        std::pair<int, std::string> peer;
        std::string refusal;
    };
    const Case cases[] = {
            {"a peer of another user",
             std::pair{own + 1, 7001},
             {},
             Utils::Format("peer of user % refused") % (own + 1)},
            {"a peer whose socket is not listed", std::nullopt, {}, "the peer's socket was not found"},
            {"a peer of the same user", std::pair{own, 7001}, {4242, "prog -a b"}, ""},
            {"a peer of root", std::pair{0, 7001}, {4242, "prog -a b"}, ""},
            {"a peer whose process cannot be named", std::pair{own, 7002}, {-1, "<unknown>"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int connectedBefore = listener->connected;
        auto client = connectWithTableLine(c.userAndInode);
        if (!c.refusal.empty()) {
            // The reason takes the place of the context id, and the connection stays until the client has
            // read it; what the client sends meanwhile goes nowhere.
            const std::vector<unsigned char> refusal = refusalFrame(ownUserOnly);
            EXPECT_EQ(client.read(refusal.size()), refusal);
            client.write(frame(0, WireBytes().i32(2)));
            EXPECT_TRUE(client.peerClosed());
            EXPECT_TRUE(Kestravion::Test::eventually([&] {
                return log.contains("WARNING:", "ConnectionListener: connection error: " + c.refusal);
            }));
            EXPECT_EQ(listener->connected, connectedBefore);
            continue;
        }
        setUpClient(client);
        roundTrip(client);
        EXPECT_EQ(listener->lastPeer(), c.peer);
    }
}

// The library's client of another user: its Context::create says why. The socket table is a FIFO, written
// once the listener reads it, from the system's own table with every socket's user changed to another.
TEST_F(PeerUser, AClientOfAnotherUserIsToldWhyByContextCreate)
{
    const std::string table = procRoot() + "/net/tcp";
    ASSERT_EQ(::mkfifo(table.c_str(), 0600), 0);
    std::thread writer([&] {
        // Opening blocks until the listener opens the table for reading, when the client's socket is listed.
        std::ofstream fifo(table);
        std::ifstream system("/proc/net/tcp");
        const std::string otherUser = std::to_string(::getuid() + 1);
        for (std::string line; std::getline(system, line);) {
            std::istringstream fields(line);
            std::vector<std::string> words{std::istream_iterator<std::string>(fields), {}};
            // Field 7 is the socket's user (the header line is left as it is).
            if (words.size() > 9 && words[0] != "sl")
                words[7] = otherUser;
            for (const std::string& word : words)
                fifo << word << ' ';
            fifo << '\n';
        }
    });
    Kestravion::Test::expectFailure<TransportException>(
            [&] { Context::create("127.0.0.1", port()); },
            std::string("KestravionServer refused the connection: ") + ownUserOnly);
    writer.join();
    EXPECT_TRUE(log.contains("WARNING:", "ConnectionListener: connection error: peer of user " +
                                                 std::to_string(::getuid() + 1) + " refused"));
    EXPECT_EQ(listener->connected, 0);
}

TEST_F(Listener, ListensOnTheLoopbackAddressOnly)
{
    std::unique_ptr<FILE, int (*)(FILE*)> ss(::popen("ss -ltnH 2>/dev/null", "r"), ::pclose);
    ASSERT_TRUE(ss);
    std::string listing;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, ss.get()))
        listing += buffer;
    if (listing.empty())
        GTEST_SKIP() << "ss lists nothing here";
    const std::string ours = ":" + std::to_string(port()) + " ";
    EXPECT_NE(listing.find("127.0.0.1" + ours), std::string::npos) << listing;
    EXPECT_EQ(listing.find("0.0.0.0" + ours), std::string::npos) << listing;
    EXPECT_EQ(listing.find("*" + ours), std::string::npos) << listing;
}

struct IdleCase
{
    int maxSeconds;
    const char* line;
};

class IdleEnd : public testing::TestWithParam<IdleCase>
{};

TEST_P(IdleEnd, EndsAfterTheMaximumTimeWithNoClient)
{
    Kestravion::Test::WarningLog log;
    Kestravion::Test::TestListener listener(GetParam().maxSeconds);
    ASSERT_TRUE(listener.start());
    // No limit before the first client.
    std::this_thread::sleep_for(2500ms);
    EXPECT_FALSE(listener.ended());
    {
        auto client = RawSocket::connectTo(listener.boundPort());
        client.write(frame(0, WireBytes().i32(2)));
        client.write(frame(0, WireBytes().flag(false)));
        EXPECT_EQ(client.read(12), frame(0, WireBytes().i32(0)));
    }
    EXPECT_TRUE(Kestravion::Test::eventually([&] { return listener.ended(); }));
    EXPECT_TRUE(log.contains("INFO:", GetParam().line));
}

INSTANTIATE_TEST_SUITE_P(
        Maximum, IdleEnd,
        testing::Values(IdleCase{0, "total time with no client = 1000, max 0 reached - exiting"},
                        IdleCase{1, "total time with no client = 1000, max 1000 reached - exiting"}));

// The program that runs the loop tells its ends apart: a failure to listen from the normal ends.
TEST(ListenerEnd, SaysWhyTheLoopEnded)
{
    using Reason = ConnectionListener::EndReason;
    Kestravion::Test::WarningLog log;
    {
        // Without a client within the first-client time-out.
        Kestravion::Test::TestListener listener;
        listener.setFirstClientTimeout(1000ms);
        EXPECT_EQ(listener.endReason(), Reason::NotEnded);
        ASSERT_TRUE(listener.start());
        EXPECT_TRUE(Kestravion::Test::eventually([&] { return listener.ended(); }));
        EXPECT_EQ(listener.endReason(), Reason::Idle);
        EXPECT_TRUE(log.contains("INFO:", "no client within 1000 ms - exiting"));
    }
    {
        Kestravion::Test::TestListener listener;
        ASSERT_TRUE(listener.start());
        listener.stop();
        EXPECT_EQ(listener.endReason(), Reason::ExitRequested);
        EXPECT_FALSE(ConnectionListener::isFailure(listener.endReason()));
    }
    {
        const Kestravion::Test::RawListener taken;
        Kestravion::Test::TestListener listener(3600, taken.port());
        EXPECT_FALSE(listener.start());
        EXPECT_EQ(listener.endReason(), Reason::ListenFailed);
        EXPECT_TRUE(ConnectionListener::isFailure(listener.endReason()));
    }
}

// A listening socket that does not close properly is logged as the loop ends, which it does all the same.
TEST(ListenerEnd, LogsAListeningSocketThatDidNotCloseProperly)
{
    Kestravion::Test::WarningLog log;
    Kestravion::Test::TestListener listener;
    listener.setListeningEndCalls({::shutdown, Kestravion::Test::closeButReportFailure});
    ASSERT_TRUE(listener.start());
    listener.stop();
    EXPECT_EQ(listener.endReason(), ConnectionListener::EndReason::ExitRequested);
    EXPECT_TRUE(log.contains(
            "WARNING:",
            "ConnectionListener: IPC connection didn't close properly: socket didn't close properly"))
            << log.text();
}

} // namespace
} // namespace Kestravion::IPC
