// The /proc walk that names the process behind a loopback connection: socket table, descriptor links and
// command line, each read with a bound.
#include "ipc/transport/PeerProcess.h"

#include "foundation/StringUtils.h"
#include "foundation/UException.h"
#include "foundation/ZQLogger.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cctype>
#include <exception>
#include <fstream>
#include <memory>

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

PeerProcess PeerProcessLookup::find(const SocketEnd& own, const SocketEnd& peer) const
{
    PeerProcess result;
    PeerSocket socket;
    try {
        socket = findSocket(own, peer);
    } catch (const std::exception& failure) {
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "cannot get connection inode: %", failure.what());
        return result;
    }
    result.userId = socket.userId;
    try {
        result.processId = findProcessBySocketInode(socket.inode);
    } catch (const std::exception& failure) {
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "cannot get PID from inode %: %", socket.inode, failure.what());
        return result;
    }
    result.name = readProcessName(result.processId);
    return result;
}

PeerSocket PeerProcessLookup::findSocket(const SocketEnd& own, const SocketEnd& peer) const
{
    const std::string path = m_procRoot + "/net/tcp";
    std::ifstream table(path);
    if (!table)
        throw Utils::UIOException("cannot open " + path);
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
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "cannot read %: %", path, Utils::getLastError());
        return unknownName;
    }
    std::string raw(maxCommandLine, '\0');
    file.read(raw.data(), static_cast<std::streamsize>(raw.size()));
    raw.resize(static_cast<std::size_t>(file.gcount()));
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
