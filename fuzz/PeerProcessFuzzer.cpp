// Fuzz target: the lookup of the process behind a connection over a process file system made from arbitrary
// bytes: the socket table, one process's descriptor links and its command line. Whatever they hold, the
// lookup names that process or none, and the name it gives, which goes into other clients' events, is one
// bounded line without control characters.
#include "ipc/transport/PeerProcess.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace Kestravion;

constexpr int fuzzedProcess = 4242;
constexpr std::size_t maxLinks = 8;

// A scratch process file system, removed when the fuzzer ends.
class ProcessTree
{
public:
    ProcessTree()
    {
        std::string pattern =
                (std::filesystem::temp_directory_path() / "peer_process_fuzzer.XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        m_root = pattern;
        std::filesystem::create_directories(m_root / "net");
        std::filesystem::create_directories(descriptors());
        // A directory that is not a process, and a process without descriptors to look into.
        std::filesystem::create_directories(m_root / "sys");
        std::filesystem::create_directories(m_root / "1");
    }
    ~ProcessTree()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    std::string root() const { return m_root.string(); }
    std::filesystem::path descriptors() const { return m_root / std::to_string(fuzzedProcess) / "fd"; }

    void write(const std::filesystem::path& relative, const std::uint8_t* data, std::size_t size) const
    {
        std::ofstream file(m_root / relative, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!file)
            std::abort();
    }

private:
    std::filesystem::path m_root;
};

const ProcessTree& tree()
{
    static const ProcessTree made;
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
    const ProcessTree& processes = tree();
    const auto [table, tableSize] = take(data, size);
    const auto [commandLine, commandLineSize] = take(data, size);
    processes.write("net/tcp", table, tableSize);
    processes.write(std::to_string(fuzzedProcess) + "/cmdline", commandLine, commandLineSize);

    std::filesystem::remove_all(processes.descriptors());
    std::filesystem::create_directory(processes.descriptors());
    std::vector<std::string> links(1);
    for (std::size_t index = 0; index < size && links.size() <= maxLinks; ++index) {
        if (data[index] == 0)
            links.emplace_back();
        else
            links.back().push_back(static_cast<char>(data[index]));
    }
    for (std::size_t index = 0; index < links.size(); ++index) {
        if (!links[index].empty())
            ::symlink(links[index].c_str(), (processes.descriptors() / std::to_string(index)).c_str());
    }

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
