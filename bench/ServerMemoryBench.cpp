// What hostile clients can make the server hold in memory, against the same server idle, and what it gives
// back once they have gone, in one run: the installed KestravionServer with one ordinary client (its devices
// open) is the idle figure; then a client that floods the channels the server never reads until the server
// ends its connection; clients that each announce the largest frame and send only its first bytes; and 20
// clients that each park one frame of the largest size on a channel the server never reads and stay.
// Counters, in MiB of the server's resident set: idle; flood_peak (the peak up to the flood's end, more than
// idle); stalled_frames (more than idle while the announcing clients wait); parked (more than idle while the
// 20 parking clients are connected), with parked_served (how many of them the server still serves; the others
// it ended for passing the bytes all connections may hold); after_parked (more than idle once they have
// closed). Goals: flood_peak and stalled_frames within one connection's limit (20 MiB) and a few MiB, parked
// within the limit of all connections together (64 MiB) and a few MiB, after_parked a few MiB.
//
// Runs itself in the test sandbox with the kit's enumerator and descriptor store, so that the server opens
// its devices for its first client as it does with cameras.
#include "ipc/dispatch/MethodTable.h"
#include "ipc/support/RawWireClient.h"
#include "ipc/transport/Frame.h"
#include "support/SandboxedBenchmark.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace Kestravion;
using namespace std::chrono_literals;

constexpr const char* serverProgram = "/opt/quillomatic/KestravionSDK/bin/KestravionServer";
constexpr int port = 6809;
constexpr int stalledClients = 20;
constexpr int parkingClients = 20;
constexpr std::size_t floodFrameBytes = 1024 * 1024;
// Long enough for the server to reap the connections that closed (it looks once a second) and give their
// memory back.
constexpr auto reapTime = 3s;

// The server program in the foreground, ended with SIGTERM.
class Server
{
public:
    Server()
        : m_pid(::fork())
    {
        if (m_pid == 0) {
            ::execl(serverProgram, serverProgram, "-n", "-o", "/dev/null", "-p", std::to_string(port).c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (m_pid < 0)
            throw std::runtime_error("cannot start the server");
    }
    ~Server()
    {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Starts the peak of the resident set (VmHWM) again from the present size.
    void resetPeak() const { std::ofstream("/proc/" + std::to_string(m_pid) + "/clear_refs") << "5"; }

    // A field of /proc/<pid>/status in MiB ("VmRSS", "VmHWM").
    double mebibytes(const std::string& field) const
    {
        std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind(field + ":", 0) == 0)
                return std::stod(line.substr(field.size() + 1)) / 1024.0;
        }
        throw std::runtime_error("no " + field + " for the server");
    }

private:
    pid_t m_pid;
};

// A client set up once the server listens.
std::unique_ptr<Test::RawWireClient> connectWhenListening(std::int32_t channels)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        try {
            return std::make_unique<Test::RawWireClient>(port, channels);
        } catch (const std::exception&) {
            std::this_thread::sleep_for(50ms);
        }
    }
    throw std::runtime_error("the server does not answer");
}

// Frames of a MiB on every channel the server never reads (2 and above), in turn, until the server ends the
// connection or each channel holds as many frames as a channel queue takes.
void flood(const Test::RawWireClient& flooder)
{
    const Test::Bytes payload(floodFrameBytes, 2);
    try {
        for (std::size_t round = 0; round < IPC::FrameLimits::serverQueueCapacity; ++round) {
            for (std::int32_t channel = 2; channel < IPC::FrameLimits::maxChannels; ++channel)
                flooder.socket().write(
                        Test::frameBytes(channel, static_cast<std::int32_t>(floodFrameBytes + 8), payload));
        }
    } catch (const std::exception&) {
        // The server ended the connection: the flood is over.
    }
}

// One frame of the largest size on channel 2, which the server never reads; false when the server ended the
// connection instead of taking it.
bool park(const Test::RawWireClient& client)
{
    const std::size_t payload = IPC::FrameLimits::maxPayloadLength;
    try {
        client.socket().write(Test::frameBytes(2, IPC::FrameLimits::maxTotalLength, Test::Bytes(payload, 3)));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Whether the server still answers the client: a request that sets its loop running.
bool served(const Test::RawWireClient& client)
{
    try {
        client.post(0, Test::WireBytes().i32(-3).flag(true));
        const std::optional<Test::RawWireClient::Frame> reply = client.next();
        return reply && reply->channel == 0;
    } catch (const std::exception&) {
        return false;
    }
}

void hostileClients(benchmark::State& state)
{
    for (auto _ : state) {
        const Server server;
        const std::unique_ptr<Test::RawWireClient> ordinary = connectWhenListening(2);
        // The first list of devices runs the enumerators.
        ordinary->call(KVR::methodID(KVR::MethodClass::Context, "_p_getDevices"), ordinary->contextID());
        const double idle = server.mebibytes("VmRSS");

        server.resetPeak();
        flood(*connectWhenListening(IPC::FrameLimits::maxChannels));
        std::this_thread::sleep_for(200ms);
        const double floodPeak = server.mebibytes("VmHWM");

        double stalledFrames = 0;
        {
            std::vector<std::unique_ptr<Test::RawWireClient>> stalled;
            for (int index = 0; index < stalledClients; ++index) {
                stalled.push_back(connectWhenListening(2));
                stalled.back()->socket().write(
                        Test::frameBytes(0, IPC::FrameLimits::maxTotalLength, Test::Bytes(100, 1)));
            }
            // Well within the time the server gives the rest of a frame.
            std::this_thread::sleep_for(1s);
            stalledFrames = server.mebibytes("VmRSS") - idle;
        }
        std::this_thread::sleep_for(reapTime);

        double parked = 0;
        int parkedServed = 0;
        {
            std::vector<std::unique_ptr<Test::RawWireClient>> parking;
            for (int index = 0; index < parkingClients; ++index) {
                parking.push_back(connectWhenListening(IPC::FrameLimits::maxChannels));
                park(*parking.back());
            }
            for (const auto& client : parking)
                parkedServed += served(*client) ? 1 : 0;
            parked = server.mebibytes("VmRSS") - idle;
        }
        std::this_thread::sleep_for(reapTime);
        served(*ordinary);

        state.counters["idle"] = idle;
        state.counters["flood_peak"] = floodPeak - idle;
        state.counters["stalled_frames"] = stalledFrames;
        state.counters["parked"] = parked;
        state.counters["parked_served"] = parkedServed;
        state.counters["after_parked"] = server.mebibytes("VmRSS") - idle;
    }
}

BENCHMARK(hostileClients)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return Kestravion::Bench::runSandboxedBenchmarks(argc, argv);
}
