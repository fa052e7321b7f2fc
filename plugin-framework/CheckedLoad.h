// A library file loaded by its path, and the check that the file the dynamic loader mapped is the one opened
// just before.
#pragma once

#include "foundation/system/RegularFile.h"

#include <string>

namespace Kestravion::Core {

// Why a load failed: the text names the path and the step that failed, and shortage is the system's error
// when this process ran out of a resource the load needs (a descriptor: EMFILE, ENFILE; memory: ENOMEM),
// 0 for any other failure (the loader's refusal of the file, a file that is not one).
struct LoadFailure
{
    std::string text;
    int shortage = 0;
};

// The library is loaded by its path, so that the loader's own names are the path's: `$ORIGIN` in its run
// path is its folder and dladdr() names the path. The file is opened first (its identity is then what a
// caller compares with the one judged); once the loader has loaded the path, the device and inode of the
// loader's mapping are compared with those of a page of the open file mapped the same way (both as
// /proc/self/maps gives them, so a file system that shows the loader's mapping under other numbers than
// fstat does, as an overlay does, still compares), and the open file's identity is read again. Between the
// open and the loader's own open lies a window of a few microseconds: a file put in the path's place within
// it is mapped, and its initialisers run, before the comparison finds it and the library is closed.
//
// While it lives it holds the open file and /proc/self/maps (opened before the load, so that the comparison
// needs no descriptor once the library's code has run); the loader's own descriptor is closed by the loader.
// The loader says no more than "Too many open files" when it finds no descriptor, so the load first makes
// sure one is left for it, and a process that has none fails with that shortage.
// A library the loader already holds under that path or from that file is handed back by it (its
// initialisers do not run again) and compared as any other. One owner, one thread.
class CheckedLoad
{
public:
    enum class Outcome
    {
        // The loader mapped the open file, unchanged since it was opened.
        Loaded,
        // The loader mapped another file, or the open one changed meanwhile; the library is closed again.
        Changed,
        // The loader refused the path, or the comparison could not be made; the error says why.
        Failed,
    };

    // Opens the file at path.
    explicit CheckedLoad(const std::string& path);
    ~CheckedLoad();
    CheckedLoad(const CheckedLoad&) = delete;
    CheckedLoad& operator=(const CheckedLoad&) = delete;

    // False when the path could not be opened or is no regular file; openError() then gives the open's
    // errno (0 for a file that is no regular one).
    bool isOpen() const { return m_file.isOpen(); }
    int openError() const { return m_file.openError(); }
    // The file as it was opened.
    const Utils::FileIdentity& identity() const { return m_file.identity(); }

    // Loads the path with the loader's flags (once an object). For Loaded, handle is the library's; for
    // Failed, failure holds the loader's text (which names the path) or the reason the open, the
    // comparison or the loader's descriptor failed, with the shortage behind it.
    Outcome load(int flags, void*& handle, LoadFailure& failure);

    // Whether this process can compare what it loads: false, with the reason, when /proc/self/maps cannot be
    // found (no /proc mounted). Uses no descriptor.
    static bool canCompare(std::string& reason);

private:
    std::string m_path;
    Utils::RegularFile m_file;
};

} // namespace Kestravion::Core
