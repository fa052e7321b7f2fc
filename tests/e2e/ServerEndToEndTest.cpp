// The server program end to end, in the sandbox with the camera kit's plug-ins: client programs
// (E2EClient.cpp) start KestravionServer through the library's auto-start, stream the kit camera's depth
// node through it and are killed, frozen and ended while the test watches the server's processes,
// descriptors and shared-memory segments from outside. Each case runs in a sandbox of its own, so the
// server, its lock and its port are the case's alone, and every process left ends with the case.
#include "e2e/ClientStatus.h"
#include "kit/CameraKit.h"
#include "support/Eventually.h"
#include "support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Kestravion::Test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* serverProgram = "/opt/quillomatic/KestravionSDK/bin/KestravionServer";
// The kit camera's frame rate in the server: quick enough that counts grow visibly within a poll.
constexpr const char* framesPerSecond = "50";
// The server's environment setting of the time it waits for the first client when the library started it.
constexpr const char* firstClientTimeoutVariable = "KESTRAVION_SERVER_FIRST_CLIENT_TIMEOUT";
// What the server waits for a client's acknowledgement before it skips that client.
constexpr auto acknowledgementDeadline = 5s;

// A process can end between the open of one of its /proc files and the read, which then fails with ESRCH
// (thrown by the stream buffer itself): what such a file held reads as nothing.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    try {
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        return {};
    }
}

// The processes of the sandbox other than the test itself, which is its first process and so the parent of
// every orphan there: the server's daemon included. Exit statuses of the children it reaps are kept.
class Processes
{
public:
    // Reaps whatever ended; a client's status stays readable through exitStatus.
    void reap()
    {
        int status = 0;
        pid_t pid = 0;
        while ((pid = ::waitpid(-1, &status, WNOHANG)) > 0)
            m_ended[pid] = status;
    }

    std::optional<int> exitStatus(pid_t pid)
    {
        reap();
        const auto found = m_ended.find(pid);
        return found == m_ended.end() ? std::nullopt : std::optional<int>(found->second);
    }

    // Live processes (zombies reaped first), the test excluded.
    std::vector<pid_t> live()
    {
        reap();
        std::vector<pid_t> pids;
        for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
            const std::string name = entry.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            const pid_t pid = std::stoi(name);
            if (pid == ::getpid())
                continue;
            const std::string stat = readFile("/proc/" + name + "/stat");
            const auto state = stat.rfind(") ");
            if (state == std::string::npos || stat.substr(state + 2, 1) == "Z")
                continue;
            pids.push_back(pid);
        }
        return pids;
    }

    // The server processes. A helper the server starts (its plug-in scanner) shows the server's command line
    // from its spawn until its exec: a process whose parent is a server is left out.
    std::vector<pid_t> servers()
    {
        std::vector<std::pair<pid_t, pid_t>> candidates;
        for (const pid_t pid : live()) {
            const std::string process = "/proc/" + std::to_string(pid);
            if (readFile(process + "/cmdline").c_str() == std::string(serverProgram))
                candidates.emplace_back(pid, parentOf(readFile(process + "/stat")));
        }
        std::vector<pid_t> found;
        for (const auto& candidate : candidates) {
            const pid_t parent = candidate.second;
            if (std::none_of(candidates.begin(), candidates.end(),
                             [parent](const auto& other) { return other.first == parent; }))
                found.push_back(candidate.first);
        }
        return found;
    }

private:
    // The parent's id in a /proc stat line ("pid (name) state ppid ..."); 0 when the line is cut short.
    static pid_t parentOf(const std::string& stat)
    {
        const auto nameEnd = stat.rfind(") ");
        if (nameEnd == std::string::npos)
            return 0;
        const auto parent = stat.find(' ', nameEnd + 2);
        return parent == std::string::npos ? 0 : static_cast<pid_t>(std::atoi(stat.c_str() + parent + 1));
    }

    std::map<pid_t, int> m_ended;
};

// What each open descriptor of the process refers to ("socket:[123]", "pipe:[45]"), sorted. Shared-memory
// segments are left out: a node's output pool keeps every buffer it has bound, with its descriptor, until
// the node stops streaming, so a client that made it bind one more leaves that one behind; the segments are
// judged by their count in /dev/shm instead.
// What names an anonymous descriptor's object: every eventfd reads "anon_inode:[eventfd]", and only its id in
// the descriptor's information tells one from another. Empty when there is none.
std::string anonymousObjectId(pid_t pid, const std::string& descriptor)
{
    std::ifstream information("/proc/" + std::to_string(pid) + "/fdinfo/" + descriptor);
    for (std::string line; std::getline(information, line);) {
        if (line.starts_with("eventfd-id:"))
            return line;
    }
    return {};
}

