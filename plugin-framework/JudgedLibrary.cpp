// Plug-in libraries loaded by their paths when the files there are the ones judged.
#include "plugin-framework/JudgedLibrary.h"

#include "foundation/messages/StringUtils.h"
#include "foundation/system/DynamicLibrary.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <dlfcn.h>

namespace Kestravion::Core {

std::unique_ptr<JudgedLibrary> JudgedLibrary::load(const std::string& path, const Utils::FileIdentity& judged,
                                                   int flags, Outcome& outcome, LoadFailure& failure)
{
    outcome = Outcome::Loaded;
    // The loader would hand it back for the name alone, whatever the file at the path is now.
    if (void* held = ::dlopen(path.c_str(), flags | RTLD_NOLOAD))
        return std::unique_ptr<JudgedLibrary>(new JudgedLibrary(held, path));
    CheckedLoad file(path);
    if (!file.isOpen()) {
        // Gone, or no regular file any more: a change. Any other error (no descriptor left) is this
        // process's own.
        const int cause = file.openError();
        if (cause == 0 || cause == ENOENT || cause == ENOTDIR) {
            outcome = Outcome::Changed;
        } else {
            outcome = Outcome::Failed;
            failure = {path + ": " + std::strerror(cause), Utils::isResourceShortage(cause) ? cause : 0};
        }
        return nullptr;
    }
    if (file.identity() != judged) {
        outcome = Outcome::Changed;
        return nullptr;
    }
    void* handle = nullptr;
    switch (file.load(flags, handle, failure)) {
    case CheckedLoad::Outcome::Loaded:
        return std::unique_ptr<JudgedLibrary>(new JudgedLibrary(handle, path));
    case CheckedLoad::Outcome::Changed:
        outcome = Outcome::Changed;
        return nullptr;
    case CheckedLoad::Outcome::Failed:
        break;
    }
    outcome = Outcome::Failed;
    return nullptr;
}

JudgedLibrary::JudgedLibrary(void* handle, std::string path)
    : m_handle(handle)
    , m_path(std::move(path))
{}

std::string JudgedLibrary::loaderError() const
{
    return Utils::loaderError(m_path + ": cannot be loaded");
}

JudgedLibrary::~JudgedLibrary()
{
    Utils::freeSharedLibrary(m_handle);
}

} // namespace Kestravion::Core
