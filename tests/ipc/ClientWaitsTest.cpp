// No wait of a client program is endless: against small fake servers that stop answering, never answer,
// send half a frame or a header without its body, Context::create, a method call and the quit path each end
// with a transport failure or a time-out within their bounds; a control wait keeps its own time-out; a
// connect to a listener that does not accept ends at its deadline.
#include <Kestravion/Context.h>

#include "client/ClientStartup.h"
#include "foundation/counting/MakeCounted.h"
#include "foundation/messages/UException.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "foundation/serialisation/LittleEndian.h"
#include "ipc/TransportPeers.h"
#include "ipc/dispatch/MethodTable.h"
#include "ipc/transport/Client.h"
#include "ipc/transport/ReplyTimeout.h"
#include "support/Eventually.h"
#include "support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>

namespace Kestravion::Test {
namespace {

using namespace std::chrono_literals;

// What the fake server does with a request: answer it as a server would, answer it only after lateAnswer,
// or stop answering the connection (as a stopped server does) after saying nothing, half a frame, the
// header of a frame without its body, or a header no frame can have.
enum class Answer
{
    Reply,
    Late,
    Silence,
    HalfFrame,
    HeaderOnly,
    BrokenHeader,
};

constexpr auto lateAnswer = 1000ms;

std::int32_t firstWord(const Bytes& payload)
{
    return payload.size() < 4 ? 0 : Utils::LittleEndian::load<std::int32_t>(payload.data());
}

// A server on a port of its own that reads every frame a client sends and answers its requests by a script:
// the connection's number and the request's, counted from 0 (the set-up, then the handshake), and its
// payload. What a server answers: the context id 0 to the set-up, acceptance to the handshake, the status 0
// to a reserved request, success to a method. Once it has not answered, it answers that connection no more.
class ScriptedServer
{
public:
    using Script = std::function<Answer(int connection, int request, const Bytes& payload)>;

    explicit ScriptedServer(Script script)
        : m_script(std::move(script))
        , m_acceptor([this] { acceptLoop(); })
    {}
    ~ScriptedServer()
    {
        m_stop = true;
        m_acceptor.join();
        for (std::thread& session : m_sessions)
            session.join();
    }
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    int port() const { return m_listener.port(); }
    int connections() const { return m_connections.load(); }
    // The requests with this first word (a reserved request's id, a method's) read so far.
    int requestsWith(std::int32_t word)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return static_cast<int>(std::count(m_firstWords.begin(), m_firstWords.end(), word));
    }

private:
    void acceptLoop()
    {
        while (!m_stop) {
            if (!m_listener.pending(20))
                continue;
            const int index = m_connections++;
            m_sessions.emplace_back([this, index, socket = m_listener.accept()] { serve(index, socket); });
        }
    }

    // The next whole frame, or none once the client closed or the server stops.
    std::optional<std::pair<std::int32_t, Bytes>> nextFrame(const RawSocket& socket)
    {
        unsigned char head[8];
        std::size_t got = 0;
        while (got < sizeof head) {
            if (m_stop)
                return std::nullopt;
            pollfd entry{socket.handle(), POLLIN, 0};
            if (::poll(&entry, 1, 20) <= 0)
                continue;
            const ssize_t read = ::recv(socket.handle(), head + got, sizeof head - got, 0);
            if (read <= 0)
                return std::nullopt;
            got += static_cast<std::size_t>(read);
        }
        const auto channel = Utils::LittleEndian::load<std::int32_t>(head);
        const auto length = Utils::LittleEndian::load<std::int32_t>(head + 4);
        return std::pair{channel, socket.read(static_cast<std::size_t>(length - 8))};
    }

    void serve(int connection, const RawSocket& socket)
    {
        try {
            answer(connection, socket);
        } catch (const std::runtime_error&) {
            // The client closed before an answer went out: the session is over.
        }
    }

    void answer(int connection, const RawSocket& socket)
    {
        bool answering = true;
        int request = 0;
        // The channel count comes first and gets no answer.
        if (!nextFrame(socket))
            return;
        while (const auto frame = nextFrame(socket)) {
            if (frame->first != 0 || !answering)
                continue;
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_firstWords.push_back(firstWord(frame->second));
            }
            const Answer answer = m_script(connection, request, frame->second);
            const std::int32_t word = firstWord(frame->second);
            const std::int32_t reply = request == 0 ? 0 : request == 1 ? -1 : word < 0 && word >= -3 ? 0 : -1;
            ++request;
            switch (answer) {
            case Answer::Late:
                std::this_thread::sleep_for(lateAnswer);
                [[fallthrough]];
            case Answer::Reply:
                socket.write(frameBytes(0, 12, wordBytes(reply)));
                continue;
            case Answer::Silence:
                break;
            case Answer::HalfFrame:
                socket.write(frameBytes(0, 12, {0xff, 0xff}));
                break;
            case Answer::HeaderOnly:
                socket.write(frameBytes(0, 12));
                break;
            case Answer::BrokenHeader:
                socket.write(frameBytes(0, 3));
                break;
            }
            answering = false;
        }
    }

