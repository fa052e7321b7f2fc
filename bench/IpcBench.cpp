// Request round trips through the server's listener, connection thread and dispatcher, next to a raw socket
// ping-pong of the same bytes; calls on one and on eight connections at once; a notification and its
// acknowledgement; connecting with the set-up exchange. Runs itself in the test sandbox with the kit's
// enumerator and descriptor store, which the listener's device manager loads.
#include "core/context/ContextServer.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "ipc/TransportPeers.h"
#include "ipc/support/TestListener.h"
#include "ipc/transport/Client.h"
#include "support/SandboxedBenchmark.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

using namespace Kestravion;

Utils::ByteArray payload(std::initializer_list<std::int32_t> words)
{
    Utils::BinaryWriter writer;
    for (const std::int32_t word : words)
        writer.write(static_cast<int>(word));
    return writer.toByteArray();
}

// An 8-byte request answered with a 4-byte status: the acquire of the connection's own context, the
// smallest request the server serves in full (a method's request has the same id and target).
const Utils::ByteArray& request()
{
    static const Utils::ByteArray bytes = payload({-1, 0});
    return bytes;
}

// The server of the whole run: the listener with the real dispatcher and the tests' contexts.
class Session
{
public:
    Session()
    {
        if (!s_listener->start())
            throw std::runtime_error("the listener did not start");
    }
    ~Session() { s_listener->stop(); }

    static int port() { return s_listener->boundPort(); }

private:
    static inline std::unique_ptr<Test::TestListener> s_listener = std::make_unique<Test::TestListener>();
};

// A client through its set-up, as Context::create leaves it.
Utils::SmartPtr<IPC::Client> connectedClient()
{
    Utils::SmartPtr<IPC::Client> client = Utils::makeCounted<IPC::Client>(Session::port());
    client->connect(2, "127.0.0.1");
    Utils::BinaryWriter legacy;
    legacy.write(false);
    client->call(legacy.toByteArray());
    Utils::BinaryWriter version;
    version.write(true);
    for (const int word : {1, 9, 0, 5, 0})
        version.write(word);
    client->call(version.toByteArray());
    return client;
}

void roundTripThroughServer(benchmark::State& state)
{
    const Utils::SmartPtr<IPC::Client> client = connectedClient();
    for (auto _ : state)
        benchmark::DoNotOptimize(client->call(request()));
    state.SetItemsProcessed(state.iterations());
    client->disconnect();
}
BENCHMARK(roundTripThroughServer)->Threads(1)->Threads(8)->UseRealTime();

// The same frames over a bare loopback socket pair, echoed by a thread that does nothing else: the floor
// under any server.
void rawPingPong(benchmark::State& state)
{
    const int listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listening, 1);
    ::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length);
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const int server = ::accept(listening, nullptr, nullptr);
    std::thread echo([server] {
        unsigned char frame[16];
        const unsigned char reply[12] = {0, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0};
        while (::recv(server, frame, sizeof frame, MSG_WAITALL) == sizeof frame)
            ::send(server, reply, sizeof reply, MSG_NOSIGNAL);
    });
    const unsigned char frame[16] = {0, 0, 0, 0, 16, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0};
    unsigned char reply[12];
    for (auto _ : state) {
        ::send(client, frame, sizeof frame, MSG_NOSIGNAL);
        ::recv(client, reply, sizeof reply, MSG_WAITALL);
    }
    state.SetItemsProcessed(state.iterations());
    ::shutdown(client, SHUT_RDWR);
    echo.join();
    ::close(server);
    ::close(client);
    ::close(listening);
}
BENCHMARK(rawPingPong)->UseRealTime();

// A synchronous notification sent by a connection's context and acknowledged by the client's event loop:
// the server's send, the event loop's receive, the acknowledgement back through the echo thread's read of
// the server's socket into the context's wait.
void notificationAndAcknowledgement(benchmark::State& state)
{
    Test::EchoServer server;
    const Utils::SmartPtr<IPC::Client> client = Utils::makeCounted<IPC::Client>(server.port());
    client->connect(2, "127.0.0.1");
    if (!Test::eventually([&server] { return server.sessionCount() == 1; }))
        throw std::runtime_error("the server did not take the client");
    Utils::SmartPtr<Core::ContextServer> context =
            Utils::makeCounted<Core::ContextServer>(*server.session(0).connection);
    std::thread eventLoop([&client] {
        try {
            for (;;) {
                client->receiveNotification();
                client->acknowledgeNotification();
            }
        } catch (const Utils::UException&) {
            // Woken or disconnected: the run is over.
        }
    });
    Utils::BinaryWriter writer;
    writer.write(613068074);
    writer.write(true);
    const Utils::ByteArray notification = writer.toByteArray();
    for (auto _ : state) {
        context->sendNotification(notification);
        context->waitAcknowledgement();
    }
    state.SetItemsProcessed(state.iterations());
    client->interruptReceive();
    eventLoop.join();
    context->dispose();
    context = {};
    client->disconnect();
}
BENCHMARK(notificationAndAcknowledgement)->UseRealTime();

void connectAndSetUp(benchmark::State& state)
{
    for (auto _ : state) {
        const Utils::SmartPtr<IPC::Client> client = connectedClient();
        client->disconnect();
    }
}
BENCHMARK(connectAndSetUp)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return Bench::runSandboxedBenchmarks<Session>(argc, argv);
}
