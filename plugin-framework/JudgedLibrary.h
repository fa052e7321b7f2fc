// A plug-in library loaded through the open file that was compared with the file judged, so that a file
// replaced or changed since its judgement is never the one the loader maps.
#pragma once

#include "foundation/system/RegularFile.h"

#include <memory>
#include <string>

namespace Kestravion::Core {

// The path is opened once; when the open file's identity (device, inode, size, modification time) is the one
// judged, the loader is given that open file ("/proc/self/fd/N"), so the file compared is the file loaded.
//
// The loader knows a loaded library by every name it was opened under and hands out a loaded library for a
// name it knows without looking at any file. So the descriptor behind such a name is never closed while a
// library is loaded under it (another file would get its number, and its name): each identity gets one
// descriptor, shared by all its loads, and closed only once the loader no longer holds a library of that
// name or file. A library the loader keeps for good keeps its descriptor for good (one a file version).
//
// Any thread; the descriptors' table has a lock of its own, never held while a library loads or closes.
class JudgedLibrary
{
public:
    enum class Outcome
    {
        Loaded,
        // The file at the path is no longer the one judged (or is gone): it must be judged again.
        Changed,
        // The loader refused it; the error says why.
        Failed,
    };

    // The library at path loaded with the loader's flags when the file there is the one judged; null with
    // the outcome (and for Failed the loader's text in error) otherwise.
    static std::unique_ptr<JudgedLibrary> load(const std::string& path, const Utils::FileIdentity& judged,
                                               int flags, Outcome& outcome, std::string& error);
    // Closes the library.
    ~JudgedLibrary();
    JudgedLibrary(const JudgedLibrary&) = delete;
    JudgedLibrary& operator=(const JudgedLibrary&) = delete;

    void* handle() const { return m_handle; }
    // The loader's text for its last failure on this thread (a symbol not found in this library), naming the
    // path instead of the name the loader was given.
    std::string loaderError() const;

private:
    JudgedLibrary(void* handle, const Utils::FileIdentity& identity, std::string path, int descriptor);

    void* m_handle;
    Utils::FileIdentity m_identity;
    std::string m_path;
    int m_descriptor;
};

} // namespace Kestravion::Core
