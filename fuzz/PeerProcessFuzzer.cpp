// Fuzz target: the lookup of the process behind a connection over a process file system made from arbitrary
// bytes: the socket table, one process's descriptor links and its command line. Whatever they hold, the
// lookup names that process or none, and the name it gives, which goes into other clients' events, is one
// bounded line without control characters.
//
// Slower by design: the lookup reads a file system of its own, a dozen system calls an input.
#include "ipc/transport/PeerProcess.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace Kestravion;

constexpr int fuzzedProcess = 4242;
constexpr std::size_t maxLinks = 8;

// A scratch process file system, removed when the fuzzer ends. It lies in memory (/dev/shm when there is
// one), and its two files stay open for writing: an input rewrites in place what differs from the input
// before it, files and links, instead of making the tree anew.
class ProcessTree
{
public:
    ProcessTree()
    {
        std::error_code memory;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", memory)
                                                   ? "/dev/shm"
                                                   : std::filesystem::temp_directory_path();
        std::string pattern = (base / "peer_process_fuzzer.XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        m_root = pattern;
        std::filesystem::create_directories(m_root / "net");
        std::filesystem::create_directories(descriptors());
        // A directory that is not a process, and a process without descriptors to look into.
        std::filesystem::create_directories(m_root / "sys");
        std::filesystem::create_directories(m_root / "1");
        m_table = openForWriting(m_root / "net/tcp");
        m_commandLine = openForWriting(m_root / std::to_string(fuzzedProcess) / "cmdline");
    }
    ~ProcessTree()
    {
        ::close(m_table);
        ::close(m_commandLine);
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    std::string root() const { return m_root.string(); }
    std::filesystem::path descriptors() const { return m_root / std::to_string(fuzzedProcess) / "fd"; }

    void writeTable(const std::uint8_t* data, std::size_t size) const { rewrite(m_table, data, size); }
    void writeCommandLine(const std::uint8_t* data, std::size_t size) const
    {
        rewrite(m_commandLine, data, size);
    }

    // The descriptor links of this input, in place of the last input's.
    void link(const std::vector<std::string>& targets)
    {
        for (std::size_t index = 0; index < m_links; ++index)
            ::unlink((descriptors() / std::to_string(index)).c_str());
        m_links = 0;
        for (const std::string& target : targets) {
            if (!target.empty())
                ::symlink(target.c_str(), (descriptors() / std::to_string(m_links)).c_str());
            ++m_links;
        }
    }

private:
    static int openForWriting(const std::filesystem::path& path)
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            std::abort();
        return fd;
    }

    static void rewrite(int fd, const std::uint8_t* data, std::size_t size)
    {
        if (::ftruncate(fd, 0) != 0 ||
            (size > 0 && ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)))
            std::abort();
    }

    std::filesystem::path m_root;
    int m_table = -1;
    int m_commandLine = -1;
    std::size_t m_links = 0;
};

ProcessTree& tree()
{
    static ProcessTree made;
    return made;
}

// A part of the input: two length bytes (little-endian), then as many bytes as there are left of that.
std::pair<const std::uint8_t*, std::size_t> take(const std::uint8_t*& data, std::size_t& size)
{
    std::size_t length = 0;
    if (size >= 2) {
        length = data[0] | static_cast<std::size_t>(data[1]) << 8;
        data += 2;
        size -= 2;
    } else {
        data += size;
        size = 0;
    }
    length = std::min(length, size);
    const std::pair<const std::uint8_t*, std::size_t> part{data, length};
    data += length;
    size -= length;
    return part;
}

} // namespace

// Input: the socket table and the command line, each behind its two length bytes; then the descriptor link
// texts, separated by zero bytes (at most eight). The lookup is for the server's end 127.0.0.1:6809 and the
// peer's 127.0.0.1:40000.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ProcessTree& processes = tree();
    const auto [table, tableSize] = take(data, size);
    const auto [commandLine, commandLineSize] = take(data, size);
    processes.writeTable(table, tableSize);
    processes.writeCommandLine(commandLine, commandLineSize);

    std::vector<std::string> links(1);
    for (std::size_t index = 0; index < size && links.size() <= maxLinks; ++index) {
        if (data[index] == 0)
            links.emplace_back();
        else
            links.back().push_back(static_cast<char>(data[index]));
    }
    processes.link(std::move(links));

    const IPC::PeerProcess found =
            IPC::PeerProcessLookup(processes.root()).find({"127.0.0.1", 6809}, {"127.0.0.1", 40000});
    if (found.processId != -1 && found.processId != fuzzedProcess)
        std::abort();
    if (found.name.empty() || found.name.size() > 4096)
        std::abort();
    for (const char c : found.name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            std::abort();
    }
    return 0;
}
