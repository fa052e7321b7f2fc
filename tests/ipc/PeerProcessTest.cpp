// The peer process lookup: over a made-up process file system, and for a real child process compared with
// what ss reports.
#include "ipc/transport/PeerProcess.h"
#include "foundation/messages/UException.h"
#include "foundation/system/FileUtils.h"
#include "ipc/TransportPeers.h"
#include "ipc/transport/SocketConnection.h"
#include "support/ScratchDirectory.h"
#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

namespace {

using namespace Kestravion;
using namespace Kestravion::Test;
namespace fs = std::filesystem;

// The bytes of a literal, the zero bytes inside and at its end included.
template <std::size_t N>
std::string bytes(const char (&literal)[N])
{
    return std::string(literal, N - 1);
}

TEST(CommandLineText, ArgumentsBecomeOneLineOfWords)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
            {bytes("prog\0-a\0b\0"), "prog -a b"},
            {bytes("prog\0"), "prog"},
            {bytes("evil\nWARNING: forged\0\x1b[2J\0"), "evil WARNING: forged  [2J"},
            {"no end mark", "no end mark"},
            {"", ""},
    };
    for (const auto& [raw, text] : cases)
        EXPECT_EQ(IPC::PeerProcessLookup::commandLineText(raw), text);
}

// A process file system of two processes and a socket table, laid out in a scratch directory.
class FakeProc : public testing::Test
{
protected:
    FakeProc()
    {
        fs::create_directories(root() + "/net");
        Utils::writeFile(root() + "/net/tcp",
                         "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
                         "timeout inode\n"
                         // The server's own end (127.0.0.1:6809 to 127.0.0.1:40000): not the peer's line.
                         "   0: 0100007F:1A99 0100007F:9C40 01 00000000:00000000 00:00000000 00000000  1000 "
                         "       0 111 1 0000000000000000 20 4 30 10 -1\n"
                         // The peer's end, owned by uid 1001.
                         "   1: 0100007F:9C40 0100007F:1A99 01 00000000:00000000 00:00000000 00000000  1001 "
                         "       0 222 1 0000000000000000 20 4 30 10 -1\n");
        process(10, {"pipe:[222]", "socket:[222", "/dev/null"}, bytes("other\0"));
        process(20, {"socket:[999]", "socket:[222]"}, bytes("prog\0-a\0b\0"));
        fs::create_directories(root() + "/self");
        fs::create_directories(root() + "/notapid");
    }

    std::string root() const { return scratch.path() + "/proc"; }
    void process(int id, const std::vector<std::string>& links, const std::string& commandLine)
    {
        const std::string directory = root() + "/" + std::to_string(id);
        fs::create_directories(directory + "/fd");
        for (std::size_t i = 0; i < links.size(); ++i)
            fs::create_symlink(links[i], directory + "/fd/" + std::to_string(i));
        Utils::writeFile(directory + "/cmdline", commandLine);
    }

    ScratchDirectory scratch;
    const IPC::SocketEnd server{"127.0.0.1", 6809};
    const IPC::SocketEnd peer{"127.0.0.1", 40000};
};

TEST_F(FakeProc, PeerIsFoundByItsSocketLineAndDescriptorLink)
{
    const IPC::PeerProcess found = IPC::PeerProcessLookup(root()).find(server, peer);
    EXPECT_EQ(found.processId, 20);
    EXPECT_EQ(found.name, "prog -a b");
    EXPECT_EQ(found.userId, 1001);
}

TEST_F(FakeProc, FailuresGiveTheUnknownProcess)
{
    const IPC::PeerProcessLookup lookup(root());
    // No line for this port pair.
    const IPC::PeerProcess noLine = lookup.find(server, {"127.0.0.1", 40001});
    EXPECT_EQ(noLine.processId, -1);
    EXPECT_EQ(noLine.name, "<unknown>");
    EXPECT_EQ(noLine.userId, -1);

    // The line is there but its process has gone: the uid is still known, the process is not.
    fs::remove_all(root() + "/20");
    const IPC::PeerProcess gone = lookup.find(server, peer);
    EXPECT_EQ(gone.processId, -1);
    EXPECT_EQ(gone.name, "<unknown>");
    EXPECT_EQ(gone.userId, 1001);

    EXPECT_EQ(IPC::PeerProcessLookup(scratch.path() + "/missing").find(server, peer).processId, -1);
}

// What the failures say: the socket table that cannot be opened with the reason, and every process that
// cannot be named with the ERROR line of its command line.
TEST_F(FakeProc, FailuresSayWhatCouldNotBeRead)
{
    fs::remove(root() + "/net/tcp");
    try {
        IPC::PeerProcessLookup(root()).findSocket(server, peer);
        ADD_FAILURE() << "a missing socket table was read";
    } catch (const Utils::UIOException& failure) {
        EXPECT_EQ(failure.message(), "cannot open " + root() + "/net/tcp: No such file or directory");
    }

    const WarningLog log;
    const IPC::PeerProcessLookup lookup(root());
    // A command line that cannot be read, and one of a process that is not there.
    fs::remove(root() + "/20/cmdline");
    fs::create_directories(root() + "/20/cmdline");
    EXPECT_EQ(lookup.readProcessName(20), "<unknown>");
    EXPECT_TRUE(log.contains("ERROR:", "cannot read " + root() + "/20/cmdline: Is a directory"));
    // With no socket line, the lookup reads the command line of no process (-1).
    const IPC::PeerProcess noLine = lookup.find(server, {"127.0.0.1", 40001});
    EXPECT_EQ(noLine.name, "<unknown>");
    EXPECT_TRUE(log.contains("ERROR:", "cannot read " + root() + "/-1/cmdline: No such file or directory"));
}

