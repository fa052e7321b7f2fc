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
// run goes on with the files after it. The other files' fates are logged nowhere, as any file the scan
// rejects. Fates are kept for the life of the process by the file's device, inode, size and modification
// time: a file already judged is not given to the scanner again (nor logged again), a file changed since is.
//
// When the scanner cannot be run (the program is missing, as in a build tree without it, or not executable,
// or it sends no hello within fileBound), the files it did not judge are Unscanned, and a WARNING says so
// once a process ("PluginScanner: cannot run <program>: <reason> - the plug-ins are loaded without it"): the
// manager then loads them in its own process after the file check, as it did before the scanner came.
//
// Called by the plug-in manager's scan, under the manager's lock; its record of fates has a lock of its own,
// taken for no longer than a lookup or an entry. The scanner's report is bounded and checked
// (ScannerReportReader): a report that breaks its form is the file's crash.
class PluginScanner
{
public:
    // The name of the program in the installation's bin/.
    static constexpr const char* programName = "KestravionPluginScanner";
    // How long the scanner may take over one file (and over its start, until its hello).
    static constexpr std::chrono::milliseconds fileBound{5000};
    // A shorter bound for tests, whose libraries that block for ever should not take 5 s each: a whole
    // number of milliseconds from 1 to fileBound; any other value gives fileBound.
    static constexpr const char* boundVariable = "KESTRAVION_PLUGIN_SCANNER_TIMEOUT_MS";

    enum class Fate
    {
        // The scanner loaded it and found the scan's entry points: the process may load it.
        Loads,
        // The loader refused it or an entry point is missing: skipped without a word.
        Refused,
        Crashed,
        Hung,
        // The scanner could not be run: the process loads it itself.
        Unscanned,
    };

    struct File
    {
        std::string path;
        Utils::FileIdentity identity;
    };

    explicit PluginScanner(std::string program);

    // The fate of each file, in their order.
    std::vector<Fate> fates(const std::vector<File>& files);

private:
    // Runs the scanner over the files and records their fates, starting it again after a file that crashed
    // or hung it; stops at the first run that cannot start, leaving the rest unjudged.
    void scan(const std::vector<File>& files, std::chrono::milliseconds bound);

    std::string m_program;
};

} // namespace Kestravion::Core
