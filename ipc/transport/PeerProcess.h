// The lookup of the process behind the other end of a loopback TCP connection, through /proc.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <string>

namespace Kestravion::IPC {

// One end of an IPv4 TCP connection: numeric address text and port in host order.
struct SocketEnd
{
    std::string address;
    int port = -1;
};

// The end of an IPv4 socket address: its numeric address text (getnameinfo) and its port. Failure:
// Utils::USystemException "unable to convert network address into textual form: " with the resolver's
// reason.
SocketEnd socketEndOf(const sockaddr_in& address);

// The peer's socket line of the socket table: its inode and the user owning it.
struct PeerSocket
{
    std::uint64_t inode = 0;
    int userId = -1;
};

// What the lookup found; pid -1 and "<unknown>" when the process could not be named.
struct PeerProcess
{
    int processId = -1;
    std::string name = "<unknown>";
    int userId = -1;
};

// Every failure is logged at ERROR and gives the unknown values; nothing throws. A process that cannot be
// found is named by the command line of process -1, whose read fails with its ERROR line. The reads are
// bounded: the socket table and a command line are read up to a size, link texts up to a length.
class PeerProcessLookup
{
public:
    // The root of the process file system; tests give a directory of their own.
    explicit PeerProcessLookup(std::string procRoot = "/proc");

    // The process whose socket is connected from peer to own (the server's end).
    PeerProcess find(const SocketEnd& own, const SocketEnd& peer) const;

    // The steps, for tests. findSocket throws Utils::UIOException "cannot open <table>: <reason>" when
    // the socket table cannot be read, Utils::UException when no line matches.
    PeerSocket findSocket(const SocketEnd& own, const SocketEnd& peer) const;
    int findProcessBySocketInode(std::uint64_t inode) const;
    bool processHasSocket(int processId, std::uint64_t inode) const;
    std::string readProcessName(int processId) const;

    // The command line as one line of words: NUL separators and control characters become blanks.
    static std::string commandLineText(const std::string& raw);

private:
    std::string m_procRoot;
};

} // namespace Kestravion::IPC
