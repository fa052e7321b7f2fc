// The installed server program seen from outside, in the test sandbox: its options and environment, the
// daemon and its descriptors, the single-instance lock, its ports, its ends (idle, signals, failures) and
// the client events it raises. Each case runs in a sandbox of its own (lock, port 6809, /dev/shm and
// process table private), where the test is the first process and so inherits the server's daemons.
#include <Kestravion/Context.h>

#include "ipc/TransportPeers.h"
#include "ipc/dispatch/MethodTable.h"
#include "ipc/support/RawWireClient.h"
#include "ipc/transport/Frame.h"
#include "support/CallHandler.h"
#include "support/Eventually.h"
#include "support/ScratchDirectory.h"

#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace Kestravion;
using namespace Kestravion::Test;

constexpr const char* lockName = "@KestravionSDK-FFD84CBD-BB98-4080-A487-597E2211A334";

// Beside the test program: the client program, and the build's expected package information.
std::filesystem::path besideTests(const std::string& name)
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
}

std::string clientProgram()
{
    return besideTests("server_test_client").string();
}

bool lockIsHeld()
{
    return commandOutput("ss -xlH").find(lockName) != std::string::npos;
}

std::vector<std::string> sharedMemoryEntries()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm"))
        names.push_back(entry.path().filename().string());
    return names;
}

// The children of this process, live or ended and not yet reaped: those its threads started and the
// orphans it inherits as the first process of the sandbox.
std::vector<pid_t> childrenOfTheTest()
{
    std::vector<pid_t> children;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::istringstream list(fileText((task.path() / "children").string()));
        for (pid_t child = 0; list >> child;)
            children.push_back(child);
    }
    return children;
}

// The session a process leads or belongs to, from its status line (kept for an ended one until it is reaped).
std::optional<pid_t> sessionOf(pid_t process)
{
    const std::string stat = fileText("/proc/" + std::to_string(process) + "/stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(stat.substr(close + 1));
    std::string state;
    pid_t parent = 0, group = 0, session = 0;
    if (!(fields >> state >> parent >> group >> session))
        return std::nullopt;
    return session;
}

// The daemon that a server started without -n made, live or ended: the child of the test that leads a
// session of its own, as daemon() makes it, once it has. Other orphans come to the test too (a sanitized
// plug-in scanner's leak checker, killed with the scanner's group, ends as the test's child), so the first
// child to end need not be the daemon.
std::optional<pid_t> newDaemon()
{
    std::optional<pid_t> found;
    eventually([&] {
        for (const pid_t child : childrenOfTheTest()) {
            if (sessionOf(child) == child)
                found = child;
        }
        return found.has_value();
    });
    return found;
}

// The bytes that the server's end of the connection from a client's local port holds unread, and those
// that the client's end holds not yet taken by the server's end; none while the connection is not listed.
std::optional<std::pair<long, long>> unreadBytes(int serverPort, int clientPort)
{
    const std::string server = "127.0.0.1:" + std::to_string(serverPort);
    const std::string client = "127.0.0.1:" + std::to_string(clientPort);
    std::optional<long> unread, unsent;
    std::istringstream lines(commandOutput("ss -tnH"));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string state, local, peer;
        long receiveQueue = 0;
        long sendQueue = 0;
        words >> state >> receiveQueue >> sendQueue >> local >> peer;
        if (local == server && peer == client)
            unread = receiveQueue;
        if (local == client && peer == server)
            unsent = sendQueue;
    }
    if (!unread || !unsent)
        return std::nullopt;
    return std::pair{*unread, *unsent};
}

// The instance id of the depth node of the first device, as a client program finds it.
std::int32_t depthNodeOf(const RawWireClient& client)
{
    using KVR::MethodClass;
    constexpr std::int32_t depthNodeType = 14;
    const std::vector<WireObject> devices =
            client.call(KVR::methodID(MethodClass::Context, "_p_getDevices"), client.contextID()).objects();
    for (const WireObject& node :
         client.call(KVR::methodID(MethodClass::Device, "_p_getNodes"), devices.at(0).id).objects()) {
        if (node.typeID == depthNodeType)
            return node.id;
    }
    throw std::runtime_error("the device has no depth node");
}

constexpr std::int32_t requestNodeControl =
        KVR::methodID(KVR::MethodClass::Context, "requestControl", "Node, int");

class ServerProgram : public testing::Test
{
protected:
    // A server in the foreground, logging to the case's log file, once it listens on the port.
    std::unique_ptr<ChildProcess> startForeground(std::vector<std::string> arguments = {},
                                                  std::map<std::string, std::string> environment = {},
                                                  int port = 6809)
    {
        arguments.insert(arguments.begin(), {"-n", "-o", log});
        auto server = std::make_unique<ChildProcess>(
                ChildProcess::Options{.arguments = arguments, .environment = environment});
        EXPECT_TRUE(eventually([port] { return listensOn(port); })) << fileText(log);
        return server;
    }

