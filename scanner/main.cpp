// KestravionPluginScanner: loads plug-in library files for the plug-in manager of another process, so that
// a file that crashes the dynamic loader or blocks in its initialisers ends or stops this short-lived
// program instead of the program that asked (plugin-framework/scanner/PluginScanner.h).
//
// Reads the paths of the files on its standard input, each ended by a NUL; writes its hello on descriptor 3
// at once, then for each file in turn loads it (RTLD_NOW), looks for the scan's entry points, closes it
// again and writes the file's record (plugin-framework/scanner/ScannerReport.h). Ends with 0 after the last
// record, with 2 when it cannot read its list or write its report. It is killed with the thread that started
// it, so a file that blocks cannot leave it behind.
#include "foundation/system/DynamicLibrary.h"
#include "plugin-framework/scanner/ScannerReport.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

using namespace Kestravion;
using Core::ScannerVerdict;

constexpr int failedStatus = 2;
// More paths than any plug-in directory holds; the list ends there.
constexpr std::size_t maxPaths = 65536;

// The paths of the standard input; false when it cannot be read or holds a path longer than a path can be.
bool readPaths(std::vector<std::string>& paths)
{
    std::string path;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return path.empty();
        for (ssize_t index = 0; index < got; ++index) {
            if (buffer[index] != '\0') {
                path += buffer[index];
                if (path.size() >= PATH_MAX)
                    return false;
                continue;
            }
            if (paths.size() == maxPaths)
                return false;
            paths.push_back(std::move(path));
            path.clear();
        }
    }
}

bool writeRecord(const std::vector<unsigned char>& record)
{
    return Core::ScannerReport::writeWhole(Core::ScannerReport::reportDescriptor, record.data(),
                                           record.size());
}

ScannerVerdict load(const std::string& path)
{
    void* handle = Utils::loadSharedLibrary(path, RTLD_NOW);
    if (!handle)
        return ScannerVerdict::NotLoadable;
    ScannerVerdict verdict = ScannerVerdict::Loads;
    for (const char* name : Core::scanEntryPoints) {
        if (!Utils::getFunction(handle, name))
            verdict = ScannerVerdict::NoEntryPoints;
    }
    Utils::freeSharedLibrary(handle);
    return verdict;
}

} // namespace

int main()
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::vector<std::string> paths;
    if (!writeRecord(Core::ScannerReport::hello()) || !readPaths(paths))
        return failedStatus;
    for (std::size_t index = 0; index < paths.size(); ++index) {
        const ScannerVerdict verdict = load(paths[index]);
        if (!writeRecord(Core::ScannerReport::fileRecord(static_cast<std::uint32_t>(index), verdict)))
            return failedStatus;
    }
    return 0;
}
