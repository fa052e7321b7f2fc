// What the server costs a depth sample, in two programs built from this file.
//
// client_server_bench: the kit camera's depth node streaming with the depth map on, to the process's own
// standalone context and to a context of the server that the library starts, both in every repetition
// (their order swapped from one repetition to the next, so that a change of the machine's load falls on
// both alike). Per sample, the time from the sample's time of arrival until the handler has read
// getDepthMap and getTimeOfArrival and touched the map's first and last elements, the median and the 99th
// percentile of those times, and the processor time per sample of every process of the sandbox, the
// server's included; then the difference and the ratio of the two medians of the repetition. Goal: client
// mode adds at most 300 µs per sample to the median (added_median_us; its median over repetitions with
// --benchmark_repetitions). Runs itself in the test sandbox with the kit's plug-ins; in both modes the kit's
// depth node makes its frames in the process that runs the camera (tests/kit/CameraKit.h).
//
// client_server_clients_bench (KESTRAVION_CLIENT_SERVER_BENCH_CLIENTS): one KestravionServer and N client
// programs on the emulated KV150, each client a process of its own streaming the depth node (QQVGA at 60
// frames a second) with its depth map. The server runs on the first processor this program may use, the
// clients on the others (so `taskset -c 4-9` gives the server core 4 alone). After a warm-up, in one
// measured window: the frames a client gets a second (the fewest and the mean over the clients), the frames
// the node read that a client did not get (its dropped count: the most and the mean), the share of the
// frames the worst client got, the latency from a sample's time of arrival to the start of its handler over
// every client's samples (median and 99th percentile), and the server's processor time a second and per
// delivered frame (the camera's emulation, which runs in the server, included). Goals: 8 clients each get
// at least 99.9 % of the frames, 16 at least 99 %; the server's time grows at most linearly with the
// clients and stays below 250 ms a second at 16; one client's median latency at most 150 µs above what it
// was while a dispatch held the node's lock across its wait for the next frame (about 400 µs with the server
// on a quiet core of the machine these goals were set on). Without settings it
// measures N = 1 and 4 for 2 s after 1 s of warm-up; KESTRAVION_BENCH_FULL=1 gives the table (N = 1, 2, 4,
// 8 and 16, 3 s of warm-up, 6 s measured) and KESTRAVION_BENCH_CLIENTS other counts ("8,16"). Runs itself
// in the test sandbox under the camera rig with the KV150's plug-ins.
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/DepthSampleData.h>
#include <Kestravion/EventHandler.h>

#include "e2e/DepthStream.h"
#include "foundation/threads/Clock.h"
#include "support/SandboxedBenchmark.h"
#ifndef KESTRAVION_CLIENT_SERVER_BENCH_CLIENTS
#include "kit/CameraKit.h"
#endif

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace Kestravion;

double percentile(std::vector<long long> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return static_cast<double>(values[index]);
}

#ifdef KESTRAVION_CLIENT_SERVER_BENCH_CLIENTS

constexpr const char* serverProgram = "/opt/quillomatic/KestravionSDK/bin/KestravionServer";
// Set in a client program's environment to the descriptor of its socket to this program.
constexpr const char* clientVariable = "KESTRAVION_CLIENT_SERVER_BENCH_CLIENT";
// How long a client may take to get its first sample, and to answer at the end.
constexpr int startLimitMs = 30000;
constexpr int answerLimitMs = 10000;

// What this program tells a client, one byte each: measure from now, stop measuring and answer, end.
constexpr char startMeasuring = 's';
constexpr char endMeasuring = 'e';
constexpr char quit = 'q';
// What a client tells this program once its first sample came.
constexpr char clientReady = 'r';

// The counts and times of a run, from the environment (the file's first comment).
struct Plan
{
    std::vector<int> clients{1, 4};
    int warmUpMs = 1000;
    int measuredMs = 2000;