    // Ends a server with a signal; its status.
    static std::optional<int> endWith(int signal, pid_t server)
    {
        ::kill(server, signal);
        return waitForExit(server);
    }

    ScratchDirectory scratch;
    const std::string log = scratch.file("server.log");
};

// --- Package information -----------------------------------------------------------------------------

TEST_F(ServerProgram, PackageInformationMatchesTheGoldenFileAndDoesNothingElse)
{
    const std::string expected = fileText(besideTests("../tests/server/package-info.expected").string());
    ASSERT_FALSE(expected.empty());
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--package-info"},
                                               {"-n", "--package-info", "-p", "1"},
                                               {"-o", log, "--package-info", "-x"}}) {
        ChildProcess run({.arguments = arguments, .captureOutput = true});
        EXPECT_EQ(run.readOutputToEnd(), expected) << arguments.front();
        EXPECT_EQ(run.waitForExit(), 0);
    }
    // No logger was made, no daemon, no lock.
    EXPECT_FALSE(std::filesystem::exists(log));
    EXPECT_TRUE(serverProcesses().empty());
}

// --- Start-up ------------------------------------------------------------------------------------------

// No environment, no arguments: the starter returns at once, and the daemon listens on 6809 with its
// standard streams on /dev/null and its working directory at the root.
TEST_F(ServerProgram, BecomesADaemonOnThePortOf6809WithClosedStandardStreams)
{
    ChildProcess starter({});
    EXPECT_EQ(starter.waitForExit(), 0);
    const pid_t daemon = theDaemon();
    EXPECT_TRUE(eventually([] { return listensOn(6809); }));
    const std::string fds = "/proc/" + std::to_string(daemon) + "/fd/";
    for (const char* stream : {"0", "1", "2"})
        EXPECT_EQ(std::filesystem::read_symlink(fds + stream), "/dev/null") << stream;
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(daemon) + "/cwd"), "/");
    EXPECT_EQ(endWith(SIGTERM, daemon), 0);
}

struct StartCase
{
    const char* name;
    std::map<std::string, std::string> environment;
    std::vector<std::string> arguments;
    int port;
    const char* timeoutLine;
};

void PrintTo(const StartCase& start, std::ostream* out)
{
    *out << start.name;
}

class ServerStart : public ServerProgram, public testing::WithParamInterface<StartCase>
{};

// What the log says and where the server listens, for the options and variables that decide them.
TEST_P(ServerStart, ListensWhereItsSettingsSay)
{
    const std::unique_ptr<ChildProcess> server =
            startForeground(GetParam().arguments, GetParam().environment, GetParam().port);
    const std::string text = fileText(log);
    EXPECT_NE(text.find("listening on port " + std::to_string(GetParam().port)), std::string::npos) << text;
    EXPECT_NE(text.find(GetParam().timeoutLine), std::string::npos) << text;
    EXPECT_EQ(endWith(SIGTERM, server->pid()), 0);
}

constexpr const char* defaultTimeout = "using default connection timeout";

const StartCase startCases[] = {
        {"Defaults", {}, {}, 6809, defaultTimeout},
        {"PortOptionTakesItsLow16Bits", {}, {"-p", "70000"}, 4464, defaultTimeout},
        {"PortOptionZeroKeepsTheEnvironmentsPort",
         {{"KESTRAVION_SERVER_PORT_NUMBER", "7000"}},
         {"-p", "0"},
         7000,
         defaultTimeout},
        {"HexadecimalPortVariable",
         {{"KESTRAVION_SERVER_PORT_NUMBER", "0x1a0b"}},
         {},
         0x1a0b,
         defaultTimeout},
        {"PortVariable65536IsTheDefault",
         {{"KESTRAVION_SERVER_PORT_NUMBER", "65536"}},
         {},
         6809,
         defaultTimeout},
        {"PortVariableOfLettersIsTheDefault",
         {{"KESTRAVION_SERVER_PORT_NUMBER", "letters"}},
         {},
         6809,
         defaultTimeout},
        {"NegativeTimeOption", {}, {"-t", "-5"}, 6809, "connection timeout set to -5 seconds"},
        {"TimeOptionWithUnitIsTheDefault",
         {{"KESTRAVION_SERVER_MAX_TIME_WITH_NO_CLIENT", "30"}},
         {"-t", "10s"},
         6809,
         defaultTimeout},
        {"HexadecimalTimeVariable",
         {{"KESTRAVION_SERVER_MAX_TIME_WITH_NO_CLIENT", "0x10"}},
         {},
         6809,
         "connection timeout set to 16 seconds"},
};

