// Loading a library file by its path, and comparing the file the dynamic loader mapped with the one opened.
#include "plugin-framework/CheckedLoad.h"

#include "foundation/system/DynamicLibrary.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <optional>

#include <dlfcn.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

namespace Kestravion::Core {
namespace {

constexpr const char* mapsPath = "/proc/self/maps";

// The device and inode of a mapping, as /proc/self/maps writes them.
struct MappedFile
{
    std::string device;
    std::uint64_t inode = 0;

    bool operator==(const MappedFile&) const = default;
};

// One page of the open file, mapped as the loader maps it and never touched (so a file cut short cannot
// fault), for its line in /proc/self/maps.
class MappedPage
{
public:
    explicit MappedPage(int descriptor)
        : m_size(static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)))
        , m_address(::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, descriptor, 0))
    {}
    ~MappedPage()
    {
        if (m_address != MAP_FAILED)
            ::munmap(m_address, m_size);
    }
    MappedPage(const MappedPage&) = delete;
    MappedPage& operator=(const MappedPage&) = delete;

    bool isMapped() const { return m_address != MAP_FAILED; }
    std::uintptr_t address() const { return reinterpret_cast<std::uintptr_t>(m_address); }

private:
    std::size_t m_size;
    void* m_address;
};

// The whole text of the open maps file, read from its start.
std::optional<std::string> readWhole(int descriptor)
{
    std::string text;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

// The files mapped at the library's address and at the page's.
struct Mappings
{
    std::optional<MappedFile> library;
    std::optional<MappedFile> page;
};

// From the text of /proc/self/maps: "start-end perms offset major:minor inode path" a line.
Mappings filesAt(const std::string& maps, std::uintptr_t library, std::uintptr_t page)
{
    Mappings found;
    for (std::size_t at = 0; at < maps.size();) {
        const std::size_t end = std::min(maps.find('\n', at), maps.size());
        const std::string line = maps.substr(at, end - at);
        at = end + 1;
        std::uintptr_t start = 0;
        std::uintptr_t stop = 0;
        char device[32] = {};
        std::uint64_t inode = 0;
        if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " %*s %*s %31s %" SCNu64, &start, &stop,
                        device, &inode) != 4)
            continue;
        if (start <= library && library < stop)
            found.library = MappedFile{device, inode};
        if (start <= page && page < stop)
            found.page = MappedFile{device, inode};
    }
    return found;
}

std::string loaderText(const std::string& path)
{
    const char* text = ::dlerror();
    return text ? text : path + ": cannot be loaded";
}

} // namespace

CheckedLoad::CheckedLoad(const std::string& path)
    : m_path(path)
    , m_file(path)
{}

CheckedLoad::~CheckedLoad() = default;

bool CheckedLoad::canCompare(std::string& reason)
{
    if (::access(mapsPath, R_OK) == 0 || errno != ENOENT)
        return true;
    reason = std::string("cannot find ") + mapsPath + ": " + std::strerror(ENOENT);
    return false;
}

CheckedLoad::Outcome CheckedLoad::load(int flags, void*& handle, std::string& error)
{
    handle = nullptr;
    if (!m_file.isOpen()) {
        error = m_path + ": " + std::strerror(m_file.openError() ? m_file.openError() : EINVAL);
        return Outcome::Failed;
    }
    const Utils::RegularFile maps(mapsPath);
    if (!maps.isOpen()) {
        error = m_path + ": cannot compare it with the file loaded: " + mapsPath + ": " +
                std::strerror(maps.openError() ? maps.openError() : EINVAL);
        return Outcome::Failed;
    }
    const MappedPage page(m_file.descriptor());
    if (!page.isMapped()) {
        error = m_path + ": cannot map it: " + std::strerror(errno);
        return Outcome::Failed;
    }
    void* loaded = Utils::loadSharedLibrary(m_path, flags);
    if (!loaded) {
        error = loaderText(m_path);
        return Outcome::Failed;
    }
    const std::optional<std::string> text = readWhole(maps.descriptor());
    if (!text) {
        error = m_path + ": cannot compare it with the file loaded: " + mapsPath + ": " +
                std::strerror(errno);
        Utils::freeSharedLibrary(loaded);
        return Outcome::Failed;
    }
    // The dynamic section lies in a part of the library mapped from its file.
    link_map* map = nullptr;
    const Mappings files =
            ::dlinfo(loaded, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_ld
                    ? filesAt(*text, reinterpret_cast<std::uintptr_t>(map->l_ld), page.address())
                    : Mappings{};
    if (!files.library || files.library != files.page ||
        Utils::identityOf(m_file.descriptor()) != m_file.identity()) {
        Utils::freeSharedLibrary(loaded);
        return Outcome::Changed;
    }
    handle = loaded;
    return Outcome::Loaded;
}

} // namespace Kestravion::Core