    static Plan fromEnvironment()
    {
        Plan plan;
        if (Bench::fullRun())
            plan = Plan{{1, 2, 4, 8, 16}, 3000, 6000};
        if (const char* counts = std::getenv("KESTRAVION_BENCH_CLIENTS")) {
            plan.clients.clear();
            std::istringstream list(counts);
            for (std::string count; std::getline(list, count, ',');) {
                if (const int n = std::atoi(count.c_str()); n > 0)
                    plan.clients.push_back(n);
            }
        }
        return plan;
    }
};

bool writeAll(int fd, const void* bytes, std::size_t size)
{
    const auto* next = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t written = ::write(fd, next, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        next += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Reads size bytes, each part within limitMs (negative: without limit); false at the end or the limit.
bool readAll(int fd, void* bytes, std::size_t size, int limitMs)
{
    auto* next = static_cast<char*>(bytes);
    while (size > 0) {
        pollfd wanted{fd, POLLIN, 0};
        const int ready = ::poll(&wanted, 1, limitMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t got = ::read(fd, next, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        next += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// What a client measured in the window.
struct ClientFigures
{
    std::int64_t samples = 0;
    std::int64_t dropped = 0;
    std::vector<std::int64_t> latenciesUs;
};

// The client's handler: every sample's latency from its time of arrival to the handler's start, and the
// node's count of the frames this context did not get, while the window is open.
class ClientMeasure
{
public:
    void sample(DepthNode, DepthNode::NewSampleReceivedData data)
    {
        const long long now = Utils::Clock::nowUs();
        Test::touchEnds(data.depthMap);
        std::lock_guard<std::mutex> lock(m_lock);
        m_cumulativeDropped = data.cumulativeDroppedSampleCount;
        if (m_measuring) {
            ++m_figures.samples;
            m_figures.latenciesUs.push_back(now - static_cast<long long>(data.timeOfArrival));
        }
        if (!m_hadOne) {
            m_hadOne = true;
            m_changed.notify_all();
        }
    }

    bool waitForFirst()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(startLimitMs), [this] { return m_hadOne; });
    }

    void start()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_figures = {};
        m_figures.latenciesUs.reserve(4096);
        m_droppedBefore = m_cumulativeDropped;
        m_measuring = true;
    }

    ClientFigures end()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_measuring = false;
        m_figures.dropped = m_cumulativeDropped - m_droppedBefore;
        return m_figures;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_hadOne = false;
    bool m_measuring = false;
    std::int64_t m_cumulativeDropped = 0;
    std::int64_t m_droppedBefore = 0;
    ClientFigures m_figures;
};

using ClientHandler = MethodHandler<DepthNode, DepthNode::NewSampleReceivedData, ClientMeasure>;

// A client program: streams the first depth node with its depth map through the running server and does
// what this program's socket tells it. Its status is 0 when it answered every command.
int streamAsClient(int fd)
{
    ClientMeasure measure;
    Context context = Context::create();
    DepthNode node = Test::firstDepthNode(context);
    node.setEnableDepthMap(true);
    node.newSampleReceivedEvent().connect(new ClientHandler(&measure, &ClientMeasure::sample));
    context.registerNode(node);
    context.startNodes();
    std::thread loop([&] { context.run(); });
    bool answered = measure.waitForFirst() && writeAll(fd, &clientReady, 1);
    for (char command = 0; answered && command != quit;) {
        answered = readAll(fd, &command, 1, -1);
        if (command == startMeasuring) {
            measure.start();
        } else if (command == endMeasuring) {
            const ClientFigures figures = measure.end();
            const std::int64_t header[3] = {figures.samples, figures.dropped,
                                            static_cast<std::int64_t>(figures.latenciesUs.size())};
            answered = writeAll(fd, header, sizeof(header)) &&
                       writeAll(fd, figures.latenciesUs.data(),
                                figures.latenciesUs.size() * sizeof(std::int64_t));
        }
    }
    context.quit();
    loop.join();
    context.stopNodes();
    context.unregisterNode(node);
    node.newSampleReceivedEvent().disconnect(new ClientHandler(&measure, &ClientMeasure::sample));
    return answered ? 0 : 1;
}

int runClient(int fd)
{
    try {
        return streamAsClient(fd);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "client_server_clients_bench: a client failed: %s\n", failure.what());
        return 1;
    }
}

// The processors this program may run on: the server gets the first, the clients (and this program) the
// others; with a single one, all share it.
struct Processors
{
    cpu_set_t server;
    cpu_set_t clients;

    static Processors ofThisProgram()
    {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        sched_getaffinity(0, sizeof(allowed), &allowed);
        Processors processors{allowed, allowed};
        if (CPU_COUNT(&allowed) < 2)
            return processors;
        CPU_ZERO(&processors.server);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &allowed)) {
                CPU_SET(cpu, &processors.server);
                CPU_CLR(cpu, &processors.clients);
                break;
            }
        }
        return processors;
    }
};