    static Bytes wordBytes(std::int32_t value)
    {
        Bytes bytes(4);
        Utils::LittleEndian::store(value, bytes.data());
        return bytes;
    }

    const Script m_script;
    RawListener m_listener;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::mutex m_lock;
    std::vector<std::int32_t> m_firstWords;
    std::vector<std::thread> m_sessions;
    std::thread m_acceptor;
};

// A script that answers every request, until the connection's loop has been set running: from then on the
// server stops.
ScriptedServer::Script stopsOnceTheLoopRuns()
{
    return [stopped = false](int, int, const Bytes& payload) mutable {
        if (stopped)
            return Answer::Silence;
        stopped = firstWord(payload) == -3 && payload.size() > 4 && payload[4] == 1;
        return Answer::Reply;
    };
}

constexpr std::int32_t loopRunningRequest = -3;

// The client ends Context::create makes here give Quick and Quit requests 300 ms for their replies, and
// methods methodBound, which a test may lengthen to tell whether a wait ended by its own bound or another.
class ClientWaits : public testing::Test
{
protected:
    ClientWaits()
    {
        Core::setClientMaker([this](std::uint16_t port) {
            Utils::SmartPtr<IPC::Client> made = Utils::makeCounted<IPC::Client>(port);
            made->setReplyBounds(300ms, methodBound);
            made->incref();
            return Utils::SmartPtr<KVR::Client>(made.get());
        });
    }
    ~ClientWaits() override { Core::setClientMaker({}); }

    std::chrono::milliseconds methodBound = 300ms;
};

struct CreateCase
{
    const char* name;
    ScriptedServer::Script script;
    std::string message;
    int connections;
};

class ClientWaitsAtCreate : public ClientWaits, public testing::WithParamInterface<CreateCase>
{};

// A set-up or handshake that does not come in time fails at once; a broken one is tried once more, on a
// connection of its own, which has the same bounds.
TEST_P(ClientWaitsAtCreate, FailsWithATransportFailureWithinItsBounds)
{
    const CreateCase& c = GetParam();
    ScriptedServer server(c.script);
    expectFailure<TransportException>([&] { Context::create("127.0.0.1", server.port()); }, c.message);
    EXPECT_EQ(server.connections(), c.connections);
}

const std::string lateQuickReply = "no reply from the server within 300 ms";
const std::string broken = "unable to receive message (connection broken by peer)";

INSTANTIATE_TEST_SUITE_P(
        Servers, ClientWaitsAtCreate,
        testing::Values(CreateCase{"SilentAtSetUp", [](int, int, const Bytes&) { return Answer::Silence; },
                                   lateQuickReply, 1},
                        CreateCase{"HalfAFrameAtSetUp",
                                   [](int, int, const Bytes&) { return Answer::HalfFrame; }, broken, 2},
                        CreateCase{"HeaderAndNoBodyAtSetUp",
                                   [](int, int, const Bytes&) { return Answer::HeaderOnly; }, broken, 2},
                        CreateCase{"BrokenHeaderThenSilence",
                                   [](int connection, int, const Bytes&) {
                                       return connection == 0 ? Answer::BrokenHeader : Answer::Silence;
                                   },
                                   lateQuickReply, 2},
                        CreateCase{"SilentAtHandshake",
                                   [](int, int request, const Bytes&) {
                                       return request == 0 ? Answer::Reply : Answer::Silence;
                                   },
                                   lateQuickReply, 1}),
        [](const auto& info) { return std::string(info.param.name); });

struct CallCase
{
    const char* name;
    Answer answer;
};

class ClientWaitsAtACall : public ClientWaits, public testing::WithParamInterface<CallCase>
{};

// A method whose reply does not come, or comes broken, fails; the connection is closed for the calls after
// it, as a late reply would be taken for theirs.
TEST_P(ClientWaitsAtACall, FailsAndLeavesTheConnectionClosed)
{
    std::atomic<bool> failing{false};
    const Answer answer = GetParam().answer;
    ScriptedServer server([&](int, int, const Bytes&) { return failing ? answer : Answer::Reply; });
    Context context = Context::create("127.0.0.1", server.port());
    failing = true;
    const auto call = [&] { context.stopNodes(); };
    if (answer == Answer::Silence)
        expectFailure<TimeoutException>(call, "timeout");
    else
        expectFailure<TransportException>(call, broken);
    expectFailure<TransportException>(call, "IPC socket not opened");
}