INSTANTIATE_TEST_SUITE_P(, ServerStart, testing::ValuesIn(startCases),
                         [](const testing::TestParamInfo<StartCase>& info) { return info.param.name; });

// "STDOUT" keeps the standard streams of the daemon: the log goes on reaching the caller's output.
TEST_F(ServerProgram, LogToStandardOutputGoesOnAfterBecomingADaemon)
{
    ChildProcess starter({.arguments = {"-o", "STDOUT"}, .captureOutput = true});
    EXPECT_TRUE(starter.outputShows("logging to STDOUT"));
    EXPECT_TRUE(starter.outputShows("listening on port 6809"));
    EXPECT_EQ(starter.waitForExit(), 0);
    EXPECT_EQ(endWith(SIGTERM, theDaemon()), 0);
}

// "-" is the standard output too, but not kept: what the daemon logs is lost.
TEST_F(ServerProgram, LogToDashIsLostOnceADaemon)
{
    ChildProcess starter({.arguments = {"-o", "-"}, .captureOutput = true});
    const std::string output = starter.readOutputToEnd();
    EXPECT_NE(output.find("KestravionServer version 1.9.0-5 linux32 gcc (Release)"), std::string::npos);
    EXPECT_EQ(output.find("listening on port"), std::string::npos) << output;
    EXPECT_EQ(starter.waitForExit(), 0);
    EXPECT_EQ(endWith(SIGTERM, theDaemon()), 0);
}

// A log file that cannot be opened: the program says so on its standard error before it becomes a daemon,
// and the daemon serves with its log going nowhere.
TEST_F(ServerProgram, LogFileThatCannotBeOpenedIsReportedAndTheDaemonServes)
{
    const std::string unreachable = scratch.file("missing") + "/server.log";
    const std::string said =
            "cannot open the log file " + unreachable + ": No such file or directory - logging to /dev/null";
    ChildProcess starter({.arguments = {"-o", unreachable}, .captureOutput = true, .captureErrors = true});
    const std::string output = starter.readOutputToEnd();
    EXPECT_NE(output.find(said), std::string::npos) << output;
    EXPECT_EQ(starter.waitForExit(), 0);
    const pid_t daemon = theDaemon();
    EXPECT_TRUE(eventually([] { return listensOn(6809); }));
    ChildProcess client(clientProgram(), {.arguments = {"6809"}, .captureOutput = true, .feedInput = true});
    EXPECT_TRUE(client.outputShows("connected"));
    client.closeInput();
    EXPECT_EQ(client.waitForExit(), 0);
    EXPECT_EQ(endWith(SIGTERM, daemon), 0);
    EXPECT_FALSE(std::filesystem::exists(unreachable));
}

// The library's start: it waits for the end of a pipe, which comes once the daemon runs; a daemon that no
// client reaches then ends by itself.
TEST_F(ServerProgram, ClosedDescriptorEndsTheStartersWaitAndNoFirstClientEndsTheDaemon)
{
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    ASSERT_EQ(::fcntl(pipe[1], F_SETFD, 0), 0);
    ChildProcess starter({.arguments = {"--closefd", std::to_string(pipe[1]), "-o", log},
                          .environment = {{"KESTRAVION_SERVER_FIRST_CLIENT_TIMEOUT", "1"}}});
    ::close(pipe[1]);
    pollfd end{pipe[0], POLLIN, 0};
    ASSERT_EQ(::poll(&end, 1, 20000), 1);
    char byte;
    EXPECT_EQ(::read(pipe[0], &byte, 1), 0);
    ::close(pipe[0]);
    EXPECT_EQ(starter.waitForExit(), 0);
    const pid_t daemon = theDaemon();
    EXPECT_TRUE(eventuallyContains(log, "listening on port 6809"));

    EXPECT_EQ(waitForExit(daemon), 0);
    EXPECT_NE(fileText(log).find("no client within 1000 ms - exiting"), std::string::npos) << fileText(log);
    EXPECT_FALSE(lockIsHeld());
}

// The library's auto-start: the program it starts serves the port the client asked for, and, once that
// client has gone, ends by itself.
TEST_F(ServerProgram, LibraryStartsTheServerOnThePortItConnectsTo)
{
    pid_t daemon = -1;
    {
        const Context context = Context::create("127.0.0.1", 7000);
        EXPECT_TRUE(listensOn(7000));
        daemon = theDaemon();
    }
    // The daemon came to this first process of the sandbox when the process that started it ended.
    EXPECT_EQ(waitForExit(daemon), 0);
    EXPECT_TRUE(serverProcesses().empty());
    EXPECT_FALSE(lockIsHeld());
}

// --- The single-instance lock ----------------------------------------------------------------------------