// A child process running a program on the given processors; ended (SIGKILL after endMs) at destruction.
class ChildProcess
{
public:
    ChildProcess(const cpu_set_t& processors, const std::vector<std::string>& arguments, int keepFd = -1,
                 int closeFd = -1)
        : m_pid(::fork())
    {
        if (m_pid == 0) {
            sched_setaffinity(0, sizeof(processors), &processors);
            if (closeFd >= 0)
                ::close(closeFd);
            if (keepFd >= 0)
                setenv(clientVariable, std::to_string(keepFd).c_str(), 1);
            std::vector<char*> argv;
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        if (m_pid < 0)
            throw std::runtime_error("cannot start " + arguments.front());
    }
    ~ChildProcess() { end(SIGKILL, 0); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }

    // Sends signal (none for 0) and waits up to limitMs for the end, then kills it; its status, -1 when it
    // had to be killed.
    int end(int signal, int limitMs)
    {
        if (m_pid <= 0)
            return m_status;
        if (signal)
            ::kill(m_pid, signal);
        for (int waited = 0;; waited += 10) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                break;
            }
            if (waited >= limitMs) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, nullptr, 0);
                m_status = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_pid = 0;
        return m_status;
    }

    // The processor time the process has used so far, in ns.
    double processorNs() const
    {
        clockid_t clock = 0;
        timespec used{};
        if (clock_getcpuclockid(m_pid, &clock) != 0 || clock_gettime(clock, &used) != 0)
            return 0;
        return static_cast<double>(used.tv_sec) * 1e9 + static_cast<double>(used.tv_nsec);
    }

private:
    pid_t m_pid;
    int m_status = -1;
};

// Whether a socket of the sandbox's network listens on 127.0.0.1:6809 (/proc/net/tcp: state 0A).
bool serverListens()
{
    std::ifstream table("/proc/net/tcp");
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (local == "0100007F:1A99" && state == "0A")
            return true;
    }
    return false;
}

// A client program and its end of the socket.
struct Client
{
    std::unique_ptr<ChildProcess> process;
    int fd = -1;

    Client() = default;
    Client(Client&& other) noexcept
        : process(std::move(other.process))
        , fd(std::exchange(other.fd, -1))
    {}
    Client& operator=(Client&&) = delete;
    ~Client()
    {
        if (fd >= 0) {
            writeAll(fd, &quit, 1);
            if (process)
                process->end(0, answerLimitMs);
            ::close(fd);
        }
    }
};

std::string thisProgram()
{
    return std::filesystem::read_symlink("/proc/self/exe");
}

// What N clients of one server measured in one window.
struct ServerFigures
{
    double seconds = 0;
    double serverNs = 0;
    std::vector<ClientFigures> clients;
};

