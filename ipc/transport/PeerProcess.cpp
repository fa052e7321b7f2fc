// The /proc walk that names the process behind a loopback connection: socket table, descriptor links and
// command line, each read with a bound.
#include "ipc/transport/PeerProcess.h"

#include "foundation/messages/Format.h"
#include "foundation/messages/StringUtils.h"
#include "foundation/messages/UException.h"
#include "foundation/messages/ZQLogger.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cctype>
#include <exception>
#include <fstream>
#include <memory>
#include <optional>

namespace Kestravion::IPC {

namespace {

// A command line longer than this is cut: the name only goes into logs and events.
constexpr std::size_t maxCommandLine = 4096;
// Longer than any "socket:[inode]" text; a longer link is not a socket.
constexpr std::size_t maxLinkText = 256;
// Socket table lines are about 150 bytes; anything much longer is not one.
constexpr std::size_t maxTableLine = 1024;
constexpr const char* unknownName = "<unknown>";

struct DirectoryCloser
{
    void operator()(DIR* directory) const { ::closedir(directory); }
};
using Directory = std::unique_ptr<DIR, DirectoryCloser>;

// The address as the kernel prints it (the 32-bit value in memory order) as dotted text.
std::string tableAddressText(unsigned int value)
{
    in_addr address{};
    address.s_addr = value;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

// All-digit text as an unsigned number; none for anything else.
bool parseInode(const std::string& text, std::uint64_t& inode)
{
    if (text.empty() || text.size() > 19)
        return false;
    inode = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        inode = inode * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
}

// The first bytes of a file, at most limit of them; false with errno set when it cannot be opened or read.
bool readUpTo(const std::string& path, std::size_t limit, std::string& text)
{
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file == -1)
        return false;
    text.assign(limit, '\0');
    std::size_t got = 0;
    while (got < limit) {
        const ssize_t read = ::read(file, text.data() + got, limit - got);
        if (read == 0)
            break;
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0) {
            const int error = errno;
            ::close(file);
            errno = error;
            return false;
        }
        got += static_cast<std::size_t>(read);
    }
    ::close(file);
    text.resize(got);
    return true;
}

bool isProcessId(const char* name, int& processId)
{
    std::uint64_t value;
    if (!parseInode(name, value) || value == 0 || value > 0x7fffffff)
        return false;
    processId = static_cast<int>(value);
    return true;
}

} // namespace

PeerProcessLookup::PeerProcessLookup(std::string procRoot)
    : m_procRoot(std::move(procRoot))
{}

SocketEnd socketEndOf(const sockaddr_in& address)
{
    char text[NI_MAXHOST] = {};
    const int failed = ::getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof address, text,
                                     sizeof text, nullptr, 0, NI_NUMERICHOST);
    if (failed != 0)
        throw Utils::USystemException(std::string("unable to convert network address into textual form: ") +
                                      ::gai_strerror(failed));
    return {text, ntohs(address.sin_port)};
}

PeerProcess PeerProcessLookup::find(const SocketEnd& own, const SocketEnd& peer) const
{
    PeerProcess result;
    std::optional<PeerSocket> socket;
    try {
        socket = findSocket(own, peer);
        result.userId = socket->userId;
    } catch (const std::exception& failure) {
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "cannot get connection inode: %", failure.what());
    }
    if (socket) {
        try {
            result.processId = findProcessBySocketInode(socket->inode);
        } catch (const std::exception& failure) {
            Utils::writeLog(Utils::ZQ_LOG_ERROR, "cannot get PID from inode %: %", socket->inode,
                            failure.what());
        }
    }
    result.name = readProcessName(result.processId);
    return result;
}

PeerSocket PeerProcessLookup::findSocket(const SocketEnd& own, const SocketEnd& peer) const
{
    const std::string path = m_procRoot + "/net/tcp";
    std::ifstream table(path);
    if (!table)
        throw Utils::UIOException(Utils::Format("cannot open %: %") % path % Utils::getLastError());
    std::string line;
    while (std::getline(table, line)) {
        if (line.size() > maxTableLine)
            continue;
        int slot;
        unsigned int localAddress, localPort, remoteAddress, remotePort, state, transmit, receive, timer,
                expiry, retransmits;
        int userId, timeout;
        unsigned long long inode;
        // The header line yields fewer fields and is skipped.
        if (std::sscanf(line.c_str(), " %i: %x:%x %x:%x %x %x:%x %x:%x %x %i %i %llu", &slot, &localAddress,
                        &localPort, &remoteAddress, &remotePort, &state, &transmit, &receive, &timer, &expiry,
                        &retransmits, &userId, &timeout, &inode) != 14)
            continue;
        // The peer's own socket: its remote end is the server's.
        if (static_cast<int>(remotePort) == own.port && static_cast<int>(localPort) == peer.port &&
            tableAddressText(remoteAddress) == own.address && tableAddressText(localAddress) == peer.address)
            return {inode, userId};
    }
    throw Utils::USystemException("no connection matches the specified parameters");
}

int PeerProcessLookup::findProcessBySocketInode(std::uint64_t inode) const
{
    const Directory processes(::opendir(m_procRoot.c_str()));
    if (!processes)
        throw Utils::UIOException::fromLastError("cannot open " + m_procRoot);
    errno = 0;
    while (const dirent* entry = ::readdir(processes.get())) {
        int processId;
        if ((entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN) &&
            isProcessId(entry->d_name, processId) && processHasSocket(processId, inode))
            return processId;
        errno = 0;
    }
    if (errno != 0)
        throw Utils::UIOException::fromLastError("cannot read " + m_procRoot);
    throw Utils::USystemException("no process is associated with inode " + std::to_string(inode));
}

bool PeerProcessLookup::processHasSocket(int processId, std::uint64_t inode) const
{
    const std::string directoryPath = m_procRoot + "/" + std::to_string(processId) + "/fd";
    // A process that is gone or belongs to another user cannot be looked into: not this one.
    const Directory descriptors(::opendir(directoryPath.c_str()));
    if (!descriptors)
        return false;
    static const std::string prefix = "socket:[";
    while (const dirent* entry = ::readdir(descriptors.get())) {
        if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
            continue;
        char link[maxLinkText];
        const ssize_t length = ::readlink((directoryPath + "/" + entry->d_name).c_str(), link, sizeof link);
        if (length <= 0 || static_cast<std::size_t>(length) >= sizeof link)
            continue;
        const std::string text(link, static_cast<std::size_t>(length));
        const std::size_t close = text.find(']', prefix.size());
        if (text.compare(0, prefix.size(), prefix) != 0 || close == std::string::npos)
            continue;
        std::uint64_t found;
        if (parseInode(text.substr(prefix.size(), close - prefix.size()), found) && found == inode)
            return true;
    }
    return false;
}

std::string PeerProcessLookup::readProcessName(int processId) const
{
    const std::string path = m_procRoot + "/" + std::to_string(processId) + "/cmdline";
    std::string raw;
    if (!readUpTo(path, maxCommandLine, raw)) {
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "cannot read %: %", path, Utils::getLastError());
        return unknownName;
    }
    const std::string name = commandLineText(raw);
    return name.empty() ? unknownName : name;
}

std::string PeerProcessLookup::commandLineText(const std::string& raw)
{
    std::string text = raw;
    // The end mark of the last argument.
    if (!text.empty() && text.back() == '\0')
        text.pop_back();
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // The name goes into logs and into other clients' events: no line breaks or terminal controls.
        if (byte < 0x20 || byte == 0x7f)
            c = ' ';
    }
    return text;
}

} // namespace Kestravion::IPC