std::vector<std::string> descriptorsOf(pid_t pid)
{
    std::vector<std::string> targets;
    std::error_code failure;
    for (const fs::directory_entry& entry :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", failure)) {
        std::error_code gone;
        const fs::path target = fs::read_symlink(entry.path(), gone);
        if (gone || target.string().starts_with("/dev/shm/"))
            continue;
        std::string name = target.string();
        if (name.starts_with("anon_inode:"))
            name += " " + anonymousObjectId(pid, entry.path().filename().string());
        targets.push_back(name);
    }
    std::sort(targets.begin(), targets.end());
    return targets;
}

std::string joined(const std::vector<std::string>& texts)
{
    std::string all;
    for (const std::string& text : texts)
        all += text + " ";
    return all;
}

std::size_t sharedMemorySegments()
{
    return static_cast<std::size_t>(
            std::distance(fs::directory_iterator("/dev/shm"), fs::directory_iterator()));
}

// The sets of shared-memory buffers in the sandbox: the segments' names without their buffer index ("_3").
// A set makes the segment of a buffer when that buffer is first written, which may be after any moment.
std::set<std::string> sharedMemorySets()
{
    std::set<std::string> sets;
    for (const fs::directory_entry& segment : fs::directory_iterator("/dev/shm")) {
        const std::string name = segment.path().filename();
        sets.insert(name.substr(0, name.rfind('_')));
    }
    return sets;
}

// Starts programs as children of the test that all begin at the same instant: each waits for the end of a
// gate pipe, which opens when the last one has been made.
std::vector<pid_t> startTogether(const std::vector<std::vector<std::string>>& commands)
{
    int gate[2];
    if (::pipe(gate) != 0)
        throw std::runtime_error("pipe");
    std::vector<pid_t> pids;
    for (const std::vector<std::string>& command : commands) {
        std::vector<char*> arguments;
        for (const std::string& argument : command)
            arguments.push_back(const_cast<char*>(argument.c_str()));
        arguments.push_back(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(gate[1]);
            char byte = 0;
            while (::read(gate[0], &byte, 1) < 0 && errno == EINTR) {
            }
            ::close(gate[0]);
            ::execv(arguments[0], arguments.data());
            ::_exit(127);
        }
        pids.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    return pids;
}

class ServerEndToEnd : public testing::Test
{
protected:
    // A client program with its status file.
    struct Client
    {
        pid_t pid = 0;
        std::string statusPath;

        ClientStatus status() const
        {
            ClientStatus status;
            status.read(statusPath);
            return status;
        }
        long long samples() const { return status().samples; }
        void signal(int number) const { ::kill(pid, number); }
    };

    void SetUp() override { ::setenv(streamFramesPerSecondVariable, framesPerSecond, 1); }

    void TearDown() override
    {
        // The sandbox ends every process left with the test; killing the clients first keeps the server's
        // end quiet.
        for (const Client& client : m_clients)
            client.signal(SIGKILL);
    }

    std::string clientProgram() const
    {
        return (fs::read_symlink("/proc/self/exe").parent_path() / "e2e_client").string();
    }

    // count clients, started at the same instant.
    std::vector<Client> startClients(int count)
    {
        std::vector<std::vector<std::string>> commands;
        std::vector<Client> started;
        for (int index = 0; index < count; ++index) {
            Client client;
            client.statusPath = m_scratch.file("client" + std::to_string(m_started++));
            commands.push_back({clientProgram(), client.statusPath});
            started.push_back(client);
        }
        const std::vector<pid_t> pids = startTogether(commands);
        for (std::size_t index = 0; index < pids.size(); ++index) {
            started[index].pid = pids[index];
            m_clients.push_back(started[index]);
        }
        return started;
    }

    Client startClient() { return startClients(1).front(); }

    // Waits until the client has received samples, failing with what it said otherwise.
    void expectStreaming(const Client& client, long long samples = 3)
    {
        EXPECT_TRUE(within(20s, [&] { return client.samples() >= samples || ended(client); }))
                << "no samples in 20 s: " << client.status().text();
        ASSERT_GE(client.samples(), samples) << client.status().text();
    }

    // Waits until the client's sample count has grown by more.
    bool growsBy(const Client& client, long long more, std::chrono::milliseconds limit = 10s)
    {
        const long long from = client.samples();
        return within(limit, [&] { return client.samples() >= from + more; });
    }

    bool ended(const Client& client) { return m_processes.exitStatus(client.pid).has_value(); }

    void kill(const Client& client)
    {
        client.signal(SIGKILL);
        EXPECT_TRUE(within(10s, [&] { return ended(client); }));
        m_clients.erase(std::remove_if(m_clients.begin(), m_clients.end(),
                                       [&](const Client& c) { return c.pid == client.pid; }),
                        m_clients.end());
    }

    pid_t theServer()
    {
        const std::vector<pid_t> servers = m_processes.servers();
        return servers.size() == 1 ? servers.front() : 0;
    }

    ScratchDirectory m_scratch;
    Processes m_processes;
    std::vector<Client> m_clients;
    // Clients started so far: each has a status file of its own.
    int m_started = 0;
};

TEST_F(ServerEndToEnd, TwoClientsStartingAtOnceShareOneServerThatTheLibraryStarted)
{
    // A few rounds, each with a server of its own, give the race of the two starts a few chances.
    constexpr int rounds = 3;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(within(10s, [&] { return m_processes.servers().empty(); }));
        const std::vector<Client> clients = startClients(2);
        for (const Client& client : clients)
            expectStreaming(client);
        // A server that lost the race for the lock has ended by now: its client connected to the other.
        EXPECT_TRUE(within(10s, [&] { return m_processes.servers().size() == 1; }))
                << m_processes.servers().size() << " servers";
        for (const Client& client : clients) {
            EXPECT_TRUE(growsBy(client, 10));
            const ClientStatus status = client.status();
            EXPECT_TRUE(status.failure.empty()) << status.failure;
            EXPECT_EQ(status.samplesWithMap, status.samples);
            EXPECT_EQ(status.samplesAtPlane, status.samples);
        }
        EXPECT_EQ(m_processes.servers().size(), 1U);
        // Without clients the server ends after its first idle second.
        for (const Client& client : clients)
            kill(client);
    }
}