// One server and clients clients, measured for plan's window after its warm-up; none when one failed.
std::optional<ServerFigures> measureClients(int clients, const Plan& plan, const Processors& processors)
{
    ChildProcess server(processors.server, {serverProgram, "-n", "-o", "/dev/null", "-t", "3600"});
    for (int waited = 0; !serverListens(); waited += 20) {
        if (waited > startLimitMs)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::optional<ServerFigures> figures;
    {
        std::vector<Client> running;
        for (int index = 0; index < clients; ++index) {
            int ends[2];
            if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
                return std::nullopt;
            // The client's end stays open across its exec.
            ::fcntl(ends[1], F_SETFD, 0);
            Client client;
            client.fd = ends[0];
            client.process = std::make_unique<ChildProcess>(processors.clients, std::vector{thisProgram()},
                                                            ends[1], ends[0]);
            ::close(ends[1]);
            running.push_back(std::move(client));
        }
        for (const Client& client : running) {
            char ready = 0;
            if (!readAll(client.fd, &ready, 1, startLimitMs) || ready != clientReady)
                return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(plan.warmUpMs));
        const double serverBefore = server.processorNs();
        const auto start = std::chrono::steady_clock::now();
        for (const Client& client : running)
            writeAll(client.fd, &startMeasuring, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(plan.measuredMs));
        for (const Client& client : running)
            writeAll(client.fd, &endMeasuring, 1);
        const double serverAfter = server.processorNs();
        ServerFigures measured;
        measured.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        measured.serverNs = serverAfter - serverBefore;
        for (const Client& client : running) {
            std::int64_t header[3] = {};
            if (!readAll(client.fd, header, sizeof(header), answerLimitMs) || header[2] < 0 ||
                header[2] > header[0])
                return std::nullopt;
            ClientFigures one{header[0], header[1],
                              std::vector<std::int64_t>(static_cast<std::size_t>(header[2]))};
            if (!readAll(client.fd, one.latenciesUs.data(), one.latenciesUs.size() * sizeof(std::int64_t),
                         answerLimitMs))
                return std::nullopt;
            measured.clients.push_back(std::move(one));
        }
        figures = std::move(measured);
    }
    server.end(SIGTERM, answerLimitMs);
    return figures;
}

const Plan s_plan = Plan::fromEnvironment();

void clientsOfOneServer(benchmark::State& state)
{
    const int clients = static_cast<int>(state.range(0));
    const Processors processors = Processors::ofThisProgram();
    sched_setaffinity(0, sizeof(processors.clients), &processors.clients);
    for (auto _ : state) {
        const std::optional<ServerFigures> figures = measureClients(clients, s_plan, processors);
        if (!figures) {
            state.SkipWithError("the server or a client failed, or a client got no sample in time");
            return;
        }
        double fewest = 1e9;
        double frames = 0;
        double mostDropped = 0;
        double dropped = 0;
        double worstShare = 100;
        std::vector<long long> latencies;
        for (const ClientFigures& client : figures->clients) {
            const auto got = static_cast<double>(client.samples);
            const auto missed = static_cast<double>(client.dropped);
            fewest = std::min(fewest, got / figures->seconds);
            frames += got;
            mostDropped = std::max(mostDropped, missed);
            dropped += missed;
            if (got + missed > 0)
                worstShare = std::min(worstShare, 100 * got / (got + missed));
            latencies.insert(latencies.end(), client.latenciesUs.begin(), client.latenciesUs.end());
        }
        const double median = percentile(latencies, 0.5);
        state.SetIterationTime(median / 1e6);
        state.counters["clients"] = clients;
        state.counters["fps_fewest"] = fewest;
        state.counters["fps_mean"] = frames / figures->seconds / clients;
        state.counters["dropped_most"] = mostDropped;
        state.counters["dropped_mean"] = dropped / clients;
        state.counters["got_%_worst"] = worstShare;
        state.counters["latency_median_us"] = median;
        state.counters["latency_p99_us"] = percentile(latencies, 0.99);
        state.counters["server_cpu_ms/s"] = figures->serverNs / 1e6 / figures->seconds;
        state.counters["server_cpu_us/frame"] = frames > 0 ? figures->serverNs / 1e3 / frames : 0;
        state.counters["seconds"] = figures->seconds;
    }
}

BENCHMARK(clientsOfOneServer)
        ->Apply([](benchmark::internal::Benchmark* benchmark) {
            for (const int clients : s_plan.clients)
                benchmark->Arg(clients);
        })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);

