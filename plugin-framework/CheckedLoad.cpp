// Loading a library file by its path, and comparing the file the dynamic loader mapped with the one opened.
#include "plugin-framework/CheckedLoad.h"

#include "foundation/messages/StringUtils.h"
#include "foundation/system/DynamicLibrary.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>

#include <dlfcn.h>
#include <fcntl.h>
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

// The files mapped at the library's address and at the page's.
struct Mappings
{
    std::optional<MappedFile> library;
    std::optional<MappedFile> page;
};

// The mapping of one line of /proc/self/maps, "start-end perms offset major:minor inode path", when the
// address lies in it.
std::optional<MappedFile> fileAt(std::string_view line, std::uintptr_t address)
{
    std::uintptr_t start = 0;
    std::uintptr_t stop = 0;
    const char* end = line.data() + line.size();
    const auto first = std::from_chars(line.data(), end, start, 16);
    if (first.ec != std::errc() || first.ptr == end || *first.ptr != '-')
        return std::nullopt;
    const auto second = std::from_chars(first.ptr + 1, end, stop, 16);
    if (second.ec != std::errc() || address < start || address >= stop)
        return std::nullopt;
    char device[32] = {};
    std::uint64_t inode = 0;
    const std::string rest(second.ptr, end);
    if (std::sscanf(rest.c_str(), " %*s %*s %31s %" SCNu64, device, &inode) != 2)
        return std::nullopt;
    return MappedFile{device, inode};
}

// Read from the open maps file's start, line by line, up to the lines of both addresses: the kernel writes
// the lines as they are read, and the newest mappings lie among the first of the libraries' lines. None when
// a read fails.
std::optional<Mappings> filesAt(int maps, std::uintptr_t library, std::uintptr_t page)
{
    Mappings found;
    std::string pending;
    char buffer[4096];
    while (!(found.library && found.page)) {
        const ssize_t got = ::read(maps, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        pending.append(buffer, static_cast<std::size_t>(got));
        std::size_t at = 0;
        for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n', at)) {
            const std::string_view line(pending.data() + at, end - at);
            if (!found.library)
                found.library = fileAt(line, library);
            if (!found.page)
                found.page = fileAt(line, page);
            at = end + 1;
        }
        pending.erase(0, at);
    }
    return found;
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

CheckedLoad::Outcome CheckedLoad::load(int flags, void*& handle, LoadFailure& failure)
{
    handle = nullptr;
    // The failure of a step whose system call failed with error.
    const auto fail = [&](const std::string& step, int error) {
        failure.text = m_path + ": " + step + std::strerror(error ? error : EINVAL);
        failure.shortage = Utils::isResourceShortage(error) ? error : 0;
        return Outcome::Failed;
    };
    if (!m_file.isOpen())
        return fail("", m_file.openError());
    const Utils::RegularFile maps(mapsPath);
    if (!maps.isOpen())
        return fail(std::string("cannot compare it with the file loaded: ") + mapsPath + ": ",
                    maps.openError());
    const MappedPage page(m_file.descriptor());
    if (!page.isMapped())
        return fail("cannot map it: ", errno);
    // The loader opens the file once more; a copy made and closed again leaves it the descriptor.
    if (const int spare = ::fcntl(m_file.descriptor(), F_DUPFD_CLOEXEC, 0); spare >= 0)
        ::close(spare);
    else if (Utils::isResourceShortage(errno))
        return fail("no descriptor left for the loader: ", errno);
    void* loaded = Utils::loadSharedLibrary(m_path, flags);
    if (!loaded) {
        failure = {Utils::loaderError(m_path + ": cannot be loaded"), 0};
        return Outcome::Failed;
    }
    // The dynamic section lies in a part of the library mapped from its file.
    link_map* map = nullptr;
    const bool known = ::dlinfo(loaded, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_ld;
    const std::optional<Mappings> files =
            known ? filesAt(maps.descriptor(), reinterpret_cast<std::uintptr_t>(map->l_ld), page.address())
                  : Mappings{};
    if (!files) {
        const int error = errno;
        Utils::freeSharedLibrary(loaded);
        return fail(std::string("cannot compare it with the file loaded: ") + mapsPath + ": ", error);
    }
    if (!files->library || files->library != files->page ||
        Utils::identityOf(m_file.descriptor()) != m_file.identity()) {
        Utils::freeSharedLibrary(loaded);
        return Outcome::Changed;
    }
    handle = loaded;
    return Outcome::Loaded;
}

} // namespace Kestravion::Core
