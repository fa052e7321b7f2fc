// A plug-in library loaded by its path as it was judged, so that a file replaced or changed since its
// judgement is never the one kept loaded.
#pragma once

#include "foundation/system/RegularFile.h"
#include "plugin-framework/CheckedLoad.h"

#include <memory>
#include <string>

namespace Kestravion::Core {

// The library is loaded by its path (CheckedLoad.h), so `$ORIGIN` and dladdr() see the file's own folder and
// path: a file whose identity (device, inode, size, modification and status-change time) is no longer the
// one judged is not given to the loader, and a file the loader mapped that is not the one judged (one put in
// the path's place between the check and the loader's open, whose initialisers have then run) is closed
// again and reported as changed. A library the loader already holds under that path is the one this process
// keeps: it is handed back without a look at the file (judged when it was loaded; a file changed since is not
// judged again while that library stays loaded). A loaded library holds no descriptor.
//
// Any thread.
class JudgedLibrary
{
public:
    enum class Outcome
    {
        Loaded,
        // The file at the path is no longer the one judged (or is gone), or the loader mapped another file:
        // it must be judged again.
        Changed,
        // The loader refused it, or the file could not be opened or compared; the failure says why.
        Failed,
    };

    // The library at path loaded with the loader's flags when the file there is the one judged; null with
    // the outcome (and for Failed the reason in failure) otherwise.
    static std::unique_ptr<JudgedLibrary> load(const std::string& path, const Utils::FileIdentity& judged,
                                               int flags, Outcome& outcome, LoadFailure& failure);
    // Closes the library.
    ~JudgedLibrary();
    JudgedLibrary(const JudgedLibrary&) = delete;
    JudgedLibrary& operator=(const JudgedLibrary&) = delete;

    void* handle() const { return m_handle; }
    // The loader's text for its last failure on this thread (a symbol not found in this library).
    std::string loaderError() const;

private:
    JudgedLibrary(void* handle, std::string path);

    void* m_handle;
    std::string m_path;
};

} // namespace Kestravion::Core
