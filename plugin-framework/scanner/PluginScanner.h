// The plug-in scanner seen from the library: which of the files that passed the file check may be loaded in
// this process, as a short-lived program of the installation found by loading them first, and what it found
// kept for the life of the process.
#pragma once

#include "foundation/system/RegularFile.h"

#include <chrono>
#include <string>
#include <vector>

namespace Kestravion::Core {

// No check of a file's headers sees every damaged library: the loader runs what it maps. So the plug-in
// manager has the library files loaded first in the scanner program (KestravionPluginScanner, beside the
// server in the installation's bin/), one run for every file not yet judged, and loads in its own process
// only those the scanner could load.
//
// A scanner that ends (crashes) or passes fileBound on one file without its record (hangs) makes that file
// Crashed or Hung: it is killed, a WARNING names the file and what it did ("PluginScanner: <path> crashed the
// scanner and is skipped", "PluginScanner: <path> hung the scanner for <ms> ms and is skipped"), and a new
// run goes on with the files after it. A file whose loading left a process running in the scanner (which the
// scanner ends) is named too ("PluginScanner: <path> left a process running in the scanner"), and keeps
// the fate its loading gave. The other files' fates are logged nowhere, as any file the scan rejects. Fates
// are kept for the life of the process by the identity (device, inode, size, modification and status-change
// time) of the file the scanner loaded, which it reports before its loader opens the path and compares with
// the file its loader mapped (CheckedLoad.h), not by the one the file check read: a file that changed
// between the file check and the scanner's load (one swapped in and back while the scanner runs) has no fate
// under the identity read, and is Changed, to be judged again. A file already judged is not given to the
// scanner again (nor logged again), a file changed since is.
//
// Each run first loads the installation's sound library (soundLibraryName, beside the program), so that a
// scanner that fails on every file (a broken installation) is not taken for files that fail. When the
// scanner cannot be run (the program is missing, as in a build tree without it, or not executable, it sends
// no hello within fileBound, or it does not load its sound library), the files it did not judge are
// Unscanned, and a WARNING says so once a process ("PluginScanner: cannot run <program>: <reason> - the
// plug-ins are loaded without it"): the manager then loads them in its own process after the file check, as
// it did before the scanner came. That outcome is kept for the process too: the program is not tried again.
//
// Called by the plug-in manager's scan, under the manager's lock; its record of fates has a lock of its own,
// taken for no longer than a lookup or an entry. The scanner's report is bounded and checked
// (ScannerReportReader): a report that breaks its form is the file's crash.
class PluginScanner
{
public:
    // The name of the program in the installation's bin/.
    static constexpr const char* programName = "KestravionPluginScanner";
    // The sound library's name, in the program's folder.
    static constexpr const char* soundLibraryName = "libKestravionPluginScannerCheck.so";
    // How long the scanner may take over one file (and over its start, until its hello).
    static constexpr std::chrono::milliseconds fileBound{5000};
    // A shorter bound for tests, whose libraries that block for ever should not take 5 s each: a whole
    // number of milliseconds from 1 to fileBound; any other value gives fileBound.
    static constexpr const char* boundVariable = "KESTRAVION_PLUGIN_SCANNER_TIMEOUT_MS";

    enum class Fate
    {
        // The scanner loaded it and found the scan's entry points: the process may load it.
        Loads,
        // The scanner's loader refused it: the process's own loader may still take it (a library may need a
        // symbol or a run path only the program has), so the process tries it, as any file it loads.
        NotLoadable,
        // Loaded, but an entry point is missing: skipped without a word.
        Refused,
        Crashed,
        Hung,
        // The scanner could not be run: the process loads it itself.
        Unscanned,
        // The scanner loaded another file at its path than the one the file check read, or the file changed
        // while it loaded: not loaded, the file is to be checked and judged again.
        Changed,
    };

    struct File
    {
        std::string path;
        Utils::FileIdentity identity;
    };

    // The program at that path, with the sound library beside it.
    explicit PluginScanner(std::string program);

    // The fate of each file, in their order.
    std::vector<Fate> fates(const std::vector<File>& files);
    // Whether a file of that fate may be loaded in the process (after the scan's other checks).
    static bool loadsInProcess(Fate fate);

private:
    // Runs the scanner over the files and records their fates, starting it again after a file that crashed
    // or hung it; stops at the first run that cannot start or fails on the sound library, leaving the rest
    // unjudged and the program marked as one that cannot be run.
    void scan(const std::vector<File>& files, std::chrono::milliseconds bound);
    // Says once a process that the scanner cannot be run, and keeps that for the program.
    void cannotRun(const std::string& reason);

    std::string m_program;
    std::string m_soundLibrary;
};

} // namespace Kestravion::Core