INSTANTIATE_TEST_SUITE_P(Servers, ClientWaitsAtACall,
                         testing::Values(CallCase{"Stopped", Answer::Silence},
                                         CallCase{"HalfAFrame", Answer::HalfFrame},
                                         CallCase{"HeaderAndNoBody", Answer::HeaderOnly}),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs the context's loop on a thread of its own until the server has set it running; the loop's failure,
// if any, is kept.
std::thread runLoop(const Context& context, ScriptedServer& server, std::exception_ptr& failure)
{
    std::thread loop([&context, &failure] {
        try {
            context.run();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    EXPECT_TRUE(eventually([&] { return server.requestsWith(loopRunningRequest) == 1; }));
    return loop;
}

// The loop ended, by the quit or by the connection the quit closed: a transport failure at most.
void expectEndedLoop(std::exception_ptr failure)
{
    if (failure) {
        EXPECT_THROW(std::rethrow_exception(failure), TransportException);
    }
}

// Another thread's method call holds the connection while the server is stopped: quit waits for it only as
// long as for its own reply, wakes the loop all the same, and the context's release ends the waiting call.
TEST_F(ClientWaits, QuitEndsWhileAnotherThreadsCallWaitsOnAStoppedServer)
{
    methodBound = 60s;
    ScriptedServer server(stopsOnceTheLoopRuns());
    std::optional<Context> context(Context::create("127.0.0.1", server.port()));
    std::exception_ptr loopFailure;
    std::thread loop = runLoop(*context, server, loopFailure);
    std::exception_ptr callFailure;
    std::thread caller([&] {
        try {
            context->stopNodes();
        } catch (...) {
            callFailure = std::current_exception();
        }
    });
    // The call holds the connection once the server has it.
    ASSERT_TRUE(eventually(
            [&] { return server.requestsWith(KVR::methodID(KVR::MethodClass::Context, "stopNodes")) == 1; }));
    expectFailure<TransportException>([&] { context->quit(); },
                                      "another request of this client has been under way for 300 ms");
    loop.join();
    expectEndedLoop(loopFailure);
    context.reset();
    caller.join();
    ASSERT_TRUE(callFailure);
    EXPECT_THROW(std::rethrow_exception(callFailure), TransportException);
}

// Against a bound of 100 ms for methods, a control wait's reply may come after its own time-out, or
// whenever without one; a method's may not.
TEST(ClientReplyBounds, AControlWaitKeepsItsTimeOutWhereAMethodTimesOut)
{
    struct Case
    {
        const char* name;
        KVR::Client::ReplyWait wait;
        bool answered;
    };
    using Kind = KVR::Client::ReplyWait::Kind;
    const Case cases[] = {
            {"a method", {Kind::Method, 0}, false},
            {"a control wait of 3 s", {Kind::Control, 3000}, true},
            {"a control wait without limit", {Kind::Control, -1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Answers the channel count's connection at once, the request late.
        ScriptedServer server(
                [](int, int request, const Bytes&) { return request == 0 ? Answer::Late : Answer::Reply; });
        auto client = Utils::makeCounted<IPC::Client>(server.port());
        client->setReplyBounds(100ms, 100ms);
        client->connect(2, "127.0.0.1");
        Utils::BinaryWriter request;
        request.write(false);
        if (c.answered) {
            EXPECT_EQ(toBytes(client->callWithin(request.toByteArray(), c.wait)), (Bytes{0, 0, 0, 0}));
        } else {
            EXPECT_THROW(client->callWithin(request.toByteArray(), c.wait), IPC::ReplyTimeout);
            EXPECT_FALSE(client->isConnected());
        }
        client->disconnect();
    }
}

// The bounds the library uses, in real time: the set-up's and the quit path's 5 s.
TEST(ClientWaitsInRealTime, ASilentServerFailsContextCreateAtTheSetUpDeadline)
{
    ScriptedServer server([](int, int, const Bytes&) { return Answer::Silence; });
    expectFailure<TransportException>([&] { Context::create("127.0.0.1", server.port()); },
                                      "no reply from the server within 5000 ms");
    EXPECT_EQ(server.connections(), 1);
}

TEST(ClientWaitsInRealTime, TheQuitPathEndsWhenTheServerStopsUnderTheLoop)
{
    ScriptedServer server(stopsOnceTheLoopRuns());
    std::optional<Context> context(Context::create("127.0.0.1", server.port()));
    std::exception_ptr failure;
    std::thread loop = runLoop(*context, server, failure);
    expectFailure<TransportException>([&] { context->quit(); }, "no reply from the server within 5000 ms");
    loop.join();
    expectEndedLoop(failure);
    // The context's own release, and the closing of its connection.
    context.reset();
}

// A listener whose backlog is full never accepts: the connect ends at its deadline instead of the minutes of
// the kernel's retries.
TEST(ClientWaitsInRealTime, AConnectToAListenerThatDoesNotAcceptEndsAtItsDeadline)
{
    const int listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = RawSocket::loopback(0);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), size), 0);
    ASSERT_EQ(::listen(listening, 0), 0);
    ASSERT_EQ(::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const RawSocket owner(listening);
    // The one place of the backlog.
    const RawSocket waiting = RawSocket::connectTo(ntohs(address.sin_port));
    auto client = Utils::makeCounted<IPC::Client>(ntohs(address.sin_port));
    try {
        client->connect(2, "127.0.0.1");
        FAIL() << "connected to a listener that does not accept";
    } catch (const Utils::UIOException& failure) {
        EXPECT_EQ(std::string(failure.what()), "cannot connect to server (Connection timed out)");
    }
    EXPECT_FALSE(client->isConnected());
}

} // namespace
} // namespace Kestravion::Test