TEST_F(ServerEndToEnd, AKilledClientLeavesTheSurvivorStreamingAndTheServerAsBefore)
{
    const Client survivor = startClient();
    expectStreaming(survivor);
    const pid_t server = theServer();
    ASSERT_NE(server, 0);
    const std::vector<std::string> descriptorsBefore = descriptorsOf(server);

    const Client victim = startClient();
    expectStreaming(victim);
    ASSERT_TRUE(growsBy(survivor, 5));
    const std::set<std::string> setsWhileBothStream = sharedMemorySets();
    EXPECT_GT(descriptorsOf(server).size(), descriptorsBefore.size());

    kill(victim);
    EXPECT_TRUE(within(10s, [&] { return survivor.status().receivedDisconnectOf(victim.pid); }))
            << survivor.status().text();
    EXPECT_TRUE(within(10s, [&] { return descriptorsOf(server) == descriptorsBefore; }))
            << "now: " << joined(descriptorsOf(server)) << "\nbefore: " << joined(descriptorsBefore);
    EXPECT_TRUE(std::ranges::includes(setsWhileBothStream, sharedMemorySets()));
    EXPECT_TRUE(growsBy(survivor, 20));
    const ClientStatus status = survivor.status();
    EXPECT_TRUE(status.accountsForEveryFrame()) << status.text();
    EXPECT_EQ(theServer(), server);
}