#else

constexpr const char* framesPerSecond = "60";
// Samples measured per mode, after the first ones, which map the segments and build the tables.
constexpr int measuredSamples = 150;
constexpr int warmUpSamples = 10;

// Processor time of every process in the sandbox so far, in µs: user and system time of each, from /proc.
double processorTimeUs()
{
    static const double tickUs = 1e6 / static_cast<double>(sysconf(_SC_CLK_TCK));
    double total = 0;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        std::getline(in, stat);
        const auto end = stat.rfind(") ");
        if (end == std::string::npos)
            continue;
        // After the name: state (field 3) ... utime (14) and stime (15).
        std::istringstream fields(stat.substr(end + 2));
        std::string field;
        for (int index = 3; index < 14 && fields >> field; ++index) {
        }
        double user = 0;
        double system = 0;
        fields >> user >> system;
        total += (user + system) * tickUs;
    }
    return total;
}

// One sample as the handler saw it, in µs of the monotonic clock: its time of arrival, the handler's
// start, the return of getDepthMap and of getTimeOfArrival, and the end once the map was touched.
struct Timeline
{
    long long arrival = 0;
    long long handler = 0;
    long long depthMap = 0;
    long long timeOfArrival = 0;
    long long touched = 0;
};

// The timelines the handler measured, handed to the benchmark's thread.
class Latencies
{
public:
    void push(const Timeline& us)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_waiting.push_back(us);
        }
        m_ready.notify_one();
    }

    // The next one; none when no sample came within the bound.
    std::optional<Timeline> pop()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        if (!m_ready.wait_for(lock, std::chrono::seconds(10), [this] { return !m_waiting.empty(); }))
            return std::nullopt;
        const Timeline us = m_waiting.front();
        m_waiting.pop_front();
        return us;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_ready;
    std::deque<Timeline> m_waiting;
};

// The handler: the sample's timeline, handed to the benchmark's thread.
class Measure
{
public:
    explicit Measure(Latencies* latencies)
        : m_latencies(latencies)
    {}

    void sample(DepthNode, DepthNode::NewSampleReceived2Data data)
    {
        Timeline us;
        us.handler = Utils::Clock::nowUs();
        const Pointer<short> depth = data.sampleData.getDepthMap();
        us.depthMap = Utils::Clock::nowUs();
        us.arrival = static_cast<long long>(data.sampleData.getTimeOfArrival());
        us.timeOfArrival = Utils::Clock::nowUs();
        Test::touchEnds(depth);
        us.touched = Utils::Clock::nowUs();
        m_latencies->push(us);
    }

private:
    Latencies* m_latencies;
};

using MeasureHandler = MethodHandler<DepthNode, DepthNode::NewSampleReceived2Data, Measure>;

// One mode's figures, in µs.
struct ModeFigures
{
    double median = 0;
    double p99 = 0;
    double toHandler = 0;
    double inDepthMap = 0;
    double inTimeOfArrival = 0;
    double processorPerSample = 0;
};