// A socket address that cannot be written as text fails with the resolver's reason.
TEST(SocketEnd, AnAddressOfNoKnownFamilyFailsWithTheResolversReason)
{
    sockaddr_in address{};
    address.sin_family = AF_UNSPEC;
    try {
        IPC::socketEndOf(address);
        ADD_FAILURE() << "an address of no family was written";
    } catch (const Utils::USystemException& failure) {
        EXPECT_EQ(failure.message(), std::string("unable to convert network address into textual form: ") +
                                             ::gai_strerror(EAI_FAMILY));
    }
    address.sin_family = AF_INET;
    address.sin_port = htons(6809);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const IPC::SocketEnd end = IPC::socketEndOf(address);
    EXPECT_EQ(end.address, "127.0.0.1");
    EXPECT_EQ(end.port, 6809);
}

TEST_F(FakeProc, CommandLineIsReadUpToItsBound)
{
    process(30, {}, std::string(100000, 'x'));
    EXPECT_EQ(IPC::PeerProcessLookup(root()).readProcessName(30).size(), 4096u);
    process(31, {}, "");
    EXPECT_EQ(IPC::PeerProcessLookup(root()).readProcessName(31), "<unknown>");
}

// The ss line of the socket whose local end is the port, as its "pid=N" and "uid:N" values; -1 for each when
// there is no such line.
struct SsView
{
    int processId = -1;
    int userId = -1;
};

SsView ssView(int localPort)
{
    SsView view;
    FILE* pipe = ::popen("ss -tnpeH 2>/dev/null", "r");
    if (!pipe)
        return view;
    char line[4096];
    const std::string needle = ":" + std::to_string(localPort) + " ";
    while (std::fgets(line, sizeof line, pipe)) {
        std::istringstream words(line);
        std::string state, receive, send, local;
        words >> state >> receive >> send >> local;
        if ((local + " ").find(needle) == std::string::npos)
            continue;
        const std::string text = line;
        if (const auto pid = text.find("pid="); pid != std::string::npos)
            view.processId = std::stoi(text.substr(pid + 4));
        // ss leaves the uid out for root's sockets.
        const auto uid = text.find("uid:");
        view.userId = uid == std::string::npos ? 0 : std::stoi(text.substr(uid + 4));
    }
    ::pclose(pipe);
    return view;
}

// A child started as "prog -a b" (a shell script named b, run by a shell called prog) holding a connection
// to the listener; it ends when its standard input closes.
TEST(PeerLookup, ChildStartedAsProgIsNamedAndAgreesWithSs)
{
    ScratchDirectory scratch;
    Utils::writeFile(scratch.file("b"), "read line\n");
    IPC::SocketConnection listener(0);
    listener.listen();
    RawSocket socket = RawSocket::connectTo(listener.localPort());
    sockaddr_in own{};
    socklen_t size = sizeof own;
    ::getsockname(socket.handle(), reinterpret_cast<sockaddr*>(&own), &size);
    const int childPort = ntohs(own.sin_port);

    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        ::dup2(input[0], 0);
        ::dup2(socket.handle(), 3);
        ::close(input[1]);
        if (::chdir(scratch.path().c_str()) == 0) {
            const char* const arguments[] = {"prog", "-a", "b", nullptr};
            ::execv("/bin/sh", const_cast<char* const*>(arguments));
        }
        ::_exit(127);
    }
    ::close(input[0]);
    // Only the child holds the socket now.
    {
        RawSocket handedOver = std::move(socket);
    }

    auto accepted = listener.accept(std::chrono::seconds(5));
    ASSERT_NE(accepted, nullptr);
    // The shell has replaced the forked copy once its command line reads "prog -a b".
    std::string name;
    for (int attempt = 0; attempt < 2000 && name != "prog -a b"; ++attempt) {
        accepted->identifyPeer();
        name = accepted->peerProcessName();
        if (name != "prog -a b")
            ::usleep(1000);
    }
    EXPECT_EQ(name, "prog -a b");
    EXPECT_EQ(accepted->peerProcessId(), child);
    EXPECT_EQ(accepted->peerAddress(), "127.0.0.1");
    EXPECT_EQ(accepted->peerPort(), childPort);
    EXPECT_EQ(accepted->peerUserId(), static_cast<int>(::getuid()));

    const SsView seen = ssView(childPort);
    EXPECT_EQ(seen.userId, static_cast<int>(::getuid()));
    EXPECT_EQ(seen.processId, child);

    ::close(input[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
}

} // namespace