TEST_F(ServerProgram, SecondServerDetachesLogsTheRunningInstanceAndEndsWithOne)
{
    const std::unique_ptr<ChildProcess> first = startForeground();
    EXPECT_TRUE(lockIsHeld());
    const std::string secondLog = scratch.file("second.log");
    ChildProcess starter({.arguments = {"-o", secondLog}});
    EXPECT_EQ(starter.waitForExit(), 0);
    const std::optional<pid_t> second = newDaemon();
    ASSERT_TRUE(second);
    EXPECT_EQ(waitForExit(*second), 1);
    const std::string text = fileText(secondLog);
    EXPECT_NE(text.find("ERROR:    Another instance of KestravionSDK is already running"), std::string::npos)
            << text;
    EXPECT_NE(text.find("log ended"), std::string::npos) << text;
    EXPECT_EQ(text.find("listening on port"), std::string::npos) << text;
    EXPECT_EQ(endWith(SIGTERM, first->pid()), 0);
}

// --- Ends ----------------------------------------------------------------------------------------------

class ServerSignal : public ServerProgram, public testing::WithParamInterface<int>
{};

// A termination signal ends the server through its releases, with an idle client connected and a client
// whose request waits without a time-out for a node that a client who came after it holds: the lock is free
// again, /dev/shm is empty and the log is closed.
TEST_P(ServerSignal, EndsTheServerThroughItsReleases)
{
    const std::unique_ptr<ChildProcess> server = startForeground();
    EXPECT_TRUE(lockIsHeld());
    ChildProcess client(clientProgram(), {.arguments = {"6809"}, .captureOutput = true, .feedInput = true});
    ASSERT_TRUE(client.outputShows("connected"));
    const RawWireClient waiting(6809);
    const RawWireClient holding(6809);
    ASSERT_TRUE(holding.call(requestNodeControl, holding.contextID(),
                             WireBytes().i32(depthNodeOf(holding)).i32(0))
                        .succeeded());
    waiting.postRequest(requestNodeControl, waiting.contextID(),
                        WireBytes().i32(depthNodeOf(waiting)).i32(-1));
    // The server has read the request off the socket: its request thread takes it next and waits.
    EXPECT_TRUE(eventually([&] {
        return unreadBytes(6809, waiting.localPort()) == std::pair<long, long>{0, 0};
    }));

    EXPECT_EQ(endWith(GetParam(), server->pid()), 0);
    const std::string text = fileText(log);
    EXPECT_NE(text.find("signal " + std::to_string(GetParam()) + " received - exiting"), std::string::npos)
            << text;
    EXPECT_NE(text.find("log ended"), std::string::npos) << text;
    EXPECT_FALSE(lockIsHeld());
    EXPECT_EQ(sharedMemoryEntries(), std::vector<std::string>{});
    client.closeInput();
    EXPECT_TRUE(client.waitForExit());
}

INSTANTIATE_TEST_SUITE_P(, ServerSignal, testing::Values(SIGTERM, SIGINT),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == SIGTERM ? "Terminate" : "Interrupt";
                         });

// A port that another program listens on: the listener cannot start, and the program says so and ends
// with 2.
TEST_F(ServerProgram, PortTakenByAnotherProgramEndsWithTwo)
{
    const RawListener other;
    ChildProcess server({.arguments = {"-n", "-o", log, "-p", std::to_string(other.port())}});
    EXPECT_EQ(server.waitForExit(), 2);
    const std::string text = fileText(log);
    EXPECT_NE(text.find("ERROR:    ConnectionListener: could not create listening socket"), std::string::npos)
            << text;
    EXPECT_NE(text.find("log ended"), std::string::npos) << text;
    EXPECT_FALSE(lockIsHeld());
}

// Clients that leave while their replies are on the way: the sends fail, the server goes on serving.
TEST_F(ServerProgram, ClientVanishingBeforeItsReplyDoesNotEndTheServer)
{
    const std::unique_ptr<ChildProcess> server = startForeground();
    for (int round = 0; round < 3; ++round) {
        const RawSocket vanishing = RawSocket::connectTo(6809);
        // Two channels, then the set-up request, whose reply finds the socket reset.
        vanishing.write(IPC::encodeFrame(0, toArray({2, 0, 0, 0})));
        vanishing.write(IPC::encodeFrame(0, toArray({0})));
        const linger reset{1, 0};
        ASSERT_EQ(::setsockopt(vanishing.handle(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset), 0);
    }
    ChildProcess client(clientProgram(), {.arguments = {"6809"}, .captureOutput = true, .feedInput = true});
    EXPECT_TRUE(client.outputShows("connected"));
    client.closeInput();
    EXPECT_EQ(client.waitForExit(), 0);
    EXPECT_EQ(::waitpid(server->pid(), nullptr, WNOHANG), 0);
    EXPECT_EQ(endWith(SIGTERM, server->pid()), 0);
}

} // namespace