std::optional<ModeFigures> streamDepthSamples(bool client)
{
    Context context = client ? Context::create() : Context::createStandalone();
    Latencies latencies;
    Measure measure(&latencies);
    DepthNode node = Test::firstDepthNode(context);
    node.setEnableDepthMap(true);
    node.newSampleReceived2Event().connect(new MeasureHandler(&measure, &Measure::sample));
    context.registerNode(node);
    context.startNodes();
    std::thread loop([&] { context.run(); });

    bool failed = false;
    for (int index = 0; index < warmUpSamples && !failed; ++index)
        failed = !latencies.pop();
    std::vector<long long> measured;
    // Where the time goes: to the handler's start, in getDepthMap, in getTimeOfArrival.
    std::vector<long long> toHandler;
    std::vector<long long> inDepthMap;
    std::vector<long long> inTimeOfArrival;
    const double processorBefore = processorTimeUs();
    for (int index = 0; index < measuredSamples && !failed; ++index) {
        const std::optional<Timeline> us = latencies.pop();
        if (!us) {
            failed = true;
            break;
        }
        measured.push_back(us->touched - us->arrival);
        toHandler.push_back(us->handler - us->arrival);
        inDepthMap.push_back(us->depthMap - us->handler);
        inTimeOfArrival.push_back(us->timeOfArrival - us->depthMap);
    }
    const double processorUs = processorTimeUs() - processorBefore;

    context.quit();
    loop.join();
    context.stopNodes();
    context.unregisterNode(node);
    node.newSampleReceived2Event().disconnect(new MeasureHandler(&measure, &Measure::sample));
    if (failed || measured.empty())
        return std::nullopt;
    return ModeFigures{percentile(measured, 0.5),        percentile(measured, 0.99),
                       percentile(toHandler, 0.5),       percentile(inDepthMap, 0.5),
                       percentile(inTimeOfArrival, 0.5), processorUs / static_cast<double>(measured.size())};
}

int s_repetition = 0;

void standaloneAndClient(benchmark::State& state)
{
    for (auto _ : state) {
        const bool clientFirst = s_repetition++ % 2 == 1;
        std::optional<ModeFigures> figures[2];
        for (const bool client : {clientFirst, !clientFirst})
            figures[client] = streamDepthSamples(client);
        if (!figures[0] || !figures[1]) {
            state.SkipWithError("no depth sample within 10 s");
            return;
        }
        const ModeFigures& standalone = *figures[0];
        const ModeFigures& client = *figures[1];
        state.SetIterationTime(client.median / 1e6);
        state.counters["standalone_median_us"] = standalone.median;
        state.counters["standalone_p99_us"] = standalone.p99;
        state.counters["standalone_cpu_us/sample"] = standalone.processorPerSample;
        state.counters["median_us"] = client.median;
        state.counters["p99_us"] = client.p99;
        state.counters["median_to_handler_us"] = client.toHandler;
        state.counters["median_getDepthMap_us"] = client.inDepthMap;
        state.counters["median_getTimeOfArrival_us"] = client.inTimeOfArrival;
        state.counters["cpu_us/sample"] = client.processorPerSample;
        state.counters["added_median_us"] = client.median - standalone.median;
        if (standalone.median > 0)
            state.counters["median_ratio"] = client.median / standalone.median;
    }
}

BENCHMARK(standaloneAndClient)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The kit's depth node reads the rate in whichever process runs the camera; the server inherits it. A server
// the library started ends a second after its last client, so that the next standalone context can take the
// cameras.
struct FrameRate
{
    FrameRate()
    {
        setenv(Test::streamFramesPerSecondVariable, framesPerSecond, 1);
        setenv("KESTRAVION_SERVER_MAX_TIME_WITH_NO_CLIENT", "1", 1);
    }
};

#endif

} // namespace

int main(int argc, char** argv)
{
#ifdef KESTRAVION_CLIENT_SERVER_BENCH_CLIENTS
    if (const char* fd = std::getenv(clientVariable))
        return runClient(std::atoi(fd));
    return Kestravion::Bench::runSandboxedBenchmarks(argc, argv);
#else
    return Kestravion::Bench::runSandboxedBenchmarks<FrameRate>(argc, argv);
#endif
}
