// Plug-in libraries loaded through the open file compared with the file judged, and the descriptors that
// stay open while the loader knows a library by their names.
#include "plugin-framework/JudgedLibrary.h"

#include "foundation/counting/Immortal.h"
#include "foundation/system/DynamicLibrary.h"
#include "foundation/threads/Mutex.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <utility>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace Kestravion::Core {
namespace {

std::string loaderName(int descriptor)
{
    return "/proc/self/fd/" + std::to_string(descriptor);
}

// The loader's text for the last failure, naming the path instead of the descriptor's name it was given.
std::string loaderText(const std::string& name, const std::string& path)
{
    const char* text = ::dlerror();
    std::string error = text ? text : path + ": cannot be loaded";
    for (std::size_t at = error.find(name); at != std::string::npos; at = error.find(name, at + path.size()))
        error.replace(at, name.size(), path);
    return error;
}

// One descriptor for each file version loaded through this class, with the loads that use it.
struct Descriptors
{
    struct Entry
    {
        int descriptor = -1;
        int users = 0;
    };

    Utils::Threading::Mutex lock;
    std::map<Utils::FileIdentity, Entry> entries KESTRAVION_GUARDED_BY(lock);

    // The descriptor of that version, the open file's copy when there is none yet; -1 when none can be made.
    int take(const Utils::FileIdentity& identity, int open)
    {
        Utils::Threading::AutoLock guard(lock);
        Entry& entry = entries[identity];
        if (entry.descriptor < 0)
            entry.descriptor = ::fcntl(open, F_DUPFD_CLOEXEC, 0);
        if (entry.descriptor < 0) {
            entries.erase(identity);
            return -1;
        }
        ++entry.users;
        return entry.descriptor;
    }

    // After the last load of the version has closed its library: the descriptor is closed unless the
    // loader still holds a library under its name or of its file (one it keeps for good, or one loaded
    // elsewhere as well).
    void give(const Utils::FileIdentity& identity)
    {
        Utils::Threading::AutoLock guard(lock);
        const auto found = entries.find(identity);
        if (found == entries.end() || --found->second.users > 0)
            return;
        if (void* held = ::dlopen(loaderName(found->second.descriptor).c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
            ::dlclose(held);
            return;
        }
        ::close(found->second.descriptor);
        entries.erase(found);
    }
};

Descriptors& descriptors()
{
    static Utils::Immortal<Descriptors> table;
    return table.get();
}

} // namespace

std::unique_ptr<JudgedLibrary> JudgedLibrary::load(const std::string& path, const Utils::FileIdentity& judged,
                                                   int flags, Outcome& outcome, std::string& error)
{
    const Utils::RegularFile file(path);
    if (!file.isOpen() || file.identity() != judged) {
        outcome = Outcome::Changed;
        return nullptr;
    }
    const int descriptor = descriptors().take(judged, file.descriptor());
    if (descriptor < 0) {
        outcome = Outcome::Failed;
        error = path + ": " + std::strerror(errno);
        return nullptr;
    }
    void* handle = Utils::loadSharedLibrary(loaderName(descriptor), flags);
    if (!handle) {
        error = loaderText(loaderName(descriptor), path);
        descriptors().give(judged);
        outcome = Outcome::Failed;
        return nullptr;
    }
    outcome = Outcome::Loaded;
    return std::unique_ptr<JudgedLibrary>(new JudgedLibrary(handle, judged, path, descriptor));
}

JudgedLibrary::JudgedLibrary(void* handle, const Utils::FileIdentity& identity, std::string path,
                             int descriptor)
    : m_handle(handle)
    , m_identity(identity)
    , m_path(std::move(path))
    , m_descriptor(descriptor)
{}

std::string JudgedLibrary::loaderError() const
{
    return loaderText(loaderName(m_descriptor), m_path);
}

JudgedLibrary::~JudgedLibrary()
{
    Utils::freeSharedLibrary(m_handle);
    descriptors().give(m_identity);
}

} // namespace Kestravion::Core