// The client inherits a pipe's write end and a log file from the test, as a client run by a test driver
// does; the server the library starts from it runs for long after the client and must hold neither, nor any
// other of the client's descriptors.
TEST_F(ServerEndToEnd, TheServerTheLibraryStartedHoldsNoneOfTheClientsDescriptors)
{
    int watched[2];
    ASSERT_EQ(::pipe(watched), 0);
    const int log = ::open(m_scratch.file("driver.log").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(log, 0);
    const Client client = startClient();
    ::close(watched[1]);
    ::close(log);
    expectStreaming(client);
    const pid_t server = theServer();
    ASSERT_NE(server, 0);

    const std::vector<std::string> ofClient = descriptorsOf(client.pid);
    const std::vector<std::string> ofServer = descriptorsOf(server);
    // The standard streams of both may be the null device.
    std::vector<std::string> shared;
    std::set_intersection(ofClient.begin(), ofClient.end(), ofServer.begin(), ofServer.end(),
                          std::back_inserter(shared));
    std::erase(shared, "/dev/null");
    EXPECT_TRUE(shared.empty()) << "shared: " << joined(shared) << "\nclient: " << joined(ofClient)
                                << "\nserver: " << joined(ofServer);
    ::close(watched[0]);
}

TEST_F(ServerEndToEnd, AFrozenClientNeitherStallsTheSurvivorNorLosesCountOfItsFrames)
{
    const Client survivor = startClient();
    const Client frozen = startClient();
    expectStreaming(survivor);
    expectStreaming(frozen);

    frozen.signal(SIGSTOP);
    // Through the whole freeze, past the acknowledgement deadline, the survivor's count grows in every window
    // of two seconds: a survivor held up until the deadline would miss at least one, while a loaded machine
    // (sanitizers, more test processes than cores) may leave the streaming processes a second without a turn.
    const auto thaw = std::chrono::steady_clock::now() + acknowledgementDeadline + 2s;
    while (std::chrono::steady_clock::now() < thaw)
        ASSERT_TRUE(growsBy(survivor, 1, 2s)) << survivor.status().text();
    frozen.signal(SIGCONT);

    // The thawed client first works through the samples it was sent while frozen, whose late
    // acknowledgements the server takes as they come, then gets new frames again: one later than the
    // survivor's last at the thaw shows it. Not a count within a fixed time: on a loaded machine the server's
    // threads for a connection idle for seconds can wait a second or more for a turn at each of the several
    // requests a sample costs the client, so it has the time a new client has for its first samples.
    const long long survivorFrameAtThaw = survivor.status().lastIndex;
    EXPECT_TRUE(within(20s, [&] { return frozen.status().lastIndex > survivorFrameAtThaw; }))
            << "no frame after " << survivorFrameAtThaw << " in 20 s since the thaw:\n"
            << frozen.status().text();
    EXPECT_TRUE(growsBy(survivor, 10));
    for (const Client& client : {survivor, frozen}) {
        const ClientStatus status = client.status();
        EXPECT_TRUE(status.accountsForEveryFrame()) << status.text();
    }
    // The frozen client missed frames, and said so.
    EXPECT_GT(frozen.status().dropped, 0);
}

TEST_F(ServerEndToEnd, MoreClientsThanTheOutputPoolHasBuffersComeAndAreKilledWhileTheSurvivorStreams)
{
    constexpr int outputPoolBuffers = 16;
    const Client survivor = startClient();
    expectStreaming(survivor);
    for (int round = 0; round < outputPoolBuffers + 2; ++round) {
        SCOPED_TRACE(round);
        const Client visitor = startClient();
        expectStreaming(visitor, 1);
        kill(visitor);
        ASSERT_TRUE(growsBy(survivor, 2)) << survivor.status().text();
    }
    EXPECT_TRUE(within(10s, [&] {
        return survivor.status().disconnected.size() >= static_cast<std::size_t>(outputPoolBuffers + 2);
    })) << survivor.status().text();
    const ClientStatus status = survivor.status();
    EXPECT_TRUE(status.accountsForEveryFrame()) << status.text();
}

TEST_F(ServerEndToEnd, TheServerEndsByItselfOnceTheLastClientHasQuit)
{
    // Started by hand, as a program of its own would be, to read its log; it detaches at once.
    const std::string log = m_scratch.file("server.log");
    const pid_t starter = startTogether({{serverProgram, "-o", log, "-t", "0"}}).front();
    ASSERT_TRUE(within(10s, [&] { return m_processes.exitStatus(starter).has_value(); }));
    EXPECT_EQ(m_processes.exitStatus(starter), 0);
    ASSERT_TRUE(within(10s, [&] { return readFile(log).find("listening on port") != std::string::npos; }));

    const Client client = startClient();
    expectStreaming(client);
    EXPECT_GT(sharedMemorySegments(), 0U);
    client.signal(SIGTERM);
    ASSERT_TRUE(within(10s, [&] { return ended(client); }));
    EXPECT_EQ(m_processes.exitStatus(client.pid), 0);
    EXPECT_TRUE(client.status().ended) << client.status().text();
    m_clients.clear();

    EXPECT_TRUE(within(30s, [&] { return m_processes.servers().empty(); }));
    EXPECT_NE(readFile(log).find("total time with no client = 1000, max 0 reached - exiting"),
              std::string::npos)
            << readFile(log);
    EXPECT_EQ(sharedMemorySegments(), 0U);
    EXPECT_TRUE(within(5s, [&] { return m_processes.live().empty(); }))
            << m_processes.live().size() << " processes left";
}

TEST_F(ServerEndToEnd, AServerTheLibraryStartedEndsWhenItsFirstClientNeverComes)
{
    // The server's setting for how long it waits for that first client (30 s unless set), shortened so
    // that the case does not wait the full time.
    ::setenv(firstClientTimeoutVariable, "2", 1);
    // As the library starts it: the write end of a pipe that reaches its end once the daemon runs.
    int started[2];
    ASSERT_EQ(::pipe(started), 0);
    const std::string descriptor = std::to_string(started[1]);
    startTogether({{serverProgram, "--closefd", descriptor}});
    ::close(started[1]);
    pollfd waiting{started[0], POLLIN, 0};
    ASSERT_EQ(::poll(&waiting, 1, 10000), 1);
    char byte = 0;
    EXPECT_EQ(::read(started[0], &byte, 1), 0);
    ::close(started[0]);
    ASSERT_EQ(m_processes.servers().size(), 1U);

    EXPECT_TRUE(within(20s, [&] { return m_processes.servers().empty(); }));
    EXPECT_EQ(sharedMemorySegments(), 0U);
    EXPECT_TRUE(within(5s, [&] { return m_processes.live().empty(); }));
}

} // namespace
} // namespace Kestravion::Test
